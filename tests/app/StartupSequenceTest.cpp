/*
 * Feeds switch texts to a StartupSequence and compares the controller calls that come out with a
 * list for each text. The character at position 0 decides the static maps, the one at position 1
 * the local weather; in "1" the second is missing and counts as off, and in "01111" the characters
 * past the second add no call.
 */
#include "app/AppController.h"
#include "updates/FeatureSwitches.h"
#include "app/StartupSequence.h"
#include "tests/app/RecordingControllers.h"

#include <gtest/gtest.h>

// The server's switches: the text is kept; the static maps and the local
// weather follow their positions, each only where its controller is present.
TEST(StartupSequence, FeatureSwitchesReachTheMapsAndTheEntryPanel)
{
    AppController app;
    CallRecorder calls;
    RecordingMapsControl maps(calls);
    RecordingEntryPanelControl entryPanel(calls);
    ControllerScope scope(app);
    StartupSequence startup(app);
    // The texts below spell these positions out as characters, so a moved position must stop the
    // build before the cases lose their meaning.
    static_assert(FeatureSwitches::staticMapsPosition == 0 && FeatureSwitches::localWeatherPosition == 1);

    struct Case
    {
        QString switches;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("10"), {QStringLiteral("maps.setAllowStaticMaps:1"), QStringLiteral("entryPanel.setAllowLocalWeather:0")}},
        {QStringLiteral("01111"), {QStringLiteral("maps.setAllowStaticMaps:0"), QStringLiteral("entryPanel.setAllowLocalWeather:1")}},
        {QStringLiteral("1"), {QStringLiteral("maps.setAllowStaticMaps:1"), QStringLiteral("entryPanel.setAllowLocalWeather:0")}},
    };
    app.controllers().maps = &maps;
    app.controllers().entryPanel = &entryPanel;
    for (const Case &c : cases) {
        // One recorder serves all the cases; without this the second case would also see the calls
        // of the first.
        calls.clear();
        startup.applyFeatureSwitches(c.switches);
        EXPECT_EQ(startup.featureSwitches(), c.switches);
        EXPECT_EQ(calls.names(), c.expected) << qPrintable(c.switches);
    }

    calls.clear();
    app.controllers().maps = nullptr;
    app.controllers().entryPanel = nullptr;
    startup.applyFeatureSwitches(QStringLiteral("11"));
    EXPECT_EQ(startup.featureSwitches(), QStringLiteral("11"));
    EXPECT_TRUE(calls.names().isEmpty());
}
