/*
 * Follows the watched calls through the assembled program in both directions. Inward, a menu
 * action opens the tracker's window and link events change its list, with the table and the stored
 * preference changing along with it. Outward, an alarm passed to the host interface ends as a
 * desktop notification and as marks on the spot itself.
 */
#include "app/AppController.h"
#include "app/AppIntegration.h"
#include "app/AppEntryPanel.h"
#include "app/AppWatchedCalls.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "integration/UrlEventHandler.h"
#include "log/entry/EntryPanelSettings.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotAlarms.h"
#include "platform/Preferences.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsController.h"
#include "spots/views/WatchedCallsWindow.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTimeZone>
#include <gtest/gtest.h>

// The tracker is the program's own: the Window menu shows it, and a
// vlmr://dxpedition link reaches its list ("clear" in any case empties it).
TEST(AppWatchedCalls, WindowMenuShowsTheTrackerAndLinksReachItsList)
{
    // The list is kept in the preferences, so it is removed before the controller is built;
    // otherwise calls left there could upset the row count below.
    Preferences().remove(QStringLiteral("vlmr_watched_calls"));
    AppController controller;
    AppWatchedCalls *part = controller.watchedCallsPart();
    ASSERT_NE(part, nullptr);
    WatchedCallsController &tracker = part->controller();
    // The cast makes the comparison use the interface part of the tracker, the type under which
    // the controller set is expected to hold it.
    EXPECT_EQ(controller.controllers().watchedCalls, static_cast<WatchedCallsControl *>(&tracker));

    QAction *item = part->windowMenuItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(controller.mainWindow()->windowsMenu()->actions().contains(item));
    EXPECT_EQ(item->text(), QStringLiteral("DXpedition Tracker"));
    EXPECT_FALSE(tracker.windowVisible());
    item->trigger();
    EXPECT_TRUE(tracker.windowVisible());

    UrlEventHandler &urls = controller.integration().urls();
    // The links carry lower-case calls and the list stores them in upper case, so 3y0j is kept as
    // 3Y0J, in order of arrival.
    urls.handleURLEvent(QStringLiteral("vlmr://dxpedition?call=3y0j"));
    urls.handleURLEvent(QStringLiteral("vlmr://dxpedition?call=vp8a"));
    EXPECT_EQ(tracker.window()->controls().dxpeditionTrackerTable->model()->rowCount(), 2);
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")),
              (QStringList{QStringLiteral("3Y0J"), QStringLiteral("VP8A")}));
    urls.handleURLEvent(QStringLiteral("vlmr://dxpedition?call=Clear"));
    // Clearing has to reach three places: the tracker's list, the table's rows and the stored
    // preference, from which the calls could otherwise come back.
    EXPECT_TRUE(tracker.tracker().watchedCalls().isEmpty());
    EXPECT_EQ(tracker.window()->controls().dxpeditionTrackerTable->model()->rowCount(), 0);
    EXPECT_TRUE(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")).isEmpty());
}

// The watched-call alarm the tracker raises reaches the delegate's alarm:
// the spot is flagged and, with the first action pop-up on its last item,
// the desktop shows the "DXpedition Alarm" notification.
TEST(AppWatchedCalls, WatchedCallAlarmNotifiesThroughTheDelegate)
{
    AppController controller;
    ASSERT_NE(controller.entryPanel(), nullptr);
    controller.entryPanel()->settings().setIndex(EntryPanelSettings::Popup::alarmType, SpotAlarms::notification);
    QStringList notifications;
    // The handler receives the notification in place of the desktop, and joins title and text with
    // a bar so that one string checks both.
    controller.setNotificationHandler([&](const QString &title, const QString &text, const QString &) {
        notifications.append(title + QLatin1Char('|') + text);
    });
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("3Y0J"));
    spot->band = QStringLiteral("17M");
    spot->mode = QStringLiteral("CW");
    // A fixed UTC time makes the message predictable: 14 December at 9:05 appears in it as "12-14
    // 09:05 UTC".
    spot->timestamp = QDateTime(QDate(2026, 12, 14), QTime(9, 5), QTimeZone::utc());
    WatchedCallsHost &host = *controller.watchedCallsPart();
    host.dxpeditionAlarm(spot);
    // The notification may arrive after the alarm call has returned, so the test waits for it
    // before comparing.
    ASSERT_TRUE(TestWait::until([&] { return !notifications.isEmpty(); }));
    EXPECT_EQ(notifications, QStringList{QStringLiteral("DXpedition Alarm|3Y0J DXpedition was spotted at 12-14 09:05 "
                                                        "UTC on 17M CW and is not in the log")});
    // The same shared spot that was passed in carries the marks, so other holders of it see the
    // alarm as well.
    EXPECT_TRUE(spot->alarm_raised);
    EXPECT_EQ(spot->alarms, QStringLiteral("DXpedition 3Y0J Spotted"));
}
