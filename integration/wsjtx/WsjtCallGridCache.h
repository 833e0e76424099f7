#pragma once

#include <QHash>
#include <QString>

// Grids heard per call, so that a later message of the same call without a
// grid is spotted with it. Kept between runs in "wsjt_calls.plist" (a keyed
// archive of the call-to-grid map) and cut back past maximumSize, at once
// and at maintenance, so it cannot grow without end.
//
// Lives on the listener's serial queue: every use runs there, so it takes no
// lock.
class WsjtCallGridCache
{
public:
    static constexpr const char *fileName = "wsjt_calls.plist";
    // Above this many pairs the cut brings the cache down to prunedSize.
    static constexpr qsizetype maximumSize = 50000;
    static constexpr qsizetype prunedSize = 40000;

    // The grid to spot for a call whose message carried messageGrid
    // (possibly empty), storing a grid heard and dropping a bad stored one.
    QString cachedCallGrid(const QString &call, const QString &messageGrid);

    // Replaces the cache with the file's map; a missing or unreadable file
    // leaves it as it was. True when the file was taken.
    bool decodeCalls(const QString &path);
    // Writes the map aside and renames it into place. True when written.
    bool encodeCalls(const QString &path, bool debug) const;
    // Above maximumSize: removes pairs in the map's own order down to prunedSize.
    void pruneCalls();
    // The hit rate log line (debug only) of the two-hourly maintenance.
    void logHitRate(bool debug) const;

    qsizetype size() const { return m_grids.size(); }
    void insert(const QString &call, const QString &grid) { m_grids.insert(call, grid); }
    QString grid(const QString &call) const { return m_grids.value(call); }
    bool contains(const QString &call) const { return m_grids.contains(call); }
    quint64 foundCalls() const { return m_foundCalls; }
    quint64 totalLookups() const { return m_totalLookups; }

private:
    QString gridFromMessage(const QString &call, const QString &messageGrid);
    QString gridFromCache(const QString &call);

    QHash<QString, QString> m_grids;
    quint64 m_foundCalls = 0;
    quint64 m_totalLookups = 0;
};
