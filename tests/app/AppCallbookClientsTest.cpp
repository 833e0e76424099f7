// The HamQTH and QRZCQ clients in the running program: registered with the
// dispatcher, logging in with the panel's account and filling the panel.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLookup.h"
#include "app/PrefsWindowController.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "lookup/CallbookClient.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include "tests/support/AppTestSupport.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// One row for each callbook, so the same steps run against both. The keys are preference names;
// usernameKey is the one the password is stored under, while the user name goes in through the
// panel setting in username.
struct Service
{
    qint64 index;
    const char *script;
    const char *hostKey;
    const char *usernameKey;
    EntryPanelSettings::Text username;
    const char *keyField;
};

TEST(AppCallbookClients, ALookupWithTheAccountFillsTheEntryPanel)
{
    const Service services[] = {
        {LookupService::HamQTH, "lookup/fake_hamqth_server.py", "lookupservice_hamqth_host",
         "lookupservice_hamqthpassword", EntryPanelSettings::Text::hamQTHUsername, "hamqth_session_id"},
        {LookupService::QRZCQ, "lookup/fake_qrzcq_server.py", "lookupservice_qrzcq_host",
         "lookupservice_qrzcqpassword", EntryPanelSettings::Text::qrzCQUsername, "qrzcq_session_key"},
    };
    // Each pass clears the preferences and makes its own server and controller, so an account or
    // session key from the first callbook cannot make the second pass succeed.
    for (const Service &service : services) {
        clearPreferenceStore();
        PythonTestServer server{QString::fromLatin1(service.script)};
        ASSERT_TRUE(server.isRunning());
        // The host is stored before the controller is built, so the client finds the local server
        // whether it reads the preference early or late.
        Preferences().setString(QLatin1String(service.hostKey),
                                QStringLiteral("http://127.0.0.1:%1/ok").arg(server.port()));
        RecordingAlertPresenter alerts{1};
        AppController controller;
        controller.setFolderPaths();
        controller.setCachePaths();
        AppEntryPanel *panel = controller.entryPanel();
        LookupController *lookupController = panel->lookupController();
        panel->settings().setText(service.username, QStringLiteral("k1abc"));
        lookupController->prefs().setSecret(QLatin1String(service.usernameKey), QStringLiteral("hunter2"));
        AppLookup *lookup = panel->lookup();
        ASSERT_TRUE(lookup);
        CallbookClient *client = lookup->dispatcher().client(service.index);
        ASSERT_TRUE(client) << service.script;

        // The wait below reads spot_qso, so the spot needs a contact record before the lookup
        // begins.
        auto spot = std::make_shared<DXSpotObject>();
        spot->spot_qso = std::make_shared<QSOObject>();
        spot->loadSpotWithCall(QStringLiteral("K1ABC"));
        // The account is read back through the lookup object instead of being passed as literals,
        // so this also covers the path from the panel's settings and stored secret to the request.
        client->lookupFromSpot(spot, QStringLiteral("K1ABC"), lookup->username(service.index),
                               lookup->password(service.index), FollowUp::interactive, QSORecord());
        // The reply reaches the spot's record and the panel separately, so each gets its own wait.
        // The script name in the message tells which callbook failed.
        ASSERT_TRUE(TestWait::until([&] { return !spot->spot_qso->first_name().isEmpty(); })) << service.script;
        ASSERT_TRUE(TestWait::until(
            [&] { return !lookupController->text(EntryField::firstNameTextField).isEmpty(); }))
            << service.script;
        // Comparing with the record instead of a fixed name lets one check serve both servers.
        EXPECT_EQ(lookupController->text(EntryField::firstNameTextField), spot->spot_qso->first_name());
        // The key of the run shows masked on the lookup page.
        EXPECT_FALSE(lookupController->prefs().sessionKey(service.index == LookupService::HamQTH
                                                              ? EntryPanelPreferences::SessionKey::hamQTH
                                                              : EntryPanelPreferences::SessionKey::qrzCQ)
                         .isEmpty());
        auto *keyField = controller.prefsWindow()->prefsTabView()->findChild<QLineEdit *>(
            QLatin1String(service.keyField));
        ASSERT_TRUE(keyField);
        // The echo mode hides the key on screen only; text() still returns the real content, which
        // is how the next check can see that a key arrived.
        EXPECT_EQ(keyField->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(keyField->text().isEmpty());
    }
    clearPreferenceStore();
}

} // namespace
