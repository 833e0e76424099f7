#pragma once

#include <QString>
#include <atomic>

// The counts of the run's lookups: callbook requests sent and answered from
// the reply caches, failed connections, and the same two counts of the
// weather lookups. The dispatcher and the weather lookups count from their
// queues; the entry panel shows the hit rates every five seconds and starts
// the callbook counts again when the operator chooses another callbook.
class LookupCounters
{
public:
    // A count that reaches this starts again from 0 with its partner, so a
    // long run never shows a rate of an overflowed count.
    static constexpr quint32 limit = 2147483647;

    std::atomic<quint32> internetLookups{0};
    std::atomic<quint32> cachedLookups{0};
    std::atomic<qint32> connectionErrors{0};
    std::atomic<quint32> internetWeatherLookups{0};
    std::atomic<quint32> cachedWeatherLookups{0};

    void resetCallbookCounts();

    // The panel's hit-rate field: its text and tooltip.
    struct HitRates
    {
        QString text;
        QString toolTip;
    };
    // The callbook rate, and the weather rate once a weather lookup was
    // answered from its cache; counts at the limit start again first.
    HitRates hitRates();

    // Percent of the lookups answered from the cache; 100 before any lookup.
    static double hitRate(quint32 internet, quint32 cached);
};
