#pragma once

#include "awards/DxccAward.h"

#include <QList>
#include <QString>
#include <optional>

// The entity list file dxccnumeric_1.dat: one entity a line, TAB-separated:
// name, number, then optionally comment, validity start and end ("yyyyMMdd",
// UTC) and ISO code.
class DxccListFile
{
public:
    // The row of one line; none for an empty line or one with fewer than two
    // fields. A date that does not read as "yyyyMMdd" leaves its bound open
    // and is logged.
    static std::optional<dxcc_award> parseLine(const QString &line);
    // Every row of the text, in its order.
    static QList<dxcc_award> parse(const QString &text);
    // Whether a line carries all six fields (its prefix is filled at load).
    static bool hasAllFields(const QString &line);
};
