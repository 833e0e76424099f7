/*
 * Drives the date range window through its calendars and date fields, and checks that the paired
 * widgets, the range the window reports and the stored preferences agree. Building a second window
 * on a new settings object plays a restart, so the preference store is all that carries the days
 * over. The fixture empties that store before and after each test, because a day left behind would
 * spoil the first-run checks of the next.
 */
#include "log/window/DateRangeSettings.h"
#include "log/window/DateRangeWindowController.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QMenu>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct DateRangeWindowTest : ::testing::Test
{
    void SetUp() override { clearPreferenceStore(); }
    void TearDown() override { clearPreferenceStore(); }

    // Reads through a new Preferences object, so the answer comes from the store and not from the
    // settings the window uses. A key that is not stored gives an empty string.
    static QString stored(const char *key) { return Preferences().stringValue(QString::fromLatin1(key)); }
};


TEST_F(DateRangeWindowTest, FirstRunShowsTodayAndARestartTheStoredDays)
{
    // The window counts days in UTC. At 01:00 in a zone two hours ahead of UTC, for example, today
    // is still the day before the local one.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    {
        DateRangeSettings settings;
        DateRangeWindowController window(false, &settings);
        EXPECT_EQ(window.rangeDatePickerStart()->selectedDate(), today);
        EXPECT_EQ(window.rangeDatePickerStartText()->date(), today);
        EXPECT_EQ(window.rangeDatePickerFinish()->selectedDate(), today);
        EXPECT_EQ(window.rangeDatePickerFinishText()->date(), today);
        EXPECT_FALSE(window.isVisible());
        // Nothing is stored before the operator changes a day.
        EXPECT_FALSE(settings.rangeStart.isStored());
        // One day is changed in a calendar and the other in a text field, so both ways of choosing
        // are shown to reach the store.
        window.rangeDatePickerStart()->setSelectedDate(QDate(2024, 3, 5));
        window.rangeDatePickerFinishText()->setDate(QDate(2024, 2, 1));
    }
    DateRangeSettings settings;
    DateRangeWindowController window(false, &settings);
    EXPECT_EQ(window.rangeDatePickerStart()->selectedDate(), QDate(2024, 3, 5));
    EXPECT_EQ(window.rangeDatePickerStartText()->date(), QDate(2024, 3, 5));
    // A finish before the start is kept as chosen.
    EXPECT_EQ(window.rangeDatePickerFinish()->selectedDate(), QDate(2024, 2, 1));
    EXPECT_EQ(window.rangeDatePickerFinishText()->date(), QDate(2024, 2, 1));
    // The range runs from midnight UTC of the first day into the last hour of the finish day, so
    // contacts made during that day fall within it.
    EXPECT_EQ(window.rangeStart(), QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(window.rangeFinish().toUTC().date(), QDate(2024, 2, 1));
    EXPECT_EQ(window.rangeFinish().toUTC().time().hour(), 23);
}

// The start calendar moves the start text field, the change is announced
// once and before the days are stored, so the observer reads the new day
// from the window; then both days are stored.
TEST_F(DateRangeWindowTest, ChangingTheStartCalendarMovesItsTwinAnnouncesOnceAndStoresBoth)
{
    DateRangeSettings settings;
    DateRangeWindowController window(true, &settings);
    QList<QDate> seenStarts;
    // Holds what the store contained at the moment of each announcement, which is how the order of
    // announcing and storing is seen.
    QStringList storedWhenSeen;
    QObject::connect(&window, &DateRangeWindowController::VLMR_LogPanelDateRangeChanged, &window,
                     [&](DateRangeWindowController *sender) {
                         EXPECT_EQ(sender, &window);
                         seenStarts.append(window.rangeDatePickerStartText()->date());
                         storedWhenSeen.append(stored("range_picker_date_start"));
                     });
    window.rangeDatePickerStart()->setSelectedDate(QDate(2024, 3, 5));
    EXPECT_EQ(window.rangeDatePickerStartText()->date(), QDate(2024, 3, 5));
    EXPECT_EQ(seenStarts, QList<QDate>{QDate(2024, 3, 5)});
    // A single empty string: there was one announcement, and the start day was not stored yet when
    // it came.
    EXPECT_EQ(storedWhenSeen, QStringList{QString()});
    EXPECT_EQ(stored("range_picker_date_start"), QStringLiteral("2024-03-05"));
    // The finish day was not touched, yet it is stored along with the start, as today in UTC.
    EXPECT_EQ(stored("range_picker_date_finish"), QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));

    // The finish text field moves the finish calendar the same way.
    window.rangeDatePickerFinishText()->setDate(QDate(2024, 4, 1));
    EXPECT_EQ(window.rangeDatePickerFinish()->selectedDate(), QDate(2024, 4, 1));
    // Two changes, two announcements: moving the twin widget along does not announce the change
    // again.
    EXPECT_EQ(seenStarts.size(), 2);
    EXPECT_EQ(stored("range_picker_date_finish"), QStringLiteral("2024-04-01"));
}

TEST_F(DateRangeWindowTest, ListedOnceInTheWindowsMenu)
{
    // Declared outside the block so that the menu outlives the window and can be looked at after
    // the window is gone.
    QMenu menu;
    DateRangeSettings settings;
    {
        DateRangeWindowController window(false, &settings);
        window.listInWindowsMenu(&menu);
        // Listing the window a second time must not add another item.
        window.listInWindowsMenu(&menu);
        ASSERT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Log Date Range"));
        // The window starts hidden, and choosing its item is what shows it.
        menu.actions().first()->trigger();
        EXPECT_TRUE(window.isVisible());
    }
    // The item goes with the window.
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace
