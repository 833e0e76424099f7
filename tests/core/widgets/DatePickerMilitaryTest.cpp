/*
 * Checks how setMilitary switches a Qt date editor between UTC on a 24-hour clock and the user's
 * local clock, by way of time spec, locale and display format.
 */
#include "core/widgets/DatePickerMilitary.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>

namespace {

TEST(DatePickerMilitary, MilitaryShowsUtcOnA24HourClock)
{
    QDateTimeEdit picker;
    const QDateTime afternoon(QDate(2024, 3, 1), QTime(15, 30), Qt::UTC);
    // The mode is set before the value; the instant must come back unchanged.
    DatePickerMilitary::setMilitary(&picker, true);
    picker.setDateTime(afternoon);

    EXPECT_EQ(picker.timeSpec(), Qt::UTC);
    EXPECT_EQ(picker.locale().name(), QStringLiteral("fr_CA"));
    EXPECT_TRUE(picker.displayFormat().contains(QLatin1String("HH")));
    EXPECT_TRUE(picker.text().contains(QLatin1String("15"))) << picker.text().toStdString();
    EXPECT_EQ(picker.dateTime().toUTC(), afternoon);
}

TEST(DatePickerMilitary, CivilianShowsTheLocalClock)
{
    QDateTimeEdit picker;
    DatePickerMilitary::setMilitary(&picker, true);
    // Civilian mode is entered from military mode, so the test shows that both time spec and
    // locale are put back.
    DatePickerMilitary::setMilitary(&picker, false);
    EXPECT_EQ(picker.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(picker.locale().name(), QLocale::system().name());
}

TEST(DatePickerMilitary, DateOnlyPickerStaysDateOnly)
{
    QDateEdit picker;
    DatePickerMilitary::setMilitary(&picker, true);
    // Military mode must not add hours to an editor that shows only a date.
    EXPECT_FALSE(picker.displayedSections() & QDateTimeEdit::TimeSections_Mask);
    DatePickerMilitary::setMilitary(nullptr, true);
}

} // namespace
