/*
 * Drives the entry panel's controller without a view and checks its looked-up values, option flags
 * and notifications. The fixture supplies the controller with its settings, store, fake upload
 * services and host, so a test changes a setting or fake and reads the result back from the
 * controller or the host. Logging goes through a helper that fills the fields a contact needs.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/AfterLogActions.h"

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

class PropertiesTest : public EntryPanelFixture
{
protected:
    // Returns the outcome of logIt, so callers assert on it before they look at notifications.
    bool logK1ABC()
    {
        set(Field::callSignTextField, QStringLiteral("K1ABC"));
        set(Field::bandTextField, QStringLiteral("20M"));
        set(Field::modeTextField, QStringLiteral("CW"));
        return logIt();
    }
};

TEST_F(PropertiesTest, WithoutStoredSessionKeysTheThreeKeysAreEmptyTexts)
{
    Preferences preferences;
    // The old key has to be in the preferences before loadPrefs runs, otherwise the empty results
    // below would prove nothing.
    preferences.setString(QStringLiteral("qrz_session_key_s"), QStringLiteral("old-key"));
    controller->loadPrefs();
    for (const QString &key : {controller->qrzSessionKey(), controller->qrzCQSessionKey(), controller->hamQTHSessionKey()}) {
        EXPECT_FALSE(key.isNull()) << "a text, not an absent value";
        EXPECT_TRUE(key.isEmpty()) << "a key of an earlier run is not taken";
    }
    controller->setQrzCQSessionKey(QStringLiteral("abc"));
    EXPECT_EQ(controller->qrzCQSessionKey(), QStringLiteral("abc"));
    EXPECT_TRUE(controller->qrzSessionKey().isEmpty());
}

TEST_F(PropertiesTest, OptionFlagsFollowTheirSettings)
{
    EXPECT_TRUE(controller->includeSigNames()) << "on by default";
    EXPECT_FALSE(controller->suggestIota());
    EXPECT_FALSE(controller->suggestCq());
    EXPECT_FALSE(controller->includeComments());
    EXPECT_FALSE(controller->includeCwop());
    settings->setOn(Switch::suggestIotaButton, true);
    settings->setOn(Switch::includeCwopButton, true);
    EXPECT_TRUE(controller->suggestIota());
    EXPECT_TRUE(controller->includeCwop());
    EXPECT_TRUE(controller->lookupImages());
    EXPECT_EQ(controller->qsoDataSource(), store.get());
    EXPECT_EQ(controller->primarylookUpServiceIndex(), 0);
    EXPECT_FALSE(controller->custom_band_plan_path().isNull());
}

TEST_F(PropertiesTest, TheUploadedNoticeNamesTheStartedServicesInOrderAndNoneWithoutUploads)
{
    controller->afterLog().setUploadedNotificationDelay(std::chrono::milliseconds(0));
    for (Switch box : {Switch::clubLogUploadLoggedQSOs, Switch::eQSLUploadLoggedQSOs, Switch::qrzUploadLoggedQSOs})
        settings->setOn(box, true);
    // The order here is reversed on purpose: the notice expected below reads "Club Log, eQSL", so
    // it does not follow this list.
    uploads.complete = QStringList{QStringLiteral("eQSL"), QStringLiteral("Club Log")}; // QRZ Logbook lacks its key
    ASSERT_TRUE(logK1ABC());
    // Two notices are due, the "K1ABC Logged" one at index 0 and the upload one at index 1.
    ASSERT_TRUE(waitUntil([&] { return host.notificationList().size() == 2; }));
    EXPECT_EQ(host.notificationList().at(1).title, QStringLiteral("K1ABC Uploaded"));
    EXPECT_EQ(host.notificationList().at(1).text, QStringLiteral("QSO with K1ABC Uploaded to Club Log, eQSL"));

    host.notifications.clear();
    uploads.complete.clear();
    ASSERT_TRUE(logK1ABC());
    // Lets work waiting on the main queue run first, so that a late upload notice would be
    // counted.
    DispatchQueue::main()->drain(TestWait::limit);
    ASSERT_EQ(host.notificationList().size(), 1);
    EXPECT_EQ(host.notificationList().at(0).title, QStringLiteral("K1ABC Logged"));
}

} // namespace
