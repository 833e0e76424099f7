/*
 * Reads a day from a text setting and writes one back as ISO text; a setting that was never stored
 * reads as a null date.
 */
#include "log/window/DateRangeSettings.h"

#include <QDateTime>

QDate DateRangeSettings::storedDate(const Setting<QString> &setting)
{
    if (!setting.isStored())
        return {};
    const QString text = setting.value().trimmed();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date;
    return QDateTime::fromString(text, Qt::ISODate).toUTC().date();
}

void DateRangeSettings::storeDate(Setting<QString> &setting, const QDate &date)
{
    setting.set(date.toString(Qt::ISODate));
}
