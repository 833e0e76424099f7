#pragma once

#include "awards/IotaTable.h"

#include <QByteArray>
#include <QString>

// The IOTA list as Debian's cqrlog-data package ships it (ctyfiles/iota.tbl),
// read when no fulllist.json is at hand: one group a line, "reference|name|
// prefixes|prefix pattern". It carries no entity numbers and no areas, so its
// groups are found by reference only, never by position. Pure.
class IotaTableFile
{
public:
    // A list of a few thousand lines; far larger is not one.
    static constexpr qint64 largestFile = 4 * 1024 * 1024;

    struct Result
    {
        IotaTable table;
        // Lines that are not a group: too few fields or no "XX-123" reference.
        int damagedLines = 0;
        // The first damaged line's number (1-based), 0 when none.
        int firstDamagedLine = 0;
    };

    // Empty lines are passed over; a damaged line is skipped and counted, so
    // one bad line never costs the groups around it.
    static Result parse(const QByteArray &data);
    // "AF-001": a continent's two letters, a hyphen and three digits.
    static bool isReference(const QString &text);
};
