/*
 * Clicks and types into the filter panel and checks three things after a change: what the control
 * shows, what was stored in the preferences and what the controller's filter state became. The
 * panel talks to the controller, which updates the settings and refilters on its own queue, so a
 * test settles the queues before it goes on. The second test covers the settings alone and the
 * keys they read.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterPanel.h"
#include "spots/views/SpotFilterSettings.h"
#include "tests/spots/views/FakeSpotTableHost.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The filter queue is drained first because its work reports back on the main queue; in the other
// order those reports could be left waiting.
void settle(ClusterSpotsDataSource &source)
{
    ASSERT_TRUE(source.filterQueue()->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
}

} // namespace

// The controls show the saved filters, hand each change to the controller
// and show what it made of them.
TEST(SpotFilterPanel, ControlsShowAndChangeTheFilters)
{
    buildModeAndBandTables();
    Preferences preferences;
    preferences.setBool(QStringLiteral("spots_band_6M_button"), false);
    preferences.setBool(QStringLiteral("station_distance_kilometers"), true);
    preferences.remove(QStringLiteral("local_distance_value"));
    preferences.setBool(QStringLiteral("spots_worked_button"), true);
    preferences.setBool(QStringLiteral("spots_confirmed_button"), true);
    // Everything stored above must be in place before this point, since the first checks look at
    // what a newly built panel shows. With local_distance_value removed, the field falls back to
    // 1000.0.
    SpotFilterSettings settings;
    FakeSpotTableHost host;
    ClusterSpotsDataSource source(host, settings);
    // Built on the source, which is built on the host and the settings. Declared last, the panel
    // is destroyed first, while all of them still exist.
    SpotFilterPanel panel(source);

    EXPECT_FALSE(panel.bandBox(SpotFilterState::band6M)->isChecked());
    EXPECT_TRUE(panel.bandBox(SpotFilterState::band20M)->isChecked());
    EXPECT_EQ(panel.localDistanceField()->text(), QStringLiteral("1000.0"));
    EXPECT_EQ(panel.unitLabel()->text(), QStringLiteral("km"));
    // With worked and confirmed spots both shown there is no status to judge, so ignoring the band
    // has no meaning. Switching off the worked box below makes the choice available.
    EXPECT_FALSE(panel.ignoreBandBox()->isEnabled());

    panel.workedBox()->click();
    settle(source);
    EXPECT_FALSE(preferences.boolValue(QStringLiteral("spots_worked_button"), true));
    EXPECT_TRUE(panel.ignoreBandBox()->isEnabled());

    panel.bandBox(SpotFilterState::band6M)->click();
    settle(source);
    EXPECT_TRUE(settings.band6M.value());

    // Setting the text from code does not emit editingFinished, so the test emits it. 50 is too
    // small and is replaced by 100.0 with a beep; text that is no number leaves the 100.0
    // standing.
    panel.localDistanceField()->setText(QStringLiteral("50"));
    emit panel.localDistanceField()->editingFinished();
    EXPECT_EQ(panel.localDistanceField()->text(), QStringLiteral("100.0"));
    EXPECT_EQ(host.beeps, 1);
    panel.localDistanceField()->setText(QStringLiteral("far"));
    emit panel.localDistanceField()->editingFinished();
    EXPECT_EQ(panel.localDistanceField()->text(), QStringLiteral("100.0"));

    panel.rejectCallsBox()->click();
    // The stored text keeps the user's spelling, while the parsed call is upper-cased. Of the two
    // pieces, 14.025 reads as a number and is counted as a frequency in the tool tip.
    panel.rejectedCallsField()->setText(QStringLiteral("k1abc, 14.025"));
    emit panel.rejectedCallsField()->editingFinished();
    settle(source);
    EXPECT_EQ(settings.rejectedCallsText.value(), QStringLiteral("k1abc, 14.025"));
    EXPECT_TRUE(source.filterState().rejectedCalls.contains(QStringLiteral("K1ABC")));
    EXPECT_EQ(panel.rejectedCallsField()->toolTip(),
              QStringLiteral("Rejected: 1 calls, spotters or countries; 1 frequencies"));

    // A 10 kB list is kept whole and read whole.
    QStringList calls;
    // The length is measured with the separators, as the field will hold it. The calls are all
    // different, so the parsed set must have as many members as the list; a piece that was cut off
    // or lost would show in the size.
    for (int i = 0; calls.join(QStringLiteral(", ")).size() < 10240; ++i)
        calls.append(QStringLiteral("K%1ZZ").arg(i));
    panel.rejectedCallsField()->setText(calls.join(QStringLiteral(", ")));
    emit panel.rejectedCallsField()->editingFinished();
    settle(source);
    EXPECT_EQ(settings.rejectedCallsText.value(), calls.join(QStringLiteral(", ")));
    EXPECT_EQ(source.filterState().rejectedCalls.size(), calls.size());

    const QList<QAction *> categories = panel.searchMenuButton()->menu()->actions();
    ASSERT_EQ(categories.size(), 12);
    EXPECT_EQ(panel.searchMenuButton()->menu()->title(), QStringLiteral("Search Menu"));
    // Positions count from 0 and categories from 1, so the entry at 6 is category 7, the grid.
    categories.at(6)->trigger();
    EXPECT_EQ(source.filterState().searchCallCategory, 7);
    EXPECT_EQ(panel.searchField()->placeholderText(), QStringLiteral("Grid"));
    EXPECT_EQ(panel.searchField()->toolTip(), QStringLiteral("Search Spots by Grid"));
    // Sends real key events, so the text arrives one character at a time. The state is checked
    // before settling: it changes at once, and only the filtering waits for the queue.
    QTest::keyClicks(panel.searchField(), QStringLiteral("fn4"));
    EXPECT_EQ(source.filterState().callSearchString, QStringLiteral("fn4"));
    EXPECT_FALSE(source.filterState().allSpotsQualify);
    settle(source);

    source.filterButtonsEnable(false);
    EXPECT_FALSE(panel.bandBox(0)->isEnabled());
    // With this preference set, the same request to disable the buttons leaves the band boxes
    // usable.
    preferences.setBool(QStringLiteral("filter_band_buttons_allways_enabled"), true);
    source.filterButtonsEnable(false);
    EXPECT_TRUE(panel.bandBox(0)->isEnabled());
    preferences.remove(QStringLiteral("filter_band_buttons_allways_enabled"));
}

// The worked column and the filter share "spots_worked_button"; the old
// double-l key answers while the new one is absent.
TEST(SpotFilterSettings, SharedAndOlderKeys)
{
    Preferences preferences;
    SpotFilterSettings settings;
    preferences.setBool(QStringLiteral("spots_worked_button"), false);
    EXPECT_FALSE(settings.worked.value());
    // The newer key has to be absent here, or it would answer before the older one.
    preferences.remove(QStringLiteral("filter_band_buttons_always_enabled"));
    preferences.setBool(QStringLiteral("filter_band_buttons_allways_enabled"), true);
    EXPECT_TRUE(settings.filterBandButtonsAlwaysEnabled());
    // Both keys now exist and disagree, and the newer one wins. The same settings object answered
    // true a moment ago, so the value is looked up on each call and not kept from construction.
    preferences.setBool(QStringLiteral("filter_band_buttons_always_enabled"), false);
    EXPECT_FALSE(settings.filterBandButtonsAlwaysEnabled());
    // Stored preferences outlast the test, so they are removed to keep later tests from inheriting
    // them.
    preferences.remove(QStringLiteral("filter_band_buttons_always_enabled"));
    preferences.remove(QStringLiteral("filter_band_buttons_allways_enabled"));
    preferences.remove(QStringLiteral("spots_worked_button"));
}
