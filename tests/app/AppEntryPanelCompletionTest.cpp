// The delegate's quick geolocation reaches the entry panel's.

#include "app/AppController.h"
#include "core/GridSquare.h"
#include "spots/intake/DXSpotObject.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

TEST(AppEntryPanelCompletionTest, DelegateForwardsQuickGeolocationToTheEntryPanel)
{
    RecordingAlertPresenter alerts{1};
    AppController controller;
    controller.setFolderPaths();
    controller.setCachePaths();

    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = spot->baseCall = QStringLiteral("K1ABC");
    spot->grid = QStringLiteral("FN31pr");
    spot->first_name = QStringLiteral("Ann");
    EXPECT_TRUE(controller.fastGeoLocateSpot(spot, QString(), QString(), QString(), QString()));
    double latitude = 0.0, longitude = 0.0;
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN31PR"), &longitude, &latitude));
    EXPECT_DOUBLE_EQ(spot->latitude, latitude);
    EXPECT_DOUBLE_EQ(spot->longitude, longitude);

    // Without reference lists loaded a bare call finds nothing and stays as it was.
    auto unknown = std::make_shared<DXSpotObject>();
    unknown->combinedCallsign = unknown->baseCall = QStringLiteral("ZZ9ZZ");
    EXPECT_FALSE(controller.fastGeoLocateSpot(unknown, QStringLiteral("12345"), QString(), QString(), QString()));
    EXPECT_EQ(unknown->locator, 0);
    EXPECT_FALSE(controller.fastGeoLocateSpot(nullptr, QString(), QString(), QString(), QString()));
}
