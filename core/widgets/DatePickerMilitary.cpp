#include "core/widgets/DatePickerMilitary.h"

#include <QDateTimeEdit>
#include <QLocale>

namespace {

// The picker takes its display format from the locale only when it is made, so
// the format is set again for the sections it already shows.
QString displayFormatFor(const QLocale &locale, QDateTimeEdit::Sections sections)
{
    const bool showsDate = sections & QDateTimeEdit::DateSections_Mask;
    const bool showsTime = sections & QDateTimeEdit::TimeSections_Mask;
    if (showsDate && !showsTime)
        return locale.dateFormat(QLocale::ShortFormat);
    if (showsTime && !showsDate)
        return locale.timeFormat(QLocale::ShortFormat);
    return locale.dateTimeFormat(QLocale::ShortFormat);
}

} // namespace

void DatePickerMilitary::setMilitary(QDateTimeEdit *picker, bool military)
{
    if (!picker)
        return;
    const QLocale locale = military ? QLocale(QStringLiteral("fr_CA")) : QLocale::system();
    const QDateTimeEdit::Sections sections = picker->displayedSections();
    picker->setTimeSpec(military ? Qt::UTC : Qt::LocalTime);
    picker->setLocale(locale);
    picker->setDisplayFormat(displayFormatFor(locale, sections));
}
