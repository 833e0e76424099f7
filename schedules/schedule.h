#pragma once

#include <QCborValue>
#include <QString>

// One timetable entry: a daily window of a scheduled station (start and end
// as HHMM in UTC, frequency in kHz) or one slot of a beacon timetable (start
// as MM:SS within the three-minute cycle, frequency in MHz). Archived under
// the class name "schedule" with one key per field.
class schedule
{
public:
    static QString className() { return QStringLiteral("schedule"); }

    QString start_time;
    QString end_time;
    QString country;
    QString station;
    QString notes;
    qint32 enabled = 0;
    double frequency = 0.0;
    bool userModified = false;

    // Each answers 0 when its text is too short to hold it; a part that does
    // not start with a number reads 0, so "09:30" gives hour 9, minute 0.
    int startHour() const;
    int startMinute() const;
    int endHour() const;
    int endMinute() const;
    int beaconMinute() const;
    int beaconSecond() const;

    // Same five texts (a missing one never matches) and exactly the same frequency.
    bool sameEntryAs(const schedule &other) const;

    QCborValue encode() const;
    // Missing keys give empty values.
    static schedule decode(const QCborValue &value);

private:
    static int leadingNumber(const QString &text);
    static int hourOf(const QString &time);
    static int minuteOf(const QString &time);
};
