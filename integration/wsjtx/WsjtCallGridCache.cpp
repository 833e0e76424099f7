/*
 * Remembers the latest valid grid heard for a call and supplies it when a message brings none. A
 * message's own grid is checked, stored and returned; an empty one leads to a counted lookup,
 * which also throws out a bad stored pair. The map is loaded and saved whole, and pruning bounds
 * its size.
 */
#include "integration/wsjtx/WsjtCallGridCache.h"

#include "core/ArchiveFiles.h"
#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

QString paddedCall(const QString &call) { return StringToolkit::padTo(call, 8); }

} // namespace

QString WsjtCallGridCache::cachedCallGrid(const QString &call, const QString &messageGrid)
{
    // A message grid that turns out zero or invalid gives an empty answer. It neither falls back
    // on the stored grid nor removes it.
    if (!messageGrid.isEmpty())
        return gridFromMessage(call, messageGrid);
    return gridFromCache(call);
}

QString WsjtCallGridCache::gridFromMessage(const QString &call, const QString &messageGrid)
{
    if (GridSquare::zeroGrid(messageGrid)) {
        debugLog(QStringLiteral("wsjtDecoder:cachedCallGrid:%1 zero    msg grid:[%2]").arg(paddedCall(call), messageGrid));
        return QString();
    }
    if (validateShortGrid(messageGrid)) {
        // Replaces an older grid, so a station that has moved is spotted from its latest place.
        m_grids.insert(call, messageGrid);
        // Cut at once, not only at the two-hourly maintenance: a flood of
        // made-up calls would otherwise grow it for hours.
        if (m_grids.size() > maximumSize)
            pruneCalls();
        // Answered from the argument, not the map: the cut above may have removed this very pair.
        return messageGrid;
    }
    debugLog(QStringLiteral("wsjtDecoder:cachedCallGrid:%1 invalid msg grid:[%2]").arg(paddedCall(call), messageGrid));
    return QString();
}

QString WsjtCallGridCache::gridFromCache(const QString &call)
{
    // Counted before the search, so misses and dropped pairs lower the hit rate. Messages with a
    // grid of their own are not counted.
    ++m_totalLookups;
    const auto found = m_grids.constFind(call);
    if (found == m_grids.constEnd())
        return QString();
    // Copied out, because the removals below invalidate the iterator. Stored grids are tested
    // again since decodeCalls() and insert() take them unchecked.
    const QString grid = *found;
    if (GridSquare::zeroGrid(grid)) {
        debugLog(QStringLiteral("wsjtDecoder:cachedCallGrid:%1 zero    dic grid:[%2]").arg(paddedCall(call), grid));
        m_grids.remove(call);
        return QString();
    }
    if (validateShortGrid(grid)) {
        ++m_foundCalls;
        return grid;
    }
    debugLog(QStringLiteral("wsjtDecoder:cachedCallGrid:%1 invalid dic grid:[%2]").arg(paddedCall(call), grid));
    m_grids.remove(call);
    return QString();
}

bool WsjtCallGridCache::decodeCalls(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QElapsedTimer timer;
    timer.start();
    const QCborValue root = decodeObjectAtPath(path, {});
    if (!root.isMap()) {
        debugLog(QStringLiteral("wsjtDecoder:decodeCalls:%1 unreadable, cache left as it was").arg(path));
        return false;
    }
    QHash<QString, QString> grids;
    const QCborMap map = root.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // A pair that is not two texts is not ours to keep.
        if (it.key().isString() && it.value().isString())
            grids.insert(it.key().toString(), it.value().toString());
    }
    // Swapped in only after the whole map is read. Nothing is cut here, so an oversized file stays
    // whole until the next prune.
    m_grids = std::move(grids);
    debugLog(QStringLiteral("wsjtDecoder:decodeCalls:%1 pairs read, %2 ms. elapsed")
                 .arg(m_grids.size())
                 .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1));
    return true;
}

bool WsjtCallGridCache::encodeCalls(const QString &path, bool debug) const
{
    QElapsedTimer timer;
    timer.start();
    QCborMap map;
    for (auto it = m_grids.constBegin(); it != m_grids.constEnd(); ++it)
        map.insert(it.key(), it.value());
    // An empty path counts as a failed write and is logged even without debug.
    const bool written = !path.isEmpty() && encodeObject(map, path);
    if (debug || !written) {
        debugLog(QStringLiteral("wsjtDecoder:encodeCalls:success:%1, %2 pairs written, %3 ms. elapsed")
                     .arg(written ? QStringLiteral("YES") : QStringLiteral("NO"))
                     .arg(written ? m_grids.size() : 0)
                     .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1));
    }
    return written;
}

void WsjtCallGridCache::pruneCalls()
{
    if (m_grids.size() <= maximumSize)
        return;
    // Hash order has nothing to do with age, so recent calls may go too. From 50001 pairs 10001
    // are removed; the gap down to 40000 keeps the next cut 10001 new calls away.
    auto it = m_grids.begin();
    while (m_grids.size() > prunedSize && it != m_grids.end())
        it = m_grids.erase(it);
    debugLog(QStringLiteral("wsjtDecoder:pruneCalls:to %1 pairs").arg(m_grids.size()));
}

void WsjtCallGridCache::logHitRate(bool debug) const
{
    // Without a lookup the rate would be 0 divided by 0. With 30 hits in 40 lookups the line says
    // 75.0%.
    if (!debug || m_totalLookups == 0)
        return;
    debugLog(QStringLiteral("wsjtDecoder:maintainCalls:cache rate: %1%")
                 .arg(double(m_foundCalls) / double(m_totalLookups) * 100.0, 0, 'f', 1));
}
