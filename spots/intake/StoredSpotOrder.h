#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <QHash>
#include <QList>
#include <QString>

#include <set>

class DXSpotObject;

// What the spot store looks up on every new spot without walking its list:
// the stored spots in time order (oldest first; among spots of one time, in
// the list's order), the spots of each call (compared as the duplicate rule
// compares calls, ignoring case) and how many spots hold each base call.
// It follows the list step by step and is guarded by the list's lock.
class StoredSpotOrder
{
public:
    struct Entry
    {
        qint64 msecs = 0;
        // The spot's place in the list: smaller is nearer the top.
        qint64 listOrder = 0;
        DXSpotObject *spot = nullptr;
        bool operator<(const Entry &other) const
        {
            return msecs != other.msecs ? msecs < other.msecs : listOrder < other.listOrder;
        }
    };
    using TimeOrder = std::set<Entry>;

    // The whole list again, in its order (after a load or a command that
    // removed spots anywhere).
    void rebuild(const SpotsArray &spots);
    void clear();
    // A spot that went to the top of the list, or to its end.
    void addAtTop(const std::shared_ptr<DXSpotObject> &spot);
    void addAtEnd(const std::shared_ptr<DXSpotObject> &spot);
    void remove(const DXSpotObject *spot);
    // A stored spot's time, call or base call changed: it is filed anew.
    void refresh(DXSpotObject *spot);

    qsizetype size() const { return m_entries.size(); }
    // Spots with a valid time, oldest first.
    const TimeOrder &timeOrder() const { return m_timeOrder; }
    // The stored spots whose combined call is the call, ignoring case.
    QList<DXSpotObject *> spotsOfCall(const QString &combinedCall) const;
    bool holdsBaseCall(const QString &baseCall) const { return m_baseCalls.contains(baseCall); }

    static QString callKey(const QString &combinedCall) { return combinedCall.toCaseFolded(); }

private:
    void add(DXSpotObject *spot, qint64 listOrder);

    struct Filed
    {
        Entry entry;
        bool timed = false;
        QString callKey;
        QString baseCall;
    };
    TimeOrder m_timeOrder;
    QHash<const DXSpotObject *, Filed> m_entries;
    QHash<QString, QList<DXSpotObject *>> m_byCall;
    QHash<QString, int> m_baseCalls;
    qint64 m_topOrder = 0;
    qint64 m_endOrder = 0;
};
