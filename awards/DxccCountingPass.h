#pragma once

#include "awards/AwardSearch.h"
#include "awards/DxccTable.h"
#include "records/QSOList.h"

#include <functional>

// The DXCC options that change what a pass counts and shows.
struct DxccOptions
{
    bool hideDeleted = false;
    bool marathon = false;
    bool currentOnly = false;
    bool allBands = false;
};

// The sort the table keeps: a column identifier and its direction.
struct DxccSortOrder
{
    QString identifier = QStringLiteral("dxcc_id");
    bool ascending = true;
};

// Counts a log into a fresh copy of the entity list by the DXCC rules: legal
// bands, validity dates, deleted and provisional entities, the marathon year
// and the Challenge band count. Pure: it reads the list and the log, and
// hands back a whole new table.
class DxccCountingPass
{
public:
    struct Result
    {
        DxccTable table;
        bool hadQsos = false;
        bool cutShort = false;
    };
    struct Inputs
    {
        DxccOptions options;
        AwardSearch search;
        DxccSortOrder sort;
        // The marathon year (the current calendar year).
        int year = 0;
        // Polled before each contact: true stops after the contact in hand.
        std::function<bool()> cutShort;
        // The entity's prefixes, for rows the list left without them.
        std::function<QString(int dxcc)> prefixList;
    };

    // The list's rows reset and the shown rows rebuilt, without counting.
    static DxccTable resetTable(const DxccTable &list, const DxccOptions &options);
    static Result count(const DxccTable &list, const QSOList *snapshot, const Inputs &inputs);
    static bool legalBandForDXCCAward(int bandNumber, bool allBands);
    static void sortShown(DxccTable &table, const DxccSortOrder &order);

private:
    static void fillTotals(DxccTable &table, const Inputs &inputs);
};
