#pragma once

#include <QDateTime>

// A UTC instant written as the ADIF fields give it, to the second.
inline QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}
