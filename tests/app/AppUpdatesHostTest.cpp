#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/AppUpdatesHost.h"
#include "app/UpdateSettings.h"
#include "updates/ProgramUpdates.h"
#include "platform/Preferences.h"
#include "app/PrefsWindowController.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/RecordingControllers.h"
#include "tests/updates/FakeUpdateServer.h"

#include <QCheckBox>

#include <gtest/gtest.h>

TEST(AppUpdatesHost, DelegateHandsTheUpdatesItsFlagsAndSettings)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    ASSERT_NE(app.programUpdates(), nullptr);
    // Start-up reaches the update check and the nightly update through these.
    EXPECT_EQ(app.controllers().updateChecks, app.programUpdates());

    AppUpdatesHost host(app);
    host.setUpdatingFiles(true);
    EXPECT_TRUE(app.updatingFiles());
    host.setUpdatingFiles(false);
    EXPECT_FALSE(app.updatingFiles());

    // Unlike the updating flag, this one is not switched back, which is harmless here because the
    // controller belongs to this test.
    host.setMidnightActionScheduled(true);
    EXPECT_TRUE(app.midnightActionScheduled());

    Preferences prefs;
    // With the key gone the host must answer with the default plan, so a value left by an earlier
    // run cannot decide the check.
    prefs.remove(QStringLiteral("band_plan_popup_name"));
    EXPECT_EQ(host.bandPlanPopupName(), QStringLiteral("USA"));
    EXPECT_TRUE(host.checkForUpdatesEnabled());
    // The host was built before these changes, so the new answers show that it reads the settings
    // at each call and keeps no copy from its construction.
    app.settings().general.checkForUpdates.set(false);
    app.settings().views.bandPlanName.set(QStringLiteral("IARU R1"));
    EXPECT_FALSE(host.checkForUpdatesEnabled());
    EXPECT_EQ(host.bandPlanPopupName(), QStringLiteral("IARU R1"));
    prefs.remove(QStringLiteral("check_for_updates_at_startup"));
    prefs.remove(QStringLiteral("band_plan_popup_name"));

    // Reloads whose owner was not created yet are skipped, not crashed on.
    host.loadBearings();
    host.loadGeoloc();
    EXPECT_FALSE(app.geolocsLoaded());
}

// A refreshed file reaches the controller that owns its list.
TEST(AppUpdatesHost, ReloadsReachTheControllersThatOwnTheLists)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    CallRecorder calls;
    RecordingClusterControl cluster(calls);
    RecordingMapsControl maps(calls);
    RecordingAwardsControl awards(calls);
    RecordingSpotStoreControl spotStore(calls);
    // The recorders take the places of the real controllers, and all of them write to the one call
    // list, so the order across controllers can be compared too.
    app.controllers().cluster = &cluster;
    app.controllers().maps = &maps;
    app.controllers().awards = &awards;
    app.controllers().spotStore = &spotStore;

    AppUpdatesHost host(app);
    host.loadCountries();
    host.loadSigPrefixes();
    host.loadDXClusters();
    host.loadCQZONEAwards();
    host.loadDXCCAwards();
    host.loadPropagationURLs();
    host.loadIotaAwards();
    host.loadCustomerList();
    // The names must match in order and number. Reloading the countries shows up as a call to the
    // maps to arrange their country labels, while the other reloads keep their names.
    EXPECT_EQ(calls.names(),
              (QStringList{"maps.arrangeCountryLabels", "cluster.loadSigPrefixes", "cluster.loadDXClusters", "awards.loadCQZONEAwards", "awards.loadDXCCAwards",
                           "maps.loadPropagationURLs", "awards.loadIotaAwards", "spotStore.loadCustomerList"}));
    // The recorders are declared after the application and so are destroyed before it. Emptying
    // the set here keeps the application's destructor from meeting pointers to dead objects.
    app.controllers() = ControllerSet();
}

// The update check box: turned off the nightly update stays unarmed; turned
// on it is stored and arms the next midnight.
TEST(AppUpdatesHost, TurningTheUpdateCheckOnArmsTheNightlyUpdate)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    QCheckBox *box = app.prefsWindow()->controls().checkForUpdatesCheckBox;
    ASSERT_NE(box, nullptr);
    // This fixes the starting state without emitting clicked, so the first click is sure to turn
    // the box off and the second to turn it on.
    box->setChecked(true);
    box->click(); // off
    EXPECT_FALSE(app.settings().general.checkForUpdates.value());
    EXPECT_FALSE(app.midnightActionScheduled());
    box->click(); // on
    EXPECT_TRUE(app.settings().general.checkForUpdates.value());
    EXPECT_TRUE(app.midnightActionScheduled());
    Preferences().remove(QStringLiteral("check_for_updates_at_startup"));
}

TEST(AppUpdatesHost, SettingsNameTheServersAndTheTrustedAuthority)
{
    const TestCertificates tls = TestCertificates::make();
    ASSERT_TRUE(tls.ok);
    UpdateSettings settings;
    // Stored values are dropped first, so the next check sees the default site.
    for (Setting<QString> *server : {&settings.makerSite, &settings.extraCaFile, &settings.installerPath})
        server->reset();
    EXPECT_EQ(AppUpdatesHost::programUpdateSettings(settings).sources.makerBase, "https://www.quenbrysoftware.com/");
    settings.makerSite.set("https://127.0.0.1:4443");
    settings.extraCaFile.set(tls.caFile);
    settings.installerPath.set("files/Vellumar.AppImage");
    const ProgramUpdates::Settings read = AppUpdatesHost::programUpdateSettings(settings);
    // The address was set without a closing slash and is read back with one, ready for a relative
    // path to be appended.
    EXPECT_EQ(read.sources.makerBase, "https://127.0.0.1:4443/");
    // The setting holds a file path, but the updater receives the certificates read from that
    // file, here exactly one.
    EXPECT_EQ(read.dataFiles.extraCaCertificates.size(), 1);
    EXPECT_EQ(read.installerPath, "files/Vellumar.AppImage");
    EXPECT_EQ(read.versionCheck.requestMSecs, 15000);
    for (Setting<QString> *server : {&settings.makerSite, &settings.extraCaFile, &settings.installerPath})
        server->reset();
}
