#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/AppUpdatesHost.h"
#include "app/ProgramUpdates.h"
#include "platform/Preferences.h"
#include "tests/app/AppTestSupport.h"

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

    host.setMidnightActionScheduled(true);
    EXPECT_TRUE(app.midnightActionScheduled());

    Preferences prefs;
    prefs.remove(QStringLiteral("band_plan_popup_name"));
    EXPECT_EQ(host.bandPlanPopupName(), QStringLiteral("USA"));
    EXPECT_TRUE(host.checkForUpdatesEnabled());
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
