#include "app/AppController.h"
#include "app/AppSpotStore.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "spots/views/BandsController.h"
#include "tests/support/AppTestSupport.h"

#include <QCheckBox>
#include <QSlider>
#include <gtest/gtest.h>

// The program's band map sits on the Bands page; the store's display of a
// new spot moves its band's knob there, a skimmer spot only while the band
// map shows skimmers.
TEST(AppBands, TheBandsPageHoldsTheBandMapThatShowsEachNewSpot)
{
    StandardErrorGuard keepStandardError;
    buildModeAndBandTables();
    AppController app;
    app.initVarsAndContainers();
    auto *bands = dynamic_cast<BandsController *>(app.controllers().bands);
    ASSERT_NE(bands, nullptr);
    EXPECT_TRUE(app.mainTabs().panelView(MainTabs::BandsPage)->isAncestorOf(bands));

    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("K1ABC"));
    spot->origin = DXSpotObject::OriginTelnet;
    spot->band = QStringLiteral("20M");
    spot->band_numeric = 12;
    spot->megahertz = 14.0251;
    spot->timestamp = Clock::nowUtc();
    app.spotStore()->showSpotAllPanels(spot);
    EXPECT_EQ(bands->currentSpot(), spot);
    EXPECT_EQ(bands->slider(5)->value(), 14025100);

    if (bands->showSkimmersButton()->isChecked())
        bands->showSkimmersButton()->click();
    auto skimmer = std::make_shared<DXSpotObject>(*spot);
    skimmer->dxde_skimmer = true;
    skimmer->megahertz = 14.0301;
    app.spotStore()->showSpotAllPanels(skimmer);
    EXPECT_EQ(bands->currentSpot(), spot);
    bands->showSkimmersButton()->click();
}
