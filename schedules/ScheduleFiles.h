#pragma once

#include "schedules/schedule.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// The four kinds of timetable file: the factory timetables ("ptswtab.dat",
// "hamnets.dat": tab-separated lines, frequencies in kHz), the beacon
// timetable of each band ("beacons_20m.dat" …: five tab-separated fields,
// MM:SS and MHz), and the operator's edited copy "user_schedules_2.plist"
// (a keyed archive of the schedule list). Parsing is kept apart from the
// files so the line rules can be tried on text.
class ScheduleFiles
{
public:
    static constexpr const char *userFileName = "user_schedules_2.plist";

    // The DXCC entity name of a beacon's call; empty when unknown.
    using CountryOfCall = std::function<QString(const QString &call)>;

    // The entries of a factory timetable in file order; a line of fewer than
    // six fields, an empty sixth field or a frequency item that is not a
    // positive number is skipped with a log line.
    static QList<schedule> parseFactoryTimetable(const QString &text, const QString &fileName);
    // The slots of a beacon timetable; a line of other than five fields is skipped.
    static QList<schedule> parseBeaconTimetable(const QString &text, const QString &fileName,
                                                const CountryOfCall &countryOf);

    // The file name (without ".dat") of the beacon band pop-up's index; an
    // unknown index reads the 20 m file.
    static QString beaconFileName(int bandIndex);
    static QStringList beaconBandTitles();

    // The text of a data file, split into lines; nothing when unreadable.
    static std::optional<QString> readText(const QString &path);

    // The user file's records; nothing when the file is missing or does not
    // decode as a list of schedules (logged, and the file renamed aside with
    // ".unusable-<time>").
    static std::optional<QList<schedule>> readUserSchedules(const QString &path);
    static bool writeUserSchedules(const QList<schedule> &records, const QString &path);
    static QSet<QString> userFileClasses();
};
