#pragma once

#include "awards/AwardSearch.h"
#include "awards/CqZoneTable.h"
#include "records/QSOList.h"

#include <functional>

// The WAZ list and count: reads cq_zone.dat, and counts a log into a fresh
// copy of the zone list. Pure: it hands back a whole new table.
class CqZoneCounting
{
public:
    struct Inputs
    {
        AwardSearch search;
        AwardSortOrder sort{QStringLiteral("zone_num"), true};
        // Only this calendar year counts when set (the marathon option).
        int marathonYear = 0;
        // Polled before each contact: true stops after the contact in hand.
        std::function<bool()> cutShort;
    };
    struct Result
    {
        CqZoneTable table;
        bool hadQsos = false;
        bool cutShort = false;
    };

    // The rows of the list text; lines whose zone is not a number are
    // skipped and each named in rejected.
    static CqZoneTable parseList(const QString &text, QStringList *rejected = nullptr);
    static Result count(const CqZoneTable &list, const QSOList *snapshot, const Inputs &inputs);
    static void sort(CqZoneTable &table, const AwardSortOrder &order);
    static qint32 keyOf(const cqzone_award &row) { return row.zone_num; }
};
