// The lookup side of the entry panel's preferences: the callbook choice, the
// cache hit-rate field, the session keys that go with edited credentials,
// and the web pages the lookup buttons open (caught by the fake host's
// opener).

#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelPrefsPage.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/LookupPages.h"
#include "log/entry/LookupPageControls.h"
#include "platform/Keychain.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using SessionKey = EntryPanelPreferences::SessionKey;
using Text = EntryPanelSettings::Text;

namespace {

// The panel awake, its preferences loaded from a stand-in keyring.
class LookupPagesPanel : public EntryPanelFixture
{
protected:
    // The order counts: the keychain session is reset so that no secret from an earlier test is
    // reused, the keyring is filled, and only then does loadPrefs() read it.
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        Keychain::resetSession();
        m_keyring.items.insert(QStringLiteral("lookupservice_qrzpassword"), QStringLiteral("qrz-old"));
        m_keyring.items.insert(QStringLiteral("lookupservice_qrzcqpassword"), QStringLiteral("qrzcq-old"));
        m_keyring.items.insert(QStringLiteral("lookupservice_hamqthpassword"), QStringLiteral("hamqth-old"));
        controller->awakeFromNib(QStringLiteral("1"));
        controller->loadPrefs();
        // Secrets arrive some time after loadPrefs() returns. The tests on edited credentials need
        // the old passwords in place, or there would be nothing to compare a new one with.
        ASSERT_TRUE(TestWait::until([&] { return prefs().secretsLoaded(); }));
    }

    void TearDown() override
    {
        // The keychain session isn't part of the fixture, so it would otherwise carry this test's
        // secrets into the next one.
        Keychain::resetSession();
        EntryPanelFixture::TearDown();
    }

    EntryPanelPreferences &prefs() const { return controller->prefs(); }
    LookupCounters &counters() const { return controller->resources().lookupCounters(); }
    LookupPages &pages() const { return controller->pages(); }
    void setCall(const QString &call) { controller->setText(EntryField::callSignTextField, call); }
    // The addresses opened since the last call.
    QStringList takeOpened() { return std::exchange(host.opened, {}); }

    // Holds the three old callbook passwords that SetUp() enters before the preferences are read.
    FakeSecretStore m_keyring;
};

TEST_F(LookupPagesPanel, HitRateFieldShowsCallbookRateAndAddsWeatherOnceItsCacheAnswered)
{
    LookupPageControls bar(controller.get());
    controller->cacheStatisticsTimer();
    // With no lookups counted there is nothing to divide by, and the rate is shown as 100%.
    EXPECT_EQ(bar.cacheHitRateTextField()->text(), QStringLiteral("Cache Rate: 100.0%")) << "before any lookup";
    EXPECT_EQ(bar.cacheHitRateTextField()->toolTip(), QStringLiteral("Cache hit rate for Call book"));

    // One cached lookup out of 3 + 1 makes 25.0%.
    counters().internetLookups = 3;
    counters().cachedLookups = 1;
    controller->cacheStatisticsTimer();
    EXPECT_EQ(bar.cacheHitRateTextField()->text(), QStringLiteral("Cache Rate: 25.0%"));

    // Two weather lookups over the network don't bring up the second rate by themselves. It takes
    // a first cache hit, and then 1 of 2 + 1 makes 33.3%.
    counters().internetWeatherLookups = 2;
    controller->cacheStatisticsTimer();
    EXPECT_EQ(controller->cacheRateText(), QStringLiteral("Cache Rate: 25.0%")) << "no weather cache hit yet";
    counters().cachedWeatherLookups = 1;
    controller->cacheStatisticsTimer();
    EXPECT_EQ(bar.cacheHitRateTextField()->text(), QStringLiteral("Cache Rates: 25.0% / 33.3%"));
    EXPECT_EQ(bar.cacheHitRateTextField()->toolTip(), QStringLiteral("Cache hit rates for Call book / Weather"));
}

TEST_F(LookupPagesPanel, CountsAtTheLimitStartAgainWithTheirPartner)
{
    counters().internetLookups = 5;
    // One count at the limit resets its whole pair, here the 5 as well, because a rate made from
    // one old and one new count would be wrong. The weather pair goes the same way, with the limit
    // on its other side. Empty pairs then read as 100%.
    counters().cachedLookups = LookupCounters::limit;
    counters().internetWeatherLookups = LookupCounters::limit;
    counters().cachedWeatherLookups = 7;
    controller->cacheStatisticsTimer();
    EXPECT_EQ(controller->cacheRateText(), QStringLiteral("Cache Rate: 100.0%"));
    EXPECT_EQ(counters().internetLookups.load(), 0u);
    EXPECT_EQ(counters().cachedWeatherLookups.load(), 0u);
    // One below the limit is still counted, and with no cached lookups beside it the rate is 0.0%.
    counters().internetLookups = LookupCounters::limit - 1;
    controller->cacheStatisticsTimer();
    EXPECT_EQ(controller->cacheRateText(), QStringLiteral("Cache Rate: 0.0%")) << "just below the limit counts on";
}

TEST_F(LookupPagesPanel, ChoosingAnotherPrimaryCallbookRestartsTheCountsAndLogsBothNames)
{
    EntryPanelPrefsPage page(controller.get(), settings.get());
    auto *primary = page.findChild<QComboBox *>(QStringLiteral("lookupservice_popup"));
    ASSERT_TRUE(primary);
    counters().internetLookups = 3;
    counters().cachedLookups = 1;
    counters().connectionErrors = 4;
    controller->cacheStatisticsTimer();
    // Compared as a difference, since the title may already have been updated while the panel was
    // set up.
    const int titlesBefore = host.titleUpdates;
    LogCapture log;
    // Emitted by hand because QComboBox sends activated() only for a choice made by the user, not
    // for an index set in code.
    emit primary->activated(4);
    EXPECT_TRUE(log.contains(QStringLiteral("callBookPrefsChanged:Primary Callbook: HamQTH, Secondary Callbook: None")));
    EXPECT_EQ(host.titleUpdates, titlesBefore + 1);
    EXPECT_EQ(counters().connectionErrors.load(), 0);
    EXPECT_EQ(settings->storedText(Text::lookupServiceTitle), QStringLiteral("HamQTH"));
    EXPECT_TRUE(page.findChild<QComboBox *>(QStringLiteral("secondarylookupservice_popup"))->isEnabled());
    controller->cacheStatisticsTimer();
    // The 25% from 3 and 1 is gone, as both counts started again at zero.
    EXPECT_EQ(controller->cacheRateText(), QStringLiteral("Cache Rate: 100.0%"));
}

TEST_F(LookupPagesPanel, SessionKeyGoesOnlyWhenItsOwnCredentialsChanged)
{
    // Gives all three services a key again, so each step starts from the same state and shows
    // which keys it removes.
    const auto giveKeys = [this] {
        prefs().setSessionKey(SessionKey::qrz, QStringLiteral("qrz-key"));
        prefs().setSessionKey(SessionKey::qrzCQ, QStringLiteral("qrzcq-key"));
        prefs().setSessionKey(SessionKey::hamQTH, QStringLiteral("hamqth-key"));
    };
    giveKeys();
    prefs().setSecret(QStringLiteral("lookupservice_qrzpassword"), QStringLiteral("qrz-new"));
    // Setting the secret alone doesn't drop a key. This call, made with the name of the edited
    // field, compares the credentials with those last known and clears the key of the service that
    // changed.
    controller->lookupPrefsChanged(QStringLiteral("lookupservice_qrzpassword"));
    EXPECT_EQ(prefs().sessionKey(SessionKey::qrz), QString());
    EXPECT_EQ(prefs().sessionKey(SessionKey::qrzCQ), QStringLiteral("qrzcq-key"));
    EXPECT_EQ(prefs().sessionKey(SessionKey::hamQTH), QStringLiteral("hamqth-key"));

    // The new password is the stored one now: the same fields again keep the key.
    giveKeys();
    controller->lookupPrefsChanged(QStringLiteral("lookupservice_qrzpassword"));
    // Naming a field isn't enough: the HamQTH user name hasn't changed, so its key survives, until
    // a different name is set below.
    controller->lookupPrefsChanged(QStringLiteral("lookupservice_hamqthusername"));
    EXPECT_EQ(prefs().sessionKey(SessionKey::qrz), QStringLiteral("qrz-key"));
    EXPECT_EQ(prefs().sessionKey(SessionKey::hamQTH), QStringLiteral("hamqth-key"));

    settings->setText(Text::hamQTHUsername, QStringLiteral("N0CALL"));
    controller->lookupPrefsChanged(QStringLiteral("lookupservice_hamqthusername"));
    EXPECT_EQ(prefs().sessionKey(SessionKey::hamQTH), QString());
    EXPECT_EQ(prefs().sessionKey(SessionKey::qrz), QStringLiteral("qrz-key"));
}

TEST_F(LookupPagesPanel, WeatherChoiceClearsLocalTimeAndShowsCreditsOnlyForLocalWeather)
{
    EntryPanelPrefsPage page(controller.get(), settings.get());
    auto *credits = page.findChild<QPushButton *>(QStringLiteral("gotoWeatherServiceCredits"));
    ASSERT_TRUE(credits);
    controller->showLocalTime(QStringLiteral("1:30 PM -0500"));
    const int localWeather = int(prefs().weatherTitles().indexOf(QStringLiteral("Local Weather")));
    // Rules out both -1 for a title that isn't found and 0, which is the choice without local time
    // used further down.
    ASSERT_GT(localWeather, 0);
    prefs().selectWeatherService(localWeather);
    // Selecting a service only changes the choice; the credits button and the time field follow
    // when the change is reported under this preference name.
    controller->lookupPrefsChanged(QStringLiteral("time_zone_popup_index"));
    EXPECT_FALSE(credits->isHidden());
    EXPECT_EQ(controller->localTime(), QStringLiteral("1:30 PM -0500"));

    prefs().selectWeatherService(0);
    controller->lookupPrefsChanged(QStringLiteral("time_zone_popup_index"));
    EXPECT_TRUE(credits->isHidden());
    EXPECT_EQ(controller->localTime(), QString()) << "no local time chosen";
}

TEST_F(LookupPagesPanel, EveryPageOpensItsAddressOnTheServiceHost)
{
    // Typed in small letters and with a slash to show both conversions: the call is put in
    // capitals, and the slash stays as it is in a path but becomes %2F in a query.
    setCall(QStringLiteral("w1aw/p"));
    // The map address prints six decimals, so -72.72726 appears as -72.727260.
    controller->setPositionToLog(41.714775, -72.72726);
    // The credits page depends on the service that last supplied the weather, so one with a known
    // page has to be set before the table runs.
    prefs().setLastWeatherService(17);
    const std::pair<void (LookupPages::*)(), const char *> cases[] = {
        {&LookupPages::lookupWWW_QRZ, "https://www.qrz.com/db/W1AW/P"},
        {&LookupPages::lookupWWW_HamCall, "https://hamcall.net/call?callsign=W1AW%2FP"},
        {&LookupPages::lookupWWW_HamQTH, "https://www.hamqth.com/W1AW/P"},
        {&LookupPages::lookupWWW_QRZCQ, "https://www.qrzcq.com/call/W1AW/P"},
        {&LookupPages::lookupWWW_Tarnlic, "https://www.tarnlic.com/perl/ulsquery.pl?callsign=W1AW%2FP&detailed=yes"},
        {&LookupPages::registerWithHamQTH, "https://www.hamqth.com/register.php"},
        {&LookupPages::registerWithHamCall, "https://hamcall.net/"},
        {&LookupPages::registerWithClubLog, "https://clublog.org/"},
        {&LookupPages::registerWitheQSL, "https://www.eqsl.cc/"},
        {&LookupPages::registerWitheLoTW, "https://lotw.arrl.org/lotwuser/default"},
        {&LookupPages::registerWithHRDLOG, "https://www.hrdlog.net/"},
        {&LookupPages::gotoQRZCQ, "https://www.qrzcq.com/"},
        {&LookupPages::gotoWeatherServiceCredits, "https://www.weatherapi.com/"},
        {&LookupPages::googleMaps, "https://www.google.com/maps?t=h&z=15&q=W1AW%2FP@41.714775,-72.727260"},
    };
    for (const auto &[open, expected] : cases) {
        (pages().*open)();
        // Taking the list also empties it, so each row sees only the address it opened itself.
        EXPECT_EQ(takeOpened(), QStringList{QLatin1String(expected)});
    }
    EXPECT_EQ(host.beeps, 0);
}

TEST_F(LookupPagesPanel, WebLookupFollowsThePrimaryCallbook)
{
    // HamCall gets the call in the path here, unlike its own lookup button, which sends it as a
    // query.
    const std::pair<int, const char *> primaries[] = {{2, "https://www.qrz.com/db/DL1ABC"},
                                                      {3, "https://hamcall.net/call/DL1ABC"},
                                                      {4, "https://www.hamqth.com/DL1ABC"},
                                                      {5, "https://www.qrzcq.com/call/DL1ABC"},
                                                      {1, "https://www.tarnlic.com/perl/ulsquery.pl?callsign=DL1ABC&detailed=yes"}};
    for (const auto &[primary, expected] : primaries) {
        prefs().selectPrimaryLookupService(primary);
        pages().lookupWWW(QStringLiteral("DL1ABC"));
        EXPECT_EQ(takeOpened(), QStringList{QLatin1String(expected)}) << primary;
    }
    // An empty call passed in is ignored without a sound, whereas the lookup buttons beep when the
    // panel's call field is empty.
    pages().lookupWWW(QString());
    EXPECT_EQ(host.beeps, 0) << "an empty call does nothing";
    prefs().selectPrimaryLookupService(0);
    pages().lookupWWW(QStringLiteral("DL1ABC"));
    EXPECT_EQ(host.beeps, 1) << "None has no pages";
    EXPECT_TRUE(takeOpened().isEmpty());
}

TEST_F(LookupPagesPanel, CallsThatWouldChangeTheAddressAreRefusedWithAWord)
{
    // Each call would alter the address: a space, the start of a query, the start of a fragment, a
    // step up in the path, and a letter outside ASCII. A slash alone is fine, as in W1AW/P.
    for (const char *call : {"W1 AW", "W1AW?X=1", "W1AW#TOP", "W1AW/../X", "B1ÄCD"}) {
        setCall(QString::fromUtf8(call));
        // The fake host keeps adding up its beeps, so each call is checked against the count just
        // before it.
        const int beeps = host.beeps;
        pages().lookupWWW_QRZ();
        EXPECT_TRUE(takeOpened().isEmpty()) << call;
        EXPECT_EQ(host.beeps, beeps + 1) << call;
        EXPECT_TRUE(controller->mainStatus().startsWith(QStringLiteral("No web page for"))) << call;
    }
    setCall(QString());
    const int beeps = host.beeps;
    pages().lookupWWW_HamQTH();
    EXPECT_EQ(host.beeps, beeps + 1) << "an empty active call beeps";
    EXPECT_TRUE(takeOpened().isEmpty());
}

TEST_F(LookupPagesPanel, MapAndCreditsRefuseWhatTheyCannotShow)
{
    setCall(QStringLiteral("W1AW"));
    // No position was set in this test, so both coordinates are still zero and the map is refused
    // with a beep.
    pages().googleMaps();
    EXPECT_EQ(host.beeps, 1) << "0/0 is no position";
    // A service number without a credits page opens nothing and leaves a line in the log.
    prefs().setLastWeatherService(13);
    LogCapture log;
    pages().gotoWeatherServiceCredits();
    EXPECT_TRUE(log.contains(QStringLiteral("gotoWeatherServiceCredits: unknown service: 13")));
    EXPECT_TRUE(takeOpened().isEmpty());
}

TEST_F(LookupPagesPanel, HostSettingsNameTheSiteAndOnlyWebAddressesOpen)
{
    setCall(QStringLiteral("W1AW"));
    // The closing slash of the setting must not be doubled when the path is added, as the expected
    // address shows.
    pages().settings().qrzWebHost.set(QStringLiteral("http://127.0.0.1:8080/"));
    pages().lookupWWW_QRZ();
    EXPECT_EQ(takeOpened(), QStringList{QStringLiteral("http://127.0.0.1:8080/db/W1AW")});

    // Blanks count as empty: the lookup falls back to the built-in host and the log names the
    // setting concerned.
    pages().settings().hamQTHWebHost.set(QStringLiteral("  "));
    LogCapture log;
    pages().lookupWWW_HamQTH();
    EXPECT_EQ(takeOpened(), QStringList{QStringLiteral("https://www.hamqth.com/W1AW")}) << "the built-in host";
    EXPECT_TRUE(log.contains(QStringLiteral("\"lookupservice_hamqth_web_host\" is empty")));

    pages().settings().qrzCQWebHost.set(QStringLiteral("file:///etc"));
    pages().lookupWWW_QRZCQ();
    EXPECT_TRUE(takeOpened().isEmpty()) << "a file is no web page";
    // A single beep over the whole test, so the two lookups before this one went through without
    // complaint.
    EXPECT_EQ(host.beeps, 1);
}

} // namespace
