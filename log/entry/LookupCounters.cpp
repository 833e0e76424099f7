/*
 * Turns pairs of atomic counters, one for requests sent and one for cache answers, into the
 * hit-rate text and tooltip. Other code raises the public counters directly; hitRates first
 * restarts a pair that has reached the limit, then reads it. Connection errors play no part in the
 * rates.
 */
#include "log/entry/LookupCounters.h"

namespace {

// Both counts of a pair start again once either has reached the limit.
void restartAtLimit(std::atomic<quint32> &internet, std::atomic<quint32> &cached)
{
    if (internet.load() < LookupCounters::limit && cached.load() < LookupCounters::limit)
        return;
    internet = 0;
    cached = 0;
}

} // namespace

void LookupCounters::resetCallbookCounts()
{
    internetLookups = 0;
    cachedLookups = 0;
}

double LookupCounters::hitRate(quint32 internet, quint32 cached)
{
    const double total = double(internet) + double(cached);
    // Three cached and one sent give 100 * 3 / 4 = 75. Adding as doubles keeps the sum from
    // wrapping.
    return total == 0 ? 100.0 : 100.0 * double(cached) / total;
}

LookupCounters::HitRates LookupCounters::hitRates()
{
    restartAtLimit(internetLookups, cachedLookups);
    const double callbookRate = hitRate(internetLookups.load(), cachedLookups.load());
    restartAtLimit(internetWeatherLookups, cachedWeatherLookups);
    const quint32 cachedWeather = cachedWeatherLookups.load();
    if (cachedWeather == 0)
        return {QString::asprintf("Cache Rate: %0.1f%%", callbookRate), QStringLiteral("Cache hit rate for Call book")};
    const double weatherRate = hitRate(internetWeatherLookups.load(), cachedWeather);
    return {QString::asprintf("Cache Rates: %0.1f%% / %0.1f%%", callbookRate, weatherRate),
            QStringLiteral("Cache hit rates for Call book / Weather")};
}
