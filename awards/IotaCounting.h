#pragma once

#include "awards/AwardSearch.h"
#include "awards/IotaTable.h"
#include "records/QSOList.h"

#include <QByteArray>

#include <functional>
#include <optional>

// The IOTA list and count: reads fulllist.json, counts a log into a fresh
// copy of the list, and finds the group whose area holds a position. Pure.
class IotaCounting
{
public:
    struct Inputs
    {
        AwardSearch search;
        AwardSortOrder sort{QStringLiteral("iota_id"), true};
        // Polled before each contact: true stops after the contact in hand.
        std::function<bool()> cutShort;
    };
    struct Result
    {
        IotaTable table;
        bool hadQsos = false;
        bool cutShort = false;
    };

    // The rows of the JSON list; on a failure no rows and the failure's log
    // line in *failure. Groups whose bounds are not numbers are named in
    // *unbounded and kept without an area.
    static IotaTable parseJson(const QByteArray &data, QString *failure, QStringList *unbounded = nullptr);
    static Result count(const IotaTable &list, const QSOList *snapshot, const Inputs &inputs);
    // The smallest area holding the position; of equal ones the first.
    static const iota_award *geolocate(const IotaTable &table, double longitude, double latitude);
    static void sort(IotaTable &table, const AwardSortOrder &order);
    static QString keyOf(const iota_award &row) { return row.iota_id; }
};
