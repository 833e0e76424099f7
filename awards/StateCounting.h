#pragma once

#include "awards/AwardSearch.h"
#include "awards/StateTable.h"
#include "records/QSOList.h"

#include <functional>
#include <optional>

// The WAS list and count: reads us_states.dat, and counts a log into a fresh
// copy of the state list. Pure: it hands back a whole new table.
class StateCounting
{
public:
    struct Inputs
    {
        AwardSearch search;
        AwardSortOrder sort{QStringLiteral("abbreviation"), true};
        bool anyBand = false;
        // Only contacts made within 80 km of the station count when set.
        std::optional<std::pair<double, double>> stationLatitudeLongitude;
        // Polled before each contact: true stops after the contact in hand.
        std::function<bool()> cutShort;
    };
    struct Result
    {
        StateTable table;
        bool hadQsos = false;
        bool cutShort = false;
    };

    // The rows of the list text; lines without an abbreviation are skipped
    // and each named in rejected.
    static StateTable parseList(const QString &text, QStringList *rejected = nullptr);
    static Result count(const StateTable &list, const QSOList *snapshot, const Inputs &inputs);
    static void sort(StateTable &table, const AwardSortOrder &order);
    static QString keyOf(const state_award &row) { return row.abbreviation; }

    static bool legalBandForAward(const QString &band, bool anyBand);
    // The contact's own grid lies at most 80 km from the station.
    static bool locationsMatch(const QSOObject &qso, double stationLatitude, double stationLongitude);
    static double haversineKilometres(double latitude1, double longitude1, double latitude2, double longitude2);
};
