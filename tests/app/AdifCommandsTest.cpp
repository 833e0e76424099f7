/*
 * Drives the File menu's import, export and confirmation commands from end to end against a real
 * log. Each test scripts the answers of the file panels, triggers a menu action, calls drain() to
 * let the queued work finish, and then checks the written file, the SQL contents of the log, the
 * saved options or the recorded alerts. The scripted panels also record what a command offered
 * them, which shows the options and contact counts a user would see. Answers stay in force until a
 * test changes them, so repeated triggers reuse the same file.
 */
#include "log/commands/AdifFileCommands.h"
#include "log/exchange/AdifSettings.h"
#include "log/commands/AdifFilePanels.h"
#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "log/commands/LogMenuController.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifConfirmation.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSchema.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/LogCommandsFixture.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QFile>
#include <QTableView>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// The ADIF panels as a user would answer them; an empty path is Cancel.
struct ScriptedAdifPanels : AdifFilePanels
{
    // A default-constructed answer has an empty path, so a panel that a test does not script
    // behaves as cancelled.
    ExportChoice exportAnswer;
    ImportChoice importAnswer;
    QString confirmAnswer;
    QString lastExportMessage;
    AdifExport::Options lastExportOptions;
    AdifImport::Options lastImportOptions;
    int confirmPanels = 0;

    ExportChoice chooseAdifExportFile(const QString &message, const AdifExport::Options &options) override
    {
        // Records what the command offered, not what the answer chooses; the tests compare the two
        // to see whether options were saved.
        lastExportMessage = message;
        lastExportOptions = options;
        return exportAnswer;
    }
    ImportChoice chooseAdifImportFile(const AdifImport::Options &options) override
    {
        lastImportOptions = options;
        return importAnswer;
    }
    QString chooseAdifConfirmationFile() override
    {
        ++confirmPanels;
        return confirmAnswer;
    }
    ExportChoice chooseAdxExportFile(const QString &message, const AdifExport::Options &options) override
    {
        // The message has its own field, but the options go to the same lastExportOptions as those
        // of the ADIF panel, so the later call wins.
        lastAdxExportMessage = message;
        lastExportOptions = options;
        return adxExportAnswer;
    }
    ImportChoice chooseAdxImportFile(const AdifImport::Options &options) override
    {
        lastImportOptions = options;
        return adxImportAnswer;
    }

    QString chooseOldLogExportFile() override { return oldLogExportAnswer; }
    QString chooseOldLogImportFile() override { return oldLogImportAnswer; }
    QString chooseSotaExportFile(const QString &message) override
    {
        lastSotaExportMessage = message;
        return sotaExportAnswer;
    }
    QString chooseSotaImportFile() override { return sotaImportAnswer; }

    ExportChoice adxExportAnswer;
    ImportChoice adxImportAnswer;
    QString lastAdxExportMessage;
    QString oldLogExportAnswer;
    QString oldLogImportAnswer;
    QString sotaExportAnswer;
    QString sotaImportAnswer;
    QString lastSotaExportMessage;
};

struct AdifCommandsTest : LogCommandsFixture<ScriptedAdifPanels>
{
    AdifCommandsTest()
        : LogCommandsFixture(QStringLiteral("adif_commands"))
    {
    }

    AdifFileCommands &adif() const { return controller->logCommands()->adif(); }
};


TEST_F(AdifCommandsTest, FileMenuOffersTheAdifCommands)
{
    QStringList titles;
    // The titles are compared as exact text, including the three dots, so renaming a menu entry
    // fails here.
    for (QAction *action : controller->mainWindow()->fileMenu()->actions())
        titles.append(action->text());
    EXPECT_TRUE(titles.contains(QStringLiteral("Import ADIF File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Export ADIF File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Confirm QSOs with ADIF File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Import ADX File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Export ADX File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Import log.dat File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Export to V4 log.dat...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Import SOTA CSV File...")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Export SOTA CSV File...")));
}

// The log.dat and SOTA commands write the selected or shown contacts and read
// their files back into the log.
TEST_F(AdifCommandsTest, TabSeparatedAndSotaFilesThroughTheMenu)
{
    // Only W1AW carries a SOTA reference; the SOTA steps below depend on that difference.
    panels->importAnswer.path = writeText(
        QStringLiteral("in.adi"),
        adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"), QStringLiteral("<SOTA_REF:8>G/LD-001"))
            + adifRecordText(QStringLiteral("DL1ABC"), QStringLiteral("130000")));
    adif().importAction()->trigger();
    drain();
    LogTablePanel *table = controller->logCommands()->table();
    // Brings both imported contacts into the table, since the exports work from the shown or
    // selected rows.
    table->reloadLogTable();

    const QString dat = folder + QStringLiteral("/log.dat");
    panels->oldLogExportAnswer = dat;
    adif().oldLogExportAction()->trigger();
    drain();
    QFile written(dat);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count('\n'), 3);

    const QString csv = folder + QStringLiteral("/vlmr_sota.csv");
    panels->sotaExportAnswer = csv;
    // Selecting both rows makes the panel announce two contacts.
    table->selectRows({0, 1});
    adif().sotaExportAction()->trigger();
    drain();
    EXPECT_EQ(panels->lastSotaExportMessage, QStringLiteral("Export 2 QSOs to SOTA CSV"));
    QFile sotaFile(csv);
    ASSERT_TRUE(sotaFile.open(QIODevice::ReadOnly));
    // One line for two selected contacts: DL1ABC has no SOTA reference and is left out, although
    // the panel counted it. Lines end in CR LF.
    EXPECT_EQ(sotaFile.readAll(), QByteArray("V2,,,01/01/2024,1200,14.074MHz,Data,W1AW,G/LD-001\r\n"));

    panels->oldLogImportAnswer = dat;
    adif().oldLogImportAction()->trigger();
    drain();
    // The two contacts read back from log.dat are added beside the two already there: 2 + 2 = 4.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("4"));
    panels->sotaImportAnswer = csv;
    adif().sotaImportAction()->trigger();
    drain();
    // The two are the W1AW first imported and the one just read from the CSV file. The copy that
    // came through log.dat has no reference, otherwise the count would be 3.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1 WHERE sota = 'G/LD-001';")), QStringLiteral("2"));

    // Cancel in a panel does nothing.
    panels->sotaImportAnswer.clear();
    adif().sotaImportAction()->trigger();
    drain();
    // Still 2 from ADIF, 2 from log.dat and 1 from the CSV file.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("5"));
}

// The ADX commands write the shown log (a snapshot taken by the command) and
// read it back into a new log, through the same panels and options.
TEST_F(AdifCommandsTest, AdxExportAndImportThroughTheMenu)
{
    panels->importAnswer.path = writeText(QStringLiteral("in.adi"),
                                          adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"))
                                              + adifRecordText(QStringLiteral("DL1ABC"), QStringLiteral("130000")));
    adif().importAction()->trigger();
    drain();
    controller->logCommands()->table()->reloadLogTable();

    const QString out = folder + QStringLiteral("/out.adx");
    panels->adxExportAnswer.path = out;
    // Set in the panel's answer alone, so finding it in the settings after the export shows that
    // the command saved the user's choice.
    panels->adxExportAnswer.options.skipIgnore = true;
    adif().adxExportAction()->trigger();
    drain();
    EXPECT_EQ(panels->lastAdxExportMessage, QStringLiteral("Export 2 QSOs to ADIF (XML)"));
    EXPECT_TRUE(AdifExport::Options::fromSettings(AdifSettings()).skipIgnore);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Counts opening tags: neither "</RECORD>" nor "<RECORDS>" contains this text.
    EXPECT_EQ(written.readAll().count("<RECORD>"), 2);

    // Read back with duplicates rejected: both are logged already.
    panels->adxImportAnswer.path = out;
    panels->adxImportAnswer.options.rejectDupes = true;
    adif().adxImportAction()->trigger();
    drain();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("2"));
    EXPECT_TRUE(AdifImport::Options::fromSettings(AdifSettings()).rejectDupes);

    // The same file again with rejection off: both contacts are now added a second time, 2 + 2 =
    // 4.
    panels->adxImportAnswer.options.rejectDupes = false;
    adif().adxImportAction()->trigger();
    drain();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("4"));
}

TEST_F(AdifCommandsTest, ImportThroughTheMenuKeepsThePanelsCheckBoxes)
{
    // Two identical W1AW records and one DL1ABC, so duplicates are tested within a single file and
    // not just against the log.
    const QString path = writeText(QStringLiteral("in.adi"), adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"))
                                                                 + adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"))
                                                                 + adifRecordText(QStringLiteral("DL1ABC"), QStringLiteral("130000")));
    panels->importAnswer.path = path;
    panels->importAnswer.options.rejectDupes = true;
    panels->importAnswer.options.withAddress = true;
    adif().importAction()->trigger();
    drain();
    // With rejection on, the second W1AW is dropped and two of the three records remain. The query
    // result puts each row on its own line, with text in quotes.
    EXPECT_EQ(query(QStringLiteral("SELECT call FROM %1 ORDER BY call;")), QStringLiteral("'DL1ABC'\n'W1AW'"));
    // No reload is called here: the import itself has to refresh the table.
    EXPECT_EQ(controller->logCommands()->table()->table()->model()->rowCount(), 2);

    // The panel opens as last saved; confirmed with both off, both are saved off.
    panels->importAnswer.options = {};
    // The panel sees the options saved by the run before it. This run therefore still shows both
    // on while saving both off, and it takes the next run to show them off.
    adif().importAction()->trigger();
    drain();
    EXPECT_TRUE(panels->lastImportOptions.rejectDupes);
    EXPECT_TRUE(panels->lastImportOptions.withAddress);
    adif().importAction()->trigger();
    drain();
    EXPECT_FALSE(panels->lastImportOptions.rejectDupes);
    EXPECT_FALSE(panels->lastImportOptions.withAddress);
    // Two contacts from the first import, then all three records from each of the two runs without
    // rejection: 2 + 3 + 3 = 8.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("8"));

    // Cancel changes nothing, not even the preferences.
    panels->importAnswer = {};
    // The path is empty, so this is Cancel with a changed check box; the change must not reach the
    // settings.
    panels->importAnswer.options.rejectDupes = true;
    adif().importAction()->trigger();
    drain();
    EXPECT_FALSE(AdifImport::Options::fromSettings(AdifSettings()).rejectDupes);
}

TEST_F(AdifCommandsTest, ExportPanelCountsTheSelectionOrTheShownLog)
{
    const QString path = writeText(QStringLiteral("in.adi"), adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"))
                                                                 + adifRecordText(QStringLiteral("DL1ABC"), QStringLiteral("130000")));
    panels->importAnswer.path = path;
    adif().importAction()->trigger();
    drain();
    LogTablePanel *table = controller->logCommands()->table();
    table->reloadLogTable();

    const QString out = folder + QStringLiteral("/out.adi");
    panels->exportAnswer.path = out;
    adif().exportAction()->trigger();
    drain();
    // Nothing has been selected yet, so the count is that of the whole shown log.
    EXPECT_EQ(panels->lastExportMessage, QStringLiteral("Export 2 QSOs to ADIF"));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("<EOR>"), 2);

    // With one row selected the count follows the selection, and the message switches to the
    // singular "QSO".
    table->selectRows({1});
    adif().exportAction()->trigger();
    drain();
    EXPECT_EQ(panels->lastExportMessage, QStringLiteral("Export 1 QSO to ADIF"));

    // The open log is no export target.
    panels->exportAnswer.path = logFile;
    adif().exportAction()->trigger();
    drain();
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("2"));
    // An assertion rather than an expectation, because last() must not be called on an empty list.
    ASSERT_FALSE(recorder->alerts().isEmpty());
    EXPECT_EQ(recorder->alerts().last().message, QStringLiteral("ADIF Export Failed"));
}

TEST_F(AdifCommandsTest, ConfirmationThroughTheMenu)
{
    panels->importAnswer.path =
        writeText(QStringLiteral("in.adi"), adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000")));
    adif().importAction()->trigger();
    drain();
    // The confirmation is timed 12:10 while the contact was logged at 12:00, so the match has to
    // tolerate ten minutes. The LoTW program name in the header supplies the prefix of the stored
    // 'LoTW:Y'.
    panels->confirmAnswer = writeText(QStringLiteral("lotw.adi"),
                                      QStringLiteral("<PROGRAMID:4>LoTW<EOH>\n")
                                          + adifRecordText(QStringLiteral("W1AW"), QStringLiteral("121000"),
                                                           QStringLiteral("<QSL_RCVD:1>Y")));
    adif().confirmAction()->trigger();
    drain();
    EXPECT_EQ(query(QStringLiteral("SELECT qsl_received FROM %1;")), QStringLiteral("'LoTW:Y'"));
    // The confirmed contact is left selected in the table, here the first and only row.
    EXPECT_EQ(controller->logCommands()->table()->selectedRows(), QList<qsizetype>{0});
    // The running flag has to be down again once the work is drained.
    EXPECT_FALSE(adif().adifConfirmation().confirmWithAdifRunning());
}

// Escape pressed for something else (here: closing the File menu) is gone
// by the time the next job starts; it must not stop that job's first check.
TEST_F(AdifCommandsTest, AnEscapeThatClosedAMenuStopsNoLaterJob)
{
    const auto closeTheFileMenuWithEscape = [this] {
        QMenu *menu = controller->mainWindow()->fileMenu();
        // popup() returns at once, unlike exec(), so the key can be sent to the open menu from
        // here.
        menu->popup(QPoint(0, 0));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &escape);
        EXPECT_FALSE(menu->isVisible());
        // Lets anything the key press queued on the main queue run before a job is started.
        DispatchQueue::main()->drain(TestWait::limit);
    };
    QString records;
    // The calls K0AA to K499AA all differ, so the 500 records are distinct contacts despite
    // sharing one time.
    for (int index = 0; index < 500; ++index)
        records += adifRecordText(QStringLiteral("K%1AA").arg(index), QStringLiteral("120000"));
    panels->importAnswer.path = writeText(QStringLiteral("in.adi"), records);

    closeTheFileMenuWithEscape();
    adif().importAction()->trigger();
    drain();
    // A job stopped by the earlier Escape would leave fewer than 500.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("500"));

    // Repeated before the export, because each job has to be unaffected by an Escape that came
    // before it.
    closeTheFileMenuWithEscape();
    controller->logCommands()->table()->reloadLogTable();
    const QString out = folder + QStringLiteral("/out.adi");
    panels->exportAnswer.path = out;
    adif().exportAction()->trigger();
    drain();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("<EOR>"), 500);
    // The counts alone would not show an interruption reported by mistake, so the alerts are
    // searched as well. The alert's message is printed if one is found.
    for (const UserAlert &alert : recorder->alerts())
        EXPECT_NE(alert.informativeText, QStringLiteral("Operation interrupted by escape key")) << alert.message.toStdString();
}

TEST_F(AdifCommandsTest, DesktopDocumentsOfferOnlyAdifFiles)
{
    // The upper-case extension checks that file names are matched without regard to case.
    const QString adi = writeText(QStringLiteral("desk.ADIF"), adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000")));
    const QString other = writeText(QStringLiteral("notes.txt"), QStringLiteral("hello"));
    // The returned list holds the documents that were taken, so notes.txt must be missing from it.
    EXPECT_EQ(adif().openDocuments({adi, other}), QStringList{adi});
    drain();
    // The contact arrives although the scripted import panel would have answered Cancel: the path
    // comes from the opened document.
    EXPECT_EQ(query(QStringLiteral("SELECT call FROM %1;")), QStringLiteral("'W1AW'"));
}

} // namespace
