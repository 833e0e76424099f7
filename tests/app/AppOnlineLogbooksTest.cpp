#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppOnlineLogbooks.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "app/ScriptingBus.h"
#include "log/online/WebErrorWindow.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/online/EqslClient.h"
#include "log/online/AllConfirmations.h"
#include "log/online/HrdLogClient.h"
#include "log/online/LotwClient.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/QrzLogbookClient.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/log/online/ScriptedServiceFake.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QDBusVariant>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

const QString kKeyPreference = QStringLiteral("lookupservice_qrzapikey");

struct AppOnlineLogbooksTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<RecordingAlertPresenter> recorder;

    void SetUp() override
    {
        clearPreferenceStore();
        buildModeAndBandTables();
        controller = std::make_unique<AppController>();
        controller->setTerminateHandler([](int) {});
        controller->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller->start());
        recorder = std::make_unique<RecordingAlertPresenter>(0);
        const QString folder = TestEnvironment::makeTempDir(QStringLiteral("online_logbooks"));
        controller->qsoDataSource()->openDBSync(folder + QStringLiteral("/Station.sql"));
        ASSERT_TRUE(controller->qsoDataSource()->dataBaseOpen());
    }

    void TearDown() override
    {
        DispatchQueue::main()->drain();
        recorder.reset();
        controller.reset();
        clearPreferenceStore();
    }

    AppOnlineLogbooks &logbooks() const { return *controller->entryPanel()->onlineLogbooks(); }
    void setKey(const QString &key) const
    {
        controller->entryPanel()->lookupController()->prefs().setSecret(kKeyPreference, key);
    }
    QAction *menuItem(const char *name) const
    {
        return controller->mainWindow()->logMenu()->findChild<QAction *>(QLatin1String(name));
    }
    QStringList alertMessages() const
    {
        DispatchQueue::main()->drain();
        QStringList messages;
        for (const UserAlert &alert : recorder->alerts())
            messages.append(alert.message);
        return messages;
    }
};

// The main window's Log menu carries the QRZ Logbook commands, enabled by the
// key in the lookup secrets and the Logbook table's selection; the key check
// opens the preferences on the online logbooks' page, and the last-report
// date is the preferences page's field.
TEST_F(AppOnlineLogbooksTest, LogMenuOffersTheQrzLogbookCommandsByKeyAndSelection)
{
    for (const char *name : {"uploadeQRZMenuItem", "updateQRZMenuItem", "QRZConfirmationsMenuItem",
                             "qrzResetLastReportMenuItem"})
        ASSERT_TRUE(menuItem(name)) << name;
    logbooks().enableLogMenuItems();
    EXPECT_FALSE(menuItem("QRZConfirmationsMenuItem")->isEnabled());
    EXPECT_FALSE(controller->qrzLogInUse());
    setKey(QStringLiteral("ABCD-1234-EFGH-567"));
    EXPECT_TRUE(controller->qrzLogInUse()); // the Logbook table's menu rules ask this
    logbooks().enableLogMenuItems();
    EXPECT_TRUE(menuItem("QRZConfirmationsMenuItem")->isEnabled());
    EXPECT_FALSE(menuItem("uploadeQRZMenuItem")->isEnabled()); // nothing selected

    // Chosen anyway (the menu was enabled before the selection went).
    menuItem("uploadeQRZMenuItem")->setEnabled(true);
    menuItem("uploadeQRZMenuItem")->trigger();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("Nothing Selected")});

    // A key of 18 characters: the check tells, and the preferences open on
    // the page of the online logbooks' keys.
    menuItem("QRZConfirmationsMenuItem")->trigger();
    EXPECT_EQ(alertMessages().last(), QStringLiteral("QRZ Logbook API Key Missing or wrong length"));
    EXPECT_EQ(controller->prefsWindow()->prefsLookupTabView()->currentIndex(), 1);
    EXPECT_FALSE(logbooks().qrzClient()->downloadRunning());

    // The reset's OK takes thirty days back into the field.
    logbooks().qrzClient()->setLastQRZLogIDRead(9);
    menuItem("qrzResetLastReportMenuItem")->trigger();
    DispatchQueue::main()->drain();
    EXPECT_EQ(logbooks().qrzClient()->lastQRZLogIDRead(), 0);
    EXPECT_EQ(logbooks().qrzLastReport(),
              QDateTime::currentDateTimeUtc().addDays(-30).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(logbooks().settings().qrzLogbookApiUrl.value(), QStringLiteral("https://logbook.qrz.com/api"));

    // The operator edits the date on the preferences page: it is stored, and
    // the next request reads it.
    auto *field = controller->prefsWindow()->prefsTabView()->findChild<QLineEdit *>(QStringLiteral("lookupservice_qrz_last_report"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), logbooks().qrzLastReport());
    field->setText(QStringLiteral("2024-01-02"));
    emit field->editingFinished();
    EXPECT_EQ(logbooks().qrzLastReport(), QStringLiteral("2024-01-02"));
    EXPECT_EQ(Preferences().value(QStringLiteral("lookupservice_qrz_last_report")).toString(),
              QStringLiteral("2024-01-02"));
}

// The Log menu carries the Club Log commands, enabled by the station call,
// the password and the e-mail address with a selection; the client starts
// with the program's server settings.
TEST_F(AppOnlineLogbooksTest, LogMenuOffersTheClubLogCommands)
{
    for (const char *name : {"uploadClubLogMenuItem", "updateClubLogMenuItem", "deleteClubLogMenuItem"})
        ASSERT_TRUE(menuItem(name)) << name;
    ASSERT_TRUE(logbooks().clubLogClient());
    logbooks().enableLogMenuItems();
    EXPECT_FALSE(menuItem("deleteClubLogMenuItem")->isEnabled());
    EXPECT_FALSE(controller->entryPanel()->clubLogInUse());
    EXPECT_EQ(logbooks().settings().clubLogServerUrl.value(), QStringLiteral("https://clublog.org"));
    EXPECT_EQ(logbooks().settings().clubLogApiKey.value(), QStringLiteral("5c2e9b07f4a16d38e0b5c92f71a4e6d03b8f2c19"));

}

// The Log menu carries the eQSL and HRDLOG commands, enabled by their
// credentials as the lookup secrets and the station call hold them.
TEST_F(AppOnlineLogbooksTest, LogMenuOffersTheEqslAndHrdLogCommands)
{
    for (const char *name : {"uploadeQSLMenuItem", "confirmeQSLMenuItem", "eqslResetLastReportMenuItem",
                             "uploadeHRDLOGMenuItem", "updateHRDLOGMenuItem", "deleteHRDLOGMenuItem",
                             "reportOnAirHRDLOGMenuItem"})
        ASSERT_TRUE(menuItem(name)) << name;
    ASSERT_TRUE(logbooks().eqslClient() && logbooks().hrdLogClient());
    EXPECT_EQ(logbooks().settings().eqslServerUrl.value(), QStringLiteral("https://www.eqsl.cc"));
    EXPECT_EQ(logbooks().settings().hrdLogServerUrl.value(), QStringLiteral("https://robot.hrdlog.net"));
    logbooks().enableLogMenuItems();
    EXPECT_FALSE(menuItem("confirmeQSLMenuItem")->isEnabled());
    EXPECT_FALSE(menuItem("reportOnAirHRDLOGMenuItem")->isEnabled());
    LookupController *lookup = controller->entryPanel()->lookupController();
    lookup->prefs().setSecret(QStringLiteral("lookupservice_eqslpassword"), QStringLiteral("pw"));
    lookup->prefs().setSecret(QStringLiteral("lookupservice_hrdlog_uploadkey"), QStringLiteral("code"));
    EXPECT_EQ(logbooks().eQSLPasswordField(), QStringLiteral("pw"));
    EXPECT_EQ(logbooks().hrdLogUploadKeyField(), QStringLiteral("code"));

    // The eQSL reset stores the proposed time at once.
    menuItem("eqslResetLastReportMenuItem")->trigger();
    DispatchQueue::main()->drain();
    const QString proposed =
        QDateTime::currentDateTimeUtc().addDays(-30).toString(QStringLiteral("yyyyMMdd"));
    EXPECT_TRUE(logbooks().eqslLastReport().startsWith(proposed)) << logbooks().eqslLastReport().toStdString();
    EXPECT_EQ(Preferences().value(QStringLiteral("lookupservice_eqsl_last_report")).toString(),
              logbooks().eqslLastReport());

    // Without a station call the on-air report asks for it.
    menuItem("reportOnAirHRDLOGMenuItem")->setEnabled(true);
    menuItem("reportOnAirHRDLOGMenuItem")->trigger();
    EXPECT_EQ(alertMessages().last(), QStringLiteral("Call Sign Missing"));
    EXPECT_EQ(controller->mainWindow()->mainTabView()->currentIndex(), 0);

    // With the station call both services are in use, for the menu and for
    // the Logbook table's menu rules alike.
    EXPECT_FALSE(controller->eqslInUse());
    controller->setStationCallSign(QStringLiteral("W1AW"));
    EXPECT_TRUE(controller->eqslInUse());
    EXPECT_TRUE(controller->hrdLogInUse());
    logbooks().enableLogMenuItems();
    EXPECT_TRUE(menuItem("confirmeQSLMenuItem")->isEnabled());
    EXPECT_TRUE(menuItem("reportOnAirHRDLOGMenuItem")->isEnabled());
    EXPECT_FALSE(menuItem("uploadeHRDLOGMenuItem")->isEnabled()); // nothing selected
}

// The Log menu carries the LoTW commands and All Confirmations; LoTW is in
// use with the station call and the web account.
TEST_F(AppOnlineLogbooksTest, LogMenuOffersTheLotwCommandsAndAllConfirmations)
{
    for (const char *name : {"uploadLoTWMenuItem", "confirmLoTWMenuItem", "lotwResetLastReportMenuItem",
                             "allConfirmationsMenuItem"})
        ASSERT_TRUE(menuItem(name)) << name;
    ASSERT_TRUE(logbooks().lotwClient() && logbooks().allConfirmations());
    EXPECT_EQ(logbooks().settings().lotwServerUrl.value(), QStringLiteral("https://lotw.arrl.org"));
    EXPECT_FALSE(logbooks().tqslCommandLineSwitches().has_value());
    logbooks().enableLogMenuItems();
    EXPECT_FALSE(menuItem("confirmLoTWMenuItem")->isEnabled());
    EXPECT_FALSE(controller->lotwInUse());
    controller->setStationCallSign(QStringLiteral("W1AW"));
    LookupController *lookup = controller->entryPanel()->lookupController();
    lookup->prefs().setSecret(QStringLiteral("lookupservice_lotw_web_password"), QStringLiteral("pw"));
    logbooks().setLotwLastReport(QStringLiteral("2024-03-01 12:00:00"), false);
    EXPECT_EQ(logbooks().lotwWebPasswordField(), QStringLiteral("pw"));
    EXPECT_FALSE(controller->lotwInUse()); // no web user name yet
    controller->entryPanel()->settings().setText(EntryPanelSettings::Text::lotwWebUsername, QStringLiteral("w1aw"));
    EXPECT_TRUE(controller->lotwInUse());
    logbooks().enableLogMenuItems();
    EXPECT_TRUE(menuItem("confirmLoTWMenuItem")->isEnabled());
    EXPECT_FALSE(menuItem("uploadLoTWMenuItem")->isEnabled()); // nothing selected

    menuItem("lotwResetLastReportMenuItem")->trigger();
    DispatchQueue::main()->drain();
    const QString proposed = QDateTime::currentDateTimeUtc().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(logbooks().lotwLastReport().startsWith(proposed)) << logbooks().lotwLastReport().toStdString();
    EXPECT_EQ(Preferences().value(QStringLiteral("lookupservice_lotw_last_report")).toString(),
              logbooks().lotwLastReport());

    // All Confirmations with no download service set up ends by itself.
    lookup->prefs().setSecret(QStringLiteral("lookupservice_lotw_web_password"), QString());
    menuItem("allConfirmationsMenuItem")->trigger();
    EXPECT_TRUE(logbooks().allConfirmations()->running());
    ASSERT_TRUE(TestWait::until([&] { return !logbooks().allConfirmations()->running(); }));
}

// Every page a client loads is shown; nothing is fetched for it and a link in
// it is refused with the display-only alert.
TEST_F(AppOnlineLogbooksTest, ErrorWindowShowsEachPageAndFollowsNothing)
{
    logbooks().showHtmlErrorWindow(
        QStringLiteral("<html><body><p>Bad login</p><img src=\"https://127.0.0.1:9/tracker.png\">"
                       "<a href=\"https://127.0.0.1:9/login\">log in</a></body></html>"),
        QStringLiteral("https://127.0.0.1:9/"), QStringLiteral("eQSL Error"));
    WebErrorWindow *window = logbooks().webErrorWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("eQSL Error"));
    EXPECT_TRUE(window->webErrorView()->toPlainText().contains(QStringLiteral("Bad login")));
    EXPECT_FALSE(window->webErrorView()->loadResource(QTextDocument::ImageResource,
                                                      QUrl(QStringLiteral("https://127.0.0.1:9/tracker.png")))
                     .isValid());
    EXPECT_TRUE(controller->entryPanel()->lookupController()->webErrorViewLoaded());

    emit window->webErrorView()->anchorClicked(QUrl(QStringLiteral("https://127.0.0.1:9/login")));
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("Display Only")});
    EXPECT_TRUE(window->webErrorView()->toPlainText().contains(QStringLiteral("Bad login")));

    logbooks().showHtmlErrorWindow(QStringLiteral("<p>Second answer</p>"), QString(), QStringLiteral("HRDLOG Error"));
    EXPECT_TRUE(window->webErrorView()->toPlainText().contains(QStringLiteral("Second answer")));
    window->close();
    EXPECT_FALSE(controller->entryPanel()->lookupController()->webErrorViewLoaded());
}

// The clients trust the stand-ins' authority from the start.
class ScriptedConfirmationsTest : public AppOnlineLogbooksTest
{
protected:
    static void SetUpTestSuite() { tls = std::make_unique<TestCertificates>(TestCertificates::make()); }
    static void TearDownTestSuite() { tls.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(tls->ok);
        AppOnlineLogbooks::setExtraCaCertificatesForTests(QSslCertificate::fromPath(tls->caFile, QSsl::Pem));
        AppOnlineLogbooksTest::SetUp();
    }
    void TearDown() override
    {
        AppOnlineLogbooksTest::TearDown();
        AppOnlineLogbooks::setExtraCaCertificatesForTests({});
    }

    static std::unique_ptr<TestCertificates> tls;
};

std::unique_ptr<TestCertificates> ScriptedConfirmationsTest::tls;

// A script's "EqslConfirmations" and "LotwConfirmations" run what the Log
// menu's items run: each asks its service's stand-in for the report once.
TEST_F(ScriptedConfirmationsTest, ScriptCommandsAskTheServiceForItsReport)
{
    struct Case
    {
        const char *command;
        void (ScriptingBus::*run)();
        const char *reportPath;
        std::function<void(const QString &url)> setUpAccount;
        std::function<bool()> downloadRunning;
    };
    EntryPanelSettings &panel = controller->entryPanel()->settings();
    LookupController *lookup = controller->entryPanel()->lookupController();
    const QString tqsl = TestEnvironment::makeTempDir(QStringLiteral("scripted-tqsl")) + QStringLiteral("/tqsl");
    QFile program(tqsl);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\nexit 0\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    controller->setStationCallSign(QStringLiteral("W1AW"));
    const QList<Case> cases{
        {"EqslConfirmations", &ScriptingBus::EqslConfirmations, "/qslcard/DownloadInBox.cfm",
         [&](const QString &url) {
             logbooks().settings().eqslServerUrl.set(url);
             panel.setText(EntryPanelSettings::Text::eQSLUsername, QStringLiteral("w1aw"));
             lookup->prefs().setSecret(QStringLiteral("lookupservice_eqslpassword"), QStringLiteral("pw"));
         },
         [&] { return logbooks().eqslClient()->downloadRunning(); }},
        {"LotwConfirmations", &ScriptingBus::LotwConfirmations, "/lotwuser/lotwreport.adi",
         [&](const QString &url) {
             logbooks().settings().lotwServerUrl.set(url);
             panel.setText(EntryPanelSettings::Text::lotwAppLocation, tqsl);
             panel.setText(EntryPanelSettings::Text::lotwWebUsername, QStringLiteral("w1aw"));
             lookup->prefs().setSecret(QStringLiteral("lookupservice_lotw_web_password"), QStringLiteral("pw"));
         },
         [&] { return logbooks().lotwClient()->downloadRunning(); }},
    };
    ScriptingBus bus(*controller);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ScriptedServiceFake service(*tls, QStringLiteral("fake_scripted_service.py"), QStringLiteral("scripted-report"),
                                    {QString::fromLatin1(c.reportPath)});
        ASSERT_TRUE(service.isRunning());
        c.setUpAccount(QStringLiteral("https://127.0.0.1:%1").arg(service.port()));
        (bus.*c.run)();
        ASSERT_TRUE(TestWait::until([&] { return !service.requests().isEmpty(); }));
        // The stand-in's refusal ends the download.
        ASSERT_TRUE(TestWait::until([&] {
            DispatchQueue::main()->drain();
            return !c.downloadRunning();
        }));
        ASSERT_EQ(service.requests().size(), 1);
        EXPECT_EQ(service.requests().first().value(QStringLiteral("path")).toString(), QLatin1String(c.reportPath));
    }
}

} // namespace
