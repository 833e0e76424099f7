/*
 * Drives the KML, address book and IOTA commands through their menu actions and checks the files
 * written, the alerts shown and the log's database. Scripted panels stand in for the file dialogs:
 * a test sets an answer, triggers the action, drains the main queue and then looks at the results.
 * Contacts get into the log through the real ADIF import, so each test starts by importing its
 * own. One test opens the real dialogs instead, to read the file names they propose.
 */
#include "log/commands/AdifFileCommands.h"
#include "log/commands/AdifFilePanels.h"
#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "log/commands/ExchangeFileCommands.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "core/ModeAndBandTables.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSchema.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/LogCommandsFixture.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The panels of the exchange commands as a user would answer them; an empty
// path is Cancel. The ADIF import's panel fills the log.
struct ScriptedExchangePanels : AdifFilePanels
{
    // These tests do not use this command, so its panel gives an empty choice, which counts as
    // Cancel.
    ExportChoice chooseAdifExportFile(const QString &, const AdifExport::Options &) override { return {}; }
    ImportChoice chooseAdifImportFile(const AdifImport::Options &) override { return importAnswer; }
    QString chooseAdifConfirmationFile() override { return {}; }
    ExportChoice chooseAdxExportFile(const QString &, const AdifExport::Options &) override { return {}; }
    ImportChoice chooseAdxImportFile(const AdifImport::Options &) override { return {}; }
    QString chooseOldLogExportFile() override { return {}; }
    QString chooseOldLogImportFile() override { return {}; }
    QString chooseSotaExportFile(const QString &) override { return {}; }
    QString chooseSotaImportFile() override { return {}; }
    QString chooseKmlExportFile(const QString &message) override
    {
        // Noted before the answer is given, so an empty list of messages proves that no panel was
        // opened.
        messages.append(message);
        return kmlAnswer;
    }
    QString chooseAddressBookFile(const QString &message) override
    {
        messages.append(message);
        return addressBookAnswer;
    }
    IotaChoice chooseIotaConfirmationFile(bool logMissing) override
    {
        // Keeps what the command passed in, which shows whether the box set last time was
        // remembered.
        shownLogMissing = logMissing;
        return iotaAnswer;
    }

    // Answers stay in place until a test replaces them, so triggering an action twice gives the
    // same answer twice.
    ImportChoice importAnswer;
    QString kmlAnswer;
    QString addressBookAnswer;
    IotaChoice iotaAnswer;
    QStringList messages;
    bool shownLogMissing = false;
};

struct ExchangeCommandsTest : LogCommandsFixture<ScriptedExchangePanels>
{
    ExchangeCommandsTest()
        : LogCommandsFixture(QStringLiteral("exchange_commands"))
    {
    }

    ExchangeFileCommands &exchange() const { return controller->logCommands()->exchange(); }
    LogTablePanel *table() const { return controller->logCommands()->table(); }

    // A file that can't be opened reads as empty, so a missing export shows up as a count of 0 in
    // the checks.
    QByteArray readFile(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The answer has to be set before the trigger, because the action asks the panel for its path.
    // The drain lets queued work finish, and the reload comes last so that the table has the new
    // rows when a test selects them.
    void importContacts(const QString &records)
    {
        panels->importAnswer.path = writeText(QStringLiteral("in.adi"), records.toUtf8());
        controller->logCommands()->adif().importAction()->trigger();
        drain();
        table()->reloadLogTable();
    }

    QStringList fileMenuTitles() const
    {
        QStringList titles;
        for (QAction *action : controller->mainWindow()->fileMenu()->actions())
            titles.append(action->text());
        return titles;
    }
};

// The save panel's proposed name and extension, read from the open panel
// and then cancelled.
struct ProposedFile
{
    QString name;
    QString suffix;
};

// openPanel blocks in the dialog's own event loop, so the look at it is queued beforehand and runs
// inside that loop. The captured reference holds, since openPanel returns before this function
// does. Rejecting the dialog ends the loop and has to yield an empty path.
ProposedFile proposedBy(const std::function<QString()> &openPanel)
{
    ProposedFile proposed;
    QTimer::singleShot(0, [&proposed] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        // The dialog gives full paths, and the folder depends on the machine, so the name alone is
        // kept.
        if (!panel->selectedFiles().isEmpty())
            proposed.name = QFileInfo(panel->selectedFiles().constFirst()).fileName();
        proposed.suffix = panel->defaultSuffix();
        panel->reject();
    });
    EXPECT_TRUE(openPanel().isEmpty());
    return proposed;
}


TEST_F(ExchangeCommandsTest, KmlExportThroughTheMenu)
{
    EXPECT_TRUE(fileMenuTitles().contains(QStringLiteral("Export KML File...")));
    // The entity names come with the file: the reference data is not loaded here.
    importContacts(adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"),
                                      QStringLiteral("<COUNTRY:13>United States"))
                   + adifRecordText(QStringLiteral("DL1ABC"), QStringLiteral("130000"),
                                        QStringLiteral("<COUNTRY:7>Germany")));
    // The call sign goes into the title of the exported document, which is checked below.
    controller->setStationCallSign(QStringLiteral("N1ABC"));
    const QString out = folder + QStringLiteral("/out.kml");
    panels->kmlAnswer = out;
    // One of two rows is selected, so the message counts 1 QSO and the file gets one placemark.
    table()->selectRows({1});
    exchange().kmlExportAction()->trigger();
    drain();
    EXPECT_EQ(panels->messages.last(), QStringLiteral("Export 1 QSO to KML"));
    const QByteArray written = readFile(out);
    EXPECT_EQ(written.count("<Placemark>"), 1);
    EXPECT_TRUE(written.contains("<name>N1ABC's LOG</name>"));
    EXPECT_TRUE(written.contains("<href>https://www.quenbrysoftware.com/pics/vlmr_kml.png</href>"));

    // The icon's address is a setting.
    controller->settings().updates.kmlIconAddress.set(QStringLiteral("http://127.0.0.1/icon.png"));
    // With no row selected the KML export takes the whole log, here 2 contacts. The address book
    // export does nothing in the same case.
    table()->deselectAllRows();
    exchange().kmlExportAction()->trigger();
    drain();
    EXPECT_EQ(panels->messages.last(), QStringLiteral("Export 2 QSOs to KML"));
    EXPECT_EQ(readFile(out).count("<Placemark>"), 2);
    EXPECT_TRUE(readFile(out).contains("<href>http://127.0.0.1/icon.png</href>"));
}

TEST_F(ExchangeCommandsTest, SavePanelsProposeTheirFileNames)
{
    // The real dialogs and not the scripted ones, since the proposed names and extensions are set
    // there.
    DialogAdifFilePanels dialogs(nullptr);
    const ProposedFile kml = proposedBy([&] { return dialogs.chooseKmlExportFile(QStringLiteral("Export 1 QSO to KML")); });
    EXPECT_EQ(kml.name, QStringLiteral("Vellumar_KML_Export.kml"));
    EXPECT_EQ(kml.suffix, QStringLiteral("kml"));
    const ProposedFile cards = proposedBy([&] { return dialogs.chooseAddressBookFile(QStringLiteral("Export 1 QSO to Address Book")); });
    EXPECT_EQ(cards.name, QStringLiteral("Vellumar Log.vcf"));
    EXPECT_EQ(cards.suffix, QStringLiteral("vcf"));
    const ProposedFile sota = proposedBy([&] { return dialogs.chooseSotaExportFile(QStringLiteral("Export 1 QSO to SOTA CSV")); });
    EXPECT_EQ(sota.name, QStringLiteral("vlmr_sota.csv"));
}

TEST_F(ExchangeCommandsTest, AddressBookExportNeedsASelection)
{
    EXPECT_TRUE(fileMenuTitles().contains(QStringLiteral("Export Selected QSOs to Address Book...")));
    importContacts(adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000"))
                   + adifRecordText(QStringLiteral("DL1ABC"), QStringLiteral("130000")));
    const QString out = folder + QStringLiteral("/Vellumar Log.vcf");
    panels->addressBookAnswer = out;
    // Rows shown, none selected: nothing is asked and nothing written.
    table()->deselectAllRows();
    exchange().addressBookExportAction()->trigger();
    drain();
    // No message means that the panel was never opened, so the command stopped before asking for a
    // file.
    EXPECT_TRUE(panels->messages.isEmpty());
    EXPECT_FALSE(QFile::exists(out));

    table()->selectRows({0, 1});
    exchange().addressBookExportAction()->trigger();
    drain();
    EXPECT_EQ(panels->messages.last(), QStringLiteral("Export 2 QSOs to Address Book"));
    const QByteArray cards = readFile(out);
    EXPECT_EQ(cards.count("BEGIN:VCARD"), 2);
    // The line ends are checked as well: vCard lines end in CR LF.
    EXPECT_TRUE(cards.contains("NICKNAME:W1AW\r\n"));
    EXPECT_TRUE(cards.contains("CATEGORIES:Vellumar Log\r\n"));
}

TEST_F(ExchangeCommandsTest, IotaConfirmationThroughTheMenu)
{
    EXPECT_TRUE(fileMenuTitles().contains(QStringLiteral("Confirm QSOs with IOTA File...")));
    importContacts(adifRecordText(QStringLiteral("W1AW"), QStringLiteral("120000")));
    // Set before the confirmation, because a contact added from the file takes its own station's
    // call from here.
    controller->setStationCallSign(QStringLiteral("G4ABC"));

    // A header without "Ref. No.": the alert and no pass.
    const QString bad = writeText(QStringLiteral("bad.csv"), "Callsign,Date\nEU-005,W1AW,24-01-01 12:00:00,EU-005,A,Y\n");
    // The second value is the box for logging contacts that are missing. It is on, and still the
    // invalid file adds nothing: the count stays at 1.
    panels->iotaAnswer = {bad, true};
    exchange().iotaConfirmAction()->trigger();
    drain();
    ASSERT_FALSE(recorder->alerts().isEmpty());
    EXPECT_EQ(recorder->alerts().last().message, QStringLiteral("Confirm with IOTA File"));
    EXPECT_EQ(recorder->alerts().last().informativeText, QStringLiteral("Invalid or Empty myqsos.csv file: %1").arg(bad));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM %1;")), QStringLiteral("1"));
    // The panel's box is kept for the next time.
    exchange().iotaConfirmAction()->trigger();
    // The first run answered true, and the second passes that value back to the panel. The field
    // starts false, so this can't be its initial value.
    EXPECT_TRUE(panels->shownLogMissing);

    // The W1AW row is ten minutes later than the imported contact and still confirms it. DL1ABC is
    // not in the log and is added, because the box is on. Its row has two more fields than the
    // header, CW and 14, and is read all the same.
    panels->iotaAnswer = {writeText(QStringLiteral("myqsos.csv"),
                                    "Ref. No.,Callsign,Date/Time,Count For,Status,Status\n"
                                    "EU-005,W1AW,24-01-01 12:10:00,EU-005,Accepted,Y\n"
                                    "EU-005,DL1ABC,24-01-01 13:00:00,EU-005,CW,14,Accepted,Y\n"),
                          true};
    exchange().iotaConfirmAction()->trigger();
    drain();
    EXPECT_EQ(query(QStringLiteral("SELECT qsl_received FROM %1 WHERE call = 'W1AW';")),
              QStringLiteral("'IOTA:EU-005 EU-005 Accepted Y'"));
    // The added contact has the station call set above and the island reference from its row.
    EXPECT_EQ(query(QStringLiteral("SELECT my_call, iota FROM %1 WHERE call = 'DL1ABC';")),
              QStringLiteral("'G4ABC','EU-005'"));
    // The two rows are counted apart: W1AW as confirmed and DL1ABC as added.
    EXPECT_TRUE(table()->logStatusText().startsWith(QStringLiteral("Confirmed 1 Records, 1 added, 0 errors")));
}

} // namespace
