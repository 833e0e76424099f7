/*
 * Builds the field maps of a list of contacts and keeps the last result. fieldMaps compares the
 * log, its generation and the list with those of the kept maps, and on a difference has
 * makeFieldMaps split the list among threads that call fieldMap for each contact. The kept values
 * change under m_mutex, which is taken before the log's list lock; code that needs both must keep
 * that order.
 */
#include "log/store/QSOFieldMapCache.h"

#include "core/DateTimeHelpers.h"
#include "log/store/QSODataSource.h"
#include "platform/NamedLock.h"
#include "records/QSOObject.h"

#include <QStringList>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Below this many contacts a thread costs more than it saves.
constexpr qsizetype kContactsPerThread = 2000;
constexpr int kMaxThreads = 8;

int threadsFor(qsizetype contacts)
{
    // hardware_concurrency may answer 0; raised to 1, it keeps the upper bound of the clamp from
    // falling below the lower one.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // On 8 cores 3,999 contacts give 1 thread, 10,000 give 5, and 50,000 would give 25 but are
    // held to 8.
    return int(std::clamp<qsizetype>(contacts / kContactsPerThread, 1, std::min(cores, kMaxThreads)));
}

} // namespace

std::optional<QList<QVariantMap>> QSOFieldMapCache::fieldMaps(const QSODataSource &log, const QSOList &shown)
{
    std::lock_guard lock(m_mutex);
    // Writers change logged contacts only under the list's lock, and move the
    // generation once they have: read under it, the maps match the records.
    NamedLockGuard guard(log.qso_array_lock(), "qso_array");
    // The kept maps stay as they are, so a later call can still use them.
    if (!guard)
        return std::nullopt;
    const quint64 generation = log.logGeneration();
    if (m_log == &log && m_generation == generation && m_shown == shown)
        return m_maps;
    m_maps = makeFieldMaps(shown, threadsFor(shown.size()));
    m_log = &log;
    m_generation = generation;
    m_shown = shown;
    return m_maps;
}

void QSOFieldMapCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_log = nullptr;
    m_shown.clear();
    m_maps.clear();
}

QList<QVariantMap> QSOFieldMapCache::makeFieldMaps(const QSOList &shown, int threads)
{
    QList<QVariantMap> maps(shown.size());
    // Taken once before the threads start: each then writes its own range through the plain
    // pointer, and none touches the list object itself.
    QVariantMap *made = maps.data();
    const auto makeRange = [&shown, made](qsizetype begin, qsizetype end) {
        for (qsizetype index = begin; index < end; ++index)
            if (const QSORecord &qso = shown.at(index))
                made[index] = fieldMap(*qso);
    };
    threads = std::max(1, threads);
    // Rounded up so that no contact is left over: 10 contacts on 4 threads give shares of 3, 3, 3
    // and 1. The bounds are cut to the list's size, as a late share may be empty.
    const qsizetype share = (shown.size() + threads - 1) / threads;
    std::vector<std::thread> helpers;
    for (int part = 1; part < threads; ++part) {
        const qsizetype begin = std::min(shown.size(), part * share);
        helpers.emplace_back(makeRange, begin, std::min(shown.size(), begin + share));
    }
    makeRange(0, std::min(shown.size(), share));
    for (std::thread &helper : helpers)
        helper.join();
    // A null entry has no contact to show.
    maps.removeIf([](const QVariantMap &map) { return map.isEmpty(); });
    return maps;
}

QVariantMap QSOFieldMapCache::fieldMap(const QSOObject &qso)
{
    // Made once: a script's read of a large log asks for every name per contact.
    static const QStringList textFieldNames = [] {
        QStringList names;
        for (int field = 0; field < QSOObject::loggedTextFieldCount; ++field)
            names.append(QSOObject::textFieldName(QSOObject::TextField(field)));
        return names;
    }();
    QVariantMap map;
    for (int field = 0; field < QSOObject::loggedTextFieldCount; ++field) {
        const QString value = qso.text(QSOObject::TextField(field));
        if (!value.isEmpty())
            map.insert(textFieldNames.at(field), value);
    }
    if (qso.qso_start().isValid())
        map.insert(QStringLiteral("qso_start"), DateTimeHelpers::adifDateSeconds(qso.qso_start()));
    if (qso.qso_done().isValid())
        map.insert(QStringLiteral("qso_done"), DateTimeHelpers::adifDateSeconds(qso.qso_done()));
    // Numbers go in even when 0, so the map of a contact is never empty; makeFieldMaps relies on
    // this when it removes empty maps.
    map.insert(QStringLiteral("rx_frequency"), qso.rx_frequency());
    map.insert(QStringLiteral("tx_frequency"), qso.tx_frequency());
    map.insert(QStringLiteral("power"), qso.power());
    map.insert(QStringLiteral("dxcc_id"), qso.dxcc_id());
    map.insert(QStringLiteral("latitude"), qso.latitude());
    map.insert(QStringLiteral("longitude"), qso.longitude());
    map.insert(QStringLiteral("srx_numeric"), qso.srx_numeric());
    map.insert(QStringLiteral("stx_numeric"), qso.stx_numeric());
    map.insert(QStringLiteral("confirmed_by"), qso.confirmed_by());
    return map;
}
