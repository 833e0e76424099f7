#pragma once

#include "reference/DxccPrefixTables.h"

#include <QByteArray>

#include <functional>

// The prefix lists parsed in this process, by the bytes they were parsed
// from. Parsing dxcclist.dat is most of a load's cost, and the same file is
// read again by every reference service started in the process and by every
// reload that finds it unchanged. The two newest lists are kept (the data
// folder's copy and the shipped one both pass through a load), each complete
// with its special records before it is kept and never changed after, so
// every service can hold the same one.
class DxccPrefixListCache
{
public:
    static constexpr int capacity = 2;

    // Builds a finished list from the bytes, or none when they hold no
    // usable list (nothing is kept then).
    using Build = std::function<DxccPrefixTablesPtr(const QByteArray &data)>;

    struct Found
    {
        DxccPrefixTablesPtr tables;
        // False when the list was kept from an earlier parse of these bytes.
        bool built = false;
    };

    // The list parsed from exactly these bytes: the kept one, or a new one
    // from build (run outside the cache's lock, so one slow parse holds up
    // no other service's look-up of a kept list).
    static Found obtain(const QByteArray &data, const Build &build);

    // Forgets every kept list (tests that count parses).
    static void clear();
};
