#pragma once

#include "awards/AwardSearch.h"
#include "awards/VuccTable.h"
#include "records/QSOList.h"

#include <functional>
#include <optional>
#include <utility>

class QSOObject;

// The VUCC count: one row per four-character grid square the log names,
// built fresh and sorted by each pass. Pure: it hands back a whole new
// table, so the pass holds no lock while it counts.
class VuccCounting
{
public:
    struct Inputs
    {
        AwardSearch search;
        AwardSortOrder sort{QStringLiteral("grid"), true};
        // Only contacts after 1983 on 50 MHz and up (the award's own rule).
        bool vuccOnly = true;
        // The station's latitude and longitude when only contacts made
        // near it count.
        std::optional<std::pair<double, double>> stationLatitudeLongitude;
        // Polled before each contact: true stops after the contact in hand.
        std::function<bool()> cutShort;
    };
    struct Result
    {
        VuccTable table;
        bool hadQsos = false;
        bool cutShort = false;
    };

    static Result count(const QSOList *snapshot, const Inputs &inputs);
    static void sort(VuccTable &table, const AwardSortOrder &order);
    static QString keyOf(const vucc_award &row) { return row.grid; }
    // The row's calls in alphabetical order, joined by ", ".
    static QString callsText(const vucc_award &row);
    // The contact's own grid lies within 200 km of the station.
    static bool locationsMatch(const QSOObject &qso, double stationLatitude, double stationLongitude);
    // Started strictly after 1983-01-01 00:00:00 UTC, on 50 MHz or more.
    static bool vuccContact(const QSOObject &qso);
    // The valid four-character squares of a grid field ("fn31, FN32ab"
    // gives FN31 and FN32); none for a field shorter than four.
    static QStringList squaresOf(const QString &gridField);
};
