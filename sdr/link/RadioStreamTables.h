#pragma once

#include "sdr/link/RadioStreamObjects.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

// One of the radio's tables of stream objects by key (canonical stream
// identifier, meter number). Changes are rare (a status or reply line adds or
// removes an object) and are made one at a time under the table's own mutex;
// lookups are constant (every datagram, the GUI reading a meter) and take the
// table as last published, never waiting for a change in progress.
template <typename T>
class StreamTable
{
public:
    using Map = QHash<QString, std::shared_ptr<T>>;

    std::shared_ptr<T> find(const QString &key) const
    {
        const std::shared_ptr<const Map> map = m_published.load();
        const auto found = map->constFind(key);
        return found == map->constEnd() ? nullptr : *found;
    }
    // Every entry as one consistent whole.
    std::shared_ptr<const Map> snapshot() const { return m_published.load(); }
    qsizetype size() const { return m_published.load()->size(); }

    void insert(const QString &key, std::shared_ptr<T> value)
    {
        std::lock_guard lock(m_changeMutex);
        auto next = std::make_shared<Map>(*m_published.load());
        next->insert(key, std::move(value));
        m_published.store(std::move(next));
    }
    // The removed entry, or nullptr.
    std::shared_ptr<T> take(const QString &key)
    {
        std::lock_guard lock(m_changeMutex);
        const std::shared_ptr<const Map> current = m_published.load();
        if (!current->contains(key))
            return nullptr;
        auto next = std::make_shared<Map>(*current);
        std::shared_ptr<T> taken = next->take(key);
        m_published.store(std::move(next));
        return taken;
    }
    void clear()
    {
        std::lock_guard lock(m_changeMutex);
        m_published.store(std::make_shared<const Map>());
    }

private:
    std::mutex m_changeMutex; // one change at a time; lookups never take it
    std::atomic<std::shared_ptr<const Map>> m_published{std::make_shared<const Map>()};
};

// The radio's stream tables: meters by number and by short name, and the
// stream objects by canonical identifier, one table per stream kind. Shared
// by the radio and its stream endpoint.
struct RadioStreamTables
{
    StreamTable<RadioMeter> meters;
    StreamTable<RadioMeter> metersByShortName;
    StreamTable<RadioStreamObject> panafalls;
    StreamTable<RadioStreamObject> waterfalls;
    StreamTable<RadioStreamObject> daxAudioStreamToStreamHandler;
    StreamTable<RadioStreamObject> opusAudioStreamHandlers;
    StreamTable<RadioStreamObject> remoteAudioStreamHandlers;
};
