/*
 * Checks the alarm badge and the routing of Find without starting the application. A recording
 * badge keeps the labels AlarmCount sends it, so a needless update shows up as an extra entry. The
 * launcher message is built and inspected without being sent, and Find routing is tested as a
 * table of inputs and expected targets.
 */
#include "spots/intake/AlarmCount.h"
#include "app/FindRouting.h"
#include "platform/desktop/LauncherBadge.h"
#include "platform/desktop/UnityLauncherBadge.h"
#include "records/DXSpotObject.h"
#include "tests/app/RecordingBadge.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<DXSpotObject> alarmSpot(bool raised, bool hidden)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->alarm_raised = raised;
    spot->alarm_hidden = hidden;
    return spot;
}

} // namespace

TEST(AlarmCount, BadgeChangesOnlyWithTheCount)
{
    RecordingBadge badge;
    AlarmCount count(badge);
    // Two of the four count: the second is raised but hidden, and the third was not raised.
    const SpotsArray two{alarmSpot(true, false), alarmSpot(true, true), alarmSpot(false, false),
                         alarmSpot(true, false)};
    count.countAlarms(two);
    EXPECT_EQ(count.dockTileCount(), 2u);
    EXPECT_EQ(badge.labels, QStringList{QStringLiteral("2")});

    // The same count again (other spots, same number): the badge is left alone.
    count.countAlarms(SpotsArray{alarmSpot(true, false), alarmSpot(true, false)});
    EXPECT_EQ(badge.labels.size(), 1);

    // None left: the badge is cleared; and left alone while none stay.
    count.countAlarms(SpotsArray{alarmSpot(true, true)});
    // The hidden alarm brings the count to 0 and sends one empty label. The empty list gives 0
    // again and must not send another.
    count.countAlarms(SpotsArray{});
    EXPECT_EQ(badge.labels, (QStringList{QStringLiteral("2"), QString()}));
    EXPECT_EQ(count.dockTileCount(), 0u);
}

TEST(AlarmCount, LauncherEntrySignalCarriesTheCount)
{
    const QDBusMessage shown = UnityLauncherBadge::updateMessage(QStringLiteral("3"));
    EXPECT_EQ(shown.type(), QDBusMessage::SignalMessage);
    EXPECT_EQ(shown.interface(), QStringLiteral("com.canonical.Unity.LauncherEntry"));
    EXPECT_EQ(shown.member(), QStringLiteral("Update"));
    // The signal carries two arguments, the application's URI and a map of properties.
    ASSERT_EQ(shown.arguments().size(), 2);
    EXPECT_EQ(shown.arguments().at(0).toString(), QStringLiteral("application://vellumar.desktop"));
    const QVariantMap properties = shown.arguments().at(1).toMap();
    EXPECT_EQ(properties.value(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_TRUE(properties.value(QStringLiteral("count-visible")).toBool());

    // An empty label becomes a count of 0 marked as not visible, which is how the badge is taken
    // away.
    const QVariantMap hidden = UnityLauncherBadge::updateMessage(QString()).arguments().at(1).toMap();
    EXPECT_EQ(hidden.value(QStringLiteral("count")).toLongLong(), 0);
    EXPECT_FALSE(hidden.value(QStringLiteral("count-visible")).toBool());
}

TEST(FindRouting, FindGoesToThePanelOnScreen)
{
    using Target = FindRouting::Target;
    struct Case
    {
        bool logActive;
        int mainTab;
        int clusterTab;
        Target expected;
    };
    // Main tab 3 needs the cluster tab to decide: 0 leads to the console and 1 to the spot table.
    // The first row has the values of the spot table case but an active log, which takes
    // precedence. Tab 9 stands for an index with no target.
    const Case cases[] = {
        {true, 3, 1, Target::LogWindow},      // a detached log on screen wins
        {false, 3, 0, Target::ClusterConsole}, {false, 3, 1, Target::SpotTable},
        {false, 5, 0, Target::Award},          {false, 1, 0, Target::None},
        {false, 2, 1, Target::None},           {false, 9, 0, Target::None},
    };
    for (const Case &c : cases) {
        // The inputs are printed because a failure in any row reports the same source line.
        EXPECT_EQ(FindRouting::findTarget(c.logActive, c.mainTab, c.clusterTab), c.expected)
            << c.logActive << " " << c.mainTab << " " << c.clusterTab;
    }
}
