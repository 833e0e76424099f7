#pragma once

#include "bandplan/BandPlan.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

// The band-plan file: one segment a line, TAB-separated fields (lower and
// upper edge in whole hertz, mode, band code, band name, optional comment).
// Lines whose first field is not a number other than 0 (headers, comments,
// the end line) are skipped.
class BandPlanFile
{
public:
    struct Contents
    {
        QList<BandPlan> segments;
        // One text per line that looked like a segment but was refused
        // (a negative or out-of-range edge), for the debug log.
        QStringList refused;
    };
    static Contents read(const QByteArray &text);
    // The whole file: the dated header, one line per segment, the end line.
    static QByteArray write(const QList<BandPlan> &segments, const QDateTime &now);

    // The band number of a file's band code, 0 for an unknown code.
    static int bandNumberForCode(int code);
    // The band code written for a band name ("20M" gives "20", "3CM" "103").
    static QString codeForBandName(const QString &bandName);
    static QByteArray endLine() { return "----------------------------- End -----------------------------"; }
};
