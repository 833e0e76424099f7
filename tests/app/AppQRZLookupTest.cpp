// The QRZ XML callbook as the running program holds it: registered with the
// dispatcher, asking the host the preferences name, filling the entry panel.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLookup.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "lookup/CallbookClient.h"
#include "lookup/LookupDispatcher.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Takes the place of the desktop's browser: QDesktopServices calls the open slot by name for each
// address of the registered scheme. That call needs the meta-object, hence Q_OBJECT here and the
// moc include at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, which the test compares as well as the addresses themselves.
    QStringList opened;

public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }
};

// Searches all widgets of the application, hidden and parentless ones included, and returns the
// first with this object name, or null if there is none.
QWidget *findWidget(const QString &name)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

} // namespace

TEST(AppQRZLookupTest, AQrzStationFillsTheEntryPanelAndTheAccountStatus)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    buildModeAndBandTables();
    PythonTestServer server(QStringLiteral("lookup/fake_qrz_server.py"));
    ASSERT_TRUE(server.isRunning());
    // The server's port is known only once it runs, so the host is written after its start and
    // before the controller is made.
    Preferences().setString(QStringLiteral("lookupservice_qrz_host"),
                            QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    {
        // The inner scope destroys the controller and its windows while the server still runs, and
        // before the preferences are cleared for the next test.
        AppController controller;
        // An empty handler keeps a termination requested by the controller from ending the test
        // process.
        controller.setTerminateHandler([](int) {});
        controller.setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller.start());
        RecordingAlertPresenter alerts{0};
        LookupController *panel = controller.entryPanel()->lookupController();
        CallbookClient *client = controller.entryPanel()->lookup()->dispatcher().client(LookupService::QrzXml);
        ASSERT_NE(client, nullptr);

        // Each lookup gets a fresh spot with its own contact record, so nothing filled in by the
        // first lookup can make the second one pass.
        auto newSpot = [] {
            auto spot = std::make_shared<DXSpotObject>();
            spot->spot_qso = std::make_shared<QSOObject>();
            spot->loadSpotWithCall(QStringLiteral("K1ABC"));
            return spot;
        };
        // A key the service no longer knows is dropped, and the page says so.
        panel->prefs().setSessionKey(EntryPanelPreferences::SessionKey::qrz, QStringLiteral("STALE"));
        client->lookupFromSpot(newSpot(), QStringLiteral("K1ABC"), QStringLiteral("k1abc"), QStringLiteral("pw"),
                               FollowUp::interactive, QSORecord());
        // The field's object name is the preference key under which the session key is stored, so
        // the same mapping finds both.
        auto *keyField = qobject_cast<QLineEdit *>(
            findWidget(EntryPanelPreferences::legacyKey(EntryPanelPreferences::SessionKey::qrz)));
        ASSERT_NE(keyField, nullptr);
        ASSERT_TRUE(TestWait::until([&] { return keyField->text() == QStringLiteral("Expired"); }));
        // The field doubles as a message line: "Expired" has to be readable, while a real key is
        // masked, as checked after the second lookup.
        EXPECT_EQ(keyField->echoMode(), QLineEdit::Normal);

        // The first lookup only got rid of the STALE key; this second one ends with KEY1 stored
        // and the station's data in the panel.
        client->lookupFromSpot(newSpot(), QStringLiteral("K1ABC"), QStringLiteral("k1abc"), QStringLiteral("pw"),
                               FollowUp::interactive, QSORecord());
        // The first name arriving in the panel marks the end of the lookup, so the key and the
        // account status can be checked after it without further waiting.
        ASSERT_TRUE(TestWait::until(
            [&] { return panel->text(EntryField::firstNameTextField) == QStringLiteral("Ann"); }));
        EXPECT_EQ(panel->prefs().sessionKey(EntryPanelPreferences::SessionKey::qrz), QStringLiteral("KEY1"));
        EXPECT_EQ(panel->prefs().accountStatus().text(QStringLiteral("qrzLookupsTextField")), QStringLiteral("1234"));
        EXPECT_EQ(keyField->echoMode(), QLineEdit::Password);
        EXPECT_EQ(keyField->text(), QStringLiteral("KEY1"));
        // Work still queued is run while the controller and its panel exist.
        DispatchQueue::main()->drain();
    }
    clearPreferenceStore();
}

TEST(AppQRZLookupTest, TheLookupPagesButtonOpensTheAccountPagesTheMakersListNames)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    buildModeAndBandTables();
    PythonTestServer server(QStringLiteral("lookup/fake_qrz_server.py"));
    ASSERT_TRUE(server.isRunning());
    // The list naming the account pages is fetched from the local server, under a path of its own.
    Preferences().setString(QStringLiteral("update_server_url"),
                            QStringLiteral("http://127.0.0.1:%1/list2/").arg(server.port()));
    // The opened pages must carry this made-up host, which shows that the preference is used for
    // them.
    Preferences().setString(QStringLiteral("lookupservice_qrz_web_host"), QStringLiteral("www.qrz.test"));
    UrlCatcher catcher;
    // Registered before the click, or the pages would go to the real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    {
        AppController controller;
        controller.setTerminateHandler([](int) {});
        controller.setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller.start());
        RecordingAlertPresenter alerts{0};
        auto *test = qobject_cast<QPushButton *>(findWidget(QStringLiteral("testQRZAccount")));
        ASSERT_NE(test, nullptr);
        test->click();
        // One click opens two pages, so the wait is for both before their order is compared.
        ASSERT_TRUE(TestWait::until([&] { return catcher.opened.size() == 2; }));
        EXPECT_EQ(catcher.opened, QStringList({QStringLiteral("https://www.qrz.test/xcheck?u=1"),
                                               QStringLiteral("https://www.qrz.test/page/xcheck")}));
        DispatchQueue::main()->drain();
    }
    // The registration points at the local catcher, so it has to be removed before the catcher is
    // destroyed at the end of the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    clearPreferenceStore();
}

#include "AppQRZLookupTest.moc"
