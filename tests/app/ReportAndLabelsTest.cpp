/*
 * Drives the contact report, the labels preview and the QSL page through the program's own menu,
 * table and controllers rather than through the classes behind them. The tests first put contacts
 * into the log's database from outside and reopen it, then select table rows and trigger the
 * command under test. What the command produced is read back from the report model, the labels
 * data source, the QSL controller or the log itself. The fixture supplies the running controller
 * and the log file, so rows must be written before anything is selected or shown.
 */
#include "app/AppLabels.h"
#include "log/exchange/QslCardControl.h"
#include "app/AppQsl.h"
#include "app/AppReport.h"
#include "app/MainTabs.h"
#include "awards/qsl/QSLController.h"
#include "awards/qsl/QSLPanel.h"
#include "app/MainWindow.h"
#include "awards/qsl/LabelsDataSource.h"
#include "awards/report/ReportDataSource.h"
#include "awards/report/ReportTableModel.h"
#include "log/commands/AdifFilePanels.h"
#include "log/window/LogTablePanel.h"
#include "tests/app/LogCommandsFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

// Answers each file question with an empty choice, so no dialog can open and hold up a test that
// runs without a user.
struct NoAdifPanels : AdifFilePanels
{
    ExportChoice chooseAdifExportFile(const QString &, const AdifExport::Options &) override { return {}; }
    ImportChoice chooseAdifImportFile(const AdifImport::Options &) override { return {}; }
    QString chooseAdifConfirmationFile() override { return {}; }
    ExportChoice chooseAdxExportFile(const QString &, const AdifExport::Options &) override { return {}; }
    ImportChoice chooseAdxImportFile(const AdifImport::Options &) override { return {}; }
    QString chooseOldLogExportFile() override { return {}; }
    QString chooseOldLogImportFile() override { return {}; }
    QString chooseSotaExportFile(const QString &) override { return {}; }
    QString chooseSotaImportFile() override { return {}; }
    QString chooseKmlExportFile(const QString &) override { return {}; }
    QString chooseAddressBookFile(const QString &) override { return {}; }
    IotaChoice chooseIotaConfirmationFile(bool) override { return {}; }
};

struct ReportAndLabelsTest : LogCommandsFixture<NoAdifPanels>
{
    ReportAndLabelsTest() : LogCommandsFixture(QStringLiteral("report_labels")) {}

    // Contacts written by the sqlite3 program, then the log opened again.
    void logContacts(const QStringList &calls)
    {
        // One script holds all the inserts, so the external program runs once however many
        // contacts a test asks for.
        QString sql;
        // Starts lie 600 seconds apart: the first contact gets 700000000, the second 700000600,
        // the third 700001200. Distinct times keep the contacts apart and give them a definite
        // order in time.
        for (qsizetype i = 0; i < calls.size(); ++i)
            sql += QStringLiteral("INSERT INTO ") + QSOSchema::currentTableName() +
                   QStringLiteral(" (call, mode, rx_frequency, qso_start) VALUES ('%1', 'FT8', 14.074, %2);\n")
                       .arg(calls.at(i))
                       .arg(700000000 + i * 600);
        bool ok = false;
        SqliteCli::run(logFile, sql, &ok);
        ASSERT_TRUE(ok);
        // The rows came from another process, so the log has to be opened after the insert to read
        // them; the drain then lets queued work finish before the count is compared.
        log().openDBSync(logFile);
        drain();
        ASSERT_EQ(log().getQualifiedLogArrayPointer().size(), calls.size());
    }

    QAction *reportItem() const
    {
        // The item is found by object name, which does not depend on its visible text. A null
        // result means the menu has no such item, and the caller asserts on it.
        for (QAction *action : controller->mainWindow()->logMenu()->actions())
            if (action->objectName() == QLatin1String("reportRequestedMenuItem"))
                return action;
        return nullptr;
    }

    QStringList reportCalls() const
    {
        // Keeps the model's row order, which the selection test compares exactly.
        QStringList calls;
        for (const QSORecord &qso : controller->report()->dataSource().model().qsos())
            calls << qso->call();
        return calls;
    }
};

} // namespace

TEST_F(ReportAndLabelsTest, TheLogMenuReportsTheSelectionInRowOrderOrEverythingListed)
{
    logContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("N3Q"), QStringLiteral("G4AAA")});
    QAction *item = reportItem();
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(reportCalls().size(), 4);

    const QSOList shown = log().getQualifiedLogArrayPointer();
    // Rows are picked out of order on purpose: selecting 3, 0, 2 must still report rows 0, 2, 3.
    controller->logCommands()->table()->selectRows({3, 0, 2});
    item->trigger();
    EXPECT_EQ(reportCalls(), QStringList({shown.at(0)->call(), shown.at(2)->call(), shown.at(3)->call()}));

    // The Labels page previews the same selection; the card designer, which
    // answers for the page, passes the reload on.
    ASSERT_TRUE(controller->controllers().qslCard);
    controller->controllers().qslCard->reloadLabelsData();
    EXPECT_EQ(controller->labels()->dataSource().selectedQSOs().size(), 3);
}

TEST_F(ReportAndLabelsTest, TheQSLPageDrawsPrintsAndMarksSentTheShownContact)
{
    logContacts({QStringLiteral("K1ABC"), QStringLiteral("W2XYZ")});
    const QString bin = TestEnvironment::makeTempDir(QStringLiteral("qslpagebin"));
    const QString opened = bin + QStringLiteral("/opened.txt");
    QFile script(bin + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(opened).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    qputenv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));

    QWidget *page = controller->mainTabs().pageContentView(MainTabs::QSLPage);
    ASSERT_TRUE(page && page->findChild<QSLPanel *>());
    QSLController &qsl = controller->qsl()->controller();
    ASSERT_EQ(controller->controllers().qslCard, static_cast<QslCardControl *>(&qsl));

    const QSOList shown = log().getQualifiedLogArrayPointer();
    // The second contact is displayed before drawing; the card and the name of the printed file
    // must both carry its call.
    controller->displayQSOImmediate(shown.at(1));
    controller->controllers().qslCard->drawQSL();
    EXPECT_EQ(qsl.contact().call, shown.at(1)->call());
    const QString path = qsl.printSingleQSL();
    EXPECT_TRUE(path.endsWith(QStringLiteral("_%1.png").arg(shown.at(1)->call())));
    // The opener is a process of its own and may finish after the print call returns, hence the
    // wait.
    EXPECT_TRUE(TestWait::until([&] { return QFile::exists(opened); }));

    controller->logCommands()->table()->selectRows({0, 1});
    qsl.markSent();
    // The list is fetched again on each poll, so a change made after the call is seen. Both
    // selected contacts must carry the mark.
    EXPECT_TRUE(TestWait::until([&] {
        const QSOList now = log().getQualifiedLogArrayPointer();
        return std::all_of(now.cbegin(), now.cend(), [](const QSORecord &qso) {
            return qso->qsl_sent().startsWith(QStringLiteral("QSL Panel Mark Sent  "));
        });
    }));
}
