#pragma once

#include "records/QSOList.h"

#include <QList>
#include <QVariantMap>

#include <mutex>
#include <optional>

class QSOObject;
class QSODataSource;

// The shown contacts as maps of their fields, as a script reads them. Made
// once for a list and kept while neither the list nor any record in it
// changed (the log's generation did not move), so a script polling a large
// log gets the maps made last time; a change makes them again, spread over
// several threads, so a 50,000-contact log is answered well within a second.
// Thread-safe; one making at a time, later callers take its result.
class QSOFieldMapCache
{
public:
    // The maps of the shown contacts, in order; nothing when the log's list
    // lock could not be had (writers hold it for long).
    std::optional<QList<QVariantMap>> fieldMaps(const QSODataSource &log, const QSOList &shown);
    // Forgets the maps (the log closed): their memory is given back.
    void clear();

    static QVariantMap fieldMap(const QSOObject &qso);
    // The maps made anew, on up to this many threads (at least one).
    static QList<QVariantMap> makeFieldMaps(const QSOList &shown, int threads);

private:
    std::mutex m_mutex;
    const QSODataSource *m_log = nullptr;
    quint64 m_generation = 0;
    QSOList m_shown;
    QList<QVariantMap> m_maps;
};
