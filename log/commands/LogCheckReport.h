#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class DxccPrefixTables;
class QIODevice;

// The log check: a plain-text report of suspicious field values in every
// contact of a snapshot of the log, in nine sections (mode, DXCC name, US
// state, CQ zone, ITU zone, IOTA, SOTA, POTA, grid). The reference answers
// come through Sources, so the report reads no window and no global list.
class LogCheckReport
{
public:
    struct Sources
    {
        // The prefix list's entity name of an id ("Unknown DXCC" when none);
        // empty skips the DXCC name check.
        std::function<QString(int dxcc)> dxccName;
        std::function<bool(const QString &reference)> iotaExists;
        std::function<bool(const QString &reference)> summitExists;
        std::function<bool(const QString &reference)> parkExists;
        // The state award list's test of an abbreviation for an entity;
        // empty uses the fixed list of the fifty states and DC.
        std::function<bool(const QString &state, int dxcc)> validUSStateAbbreviation;
    };

    // The entity names of a published prefix list, the list that named the
    // contacts when they were logged. Empty while the list is not loaded:
    // every contact would then look wrong.
    static std::function<QString(int dxcc)> entityNames(const std::shared_ptr<const DxccPrefixTables> &tables);
    // Writes the whole report for the contacts to the device.
    static void write(QIODevice &out, const QSOList &qsos, const QString &reportPath, const QDateTime &now,
                      const Sources &sources);
    // The platform's default date text, in UTC: "2024-05-01 17:03:00 +0000".
    static QString dateText(const QDateTime &date);
    static bool validCqZone(const QString &zone);
    static bool validItuZone(const QString &zone);
    // The state is a valid abbreviation for Alaska (6), Hawaii (110) or the
    // United States (291).
    static bool validUSStateAbbreviation(const QString &state, int dxcc);
};
