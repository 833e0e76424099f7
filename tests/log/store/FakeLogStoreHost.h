/*
 * Stands in for the application behind the log controller: it keeps what it is told in lists and
 * hands out station data that a test has set. After listenTo() the signals of a data source are
 * collected as well. One mutex guards all fields, so reports may arrive on other threads while a
 * test reads.
 */
#pragma once

#include "log/store/LogStoreHost.h"
#include "log/store/QSODataSource.h"

#include <QStringList>
#include <mutex>

// Records what the log controller tells the application and, once it listens
// to a data source, what the data source reports. Any thread may call it;
// the tests read it after draining the main queue.
class FakeLogStoreHost : public LogStoreHost
{
public:
    // The connections have no receiver object, so the lambdas run directly on the thread that
    // emits the signal. They hold a pointer to this host, which therefore has to live as long as
    // the source may emit.
    void listenTo(QSODataSource &source)
    {
        QObject::connect(&source, &QSODataSource::changed, [this](const QString &reason) { record(m_changes, reason); });
        // The signal brings no text, so just the number of reloads is kept.
        QObject::connect(&source, &QSODataSource::recordsChanged, [this] {
            std::lock_guard lock(m_mutex);
            ++m_reloads;
        });
        QObject::connect(&source, &QSODataSource::statusChanged,
                         [this](const QString &text) { record(m_statusTexts, text); });
        QObject::connect(&source, &QSODataSource::uniqueCallsChanged,
                         [this](const QString &text) { record(m_uniqueCallsTexts, text); });
    }

    void showNotificationWithTitle(const QString &title, const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        // Title and text become one entry, for example "Title | Text", so a test can compare a
        // single string.
        m_notifications.append(title + QStringLiteral(" | ") + text);
    }
    QString notePath() const override
    {
        std::lock_guard lock(m_mutex);
        return m_notePath;
    }
    QString stationGridSquare() const override
    {
        std::lock_guard lock(m_mutex);
        return m_stationGrid;
    }
    double stationLatitude() const override
    {
        std::lock_guard lock(m_mutex);
        return m_stationLatitude;
    }
    double stationLongitude() const override
    {
        std::lock_guard lock(m_mutex);
        return m_stationLongitude;
    }
    void setNotePath(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_notePath = path;
    }
    // Grid and coordinates are replaced under one lock; they are stored as given, and the grid is
    // not checked against the coordinates.
    void setStation(const QString &grid, double latitude, double longitude)
    {
        std::lock_guard lock(m_mutex);
        m_stationGrid = grid;
        m_stationLatitude = latitude;
        m_stationLongitude = longitude;
    }
    // Like the other getters, returns a copy made under the lock, so the caller can go through it
    // while new entries arrive.
    QStringList notifications() const
    {
        std::lock_guard lock(m_mutex);
        return m_notifications;
    }
    QStringList changes() const
    {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }
    QStringList statusTexts() const
    {
        std::lock_guard lock(m_mutex);
        return m_statusTexts;
    }
    QStringList uniqueCallsTexts() const
    {
        std::lock_guard lock(m_mutex);
        return m_uniqueCallsTexts;
    }
    int reloads() const
    {
        std::lock_guard lock(m_mutex);
        return m_reloads;
    }

private:
    // Takes the lock itself. The mutex is not recursive, so a caller that already holds it would
    // deadlock.
    void record(QStringList &list, const QString &entry)
    {
        std::lock_guard lock(m_mutex);
        list.append(entry);
    }

    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    QString m_notePath;
    QString m_stationGrid;
    double m_stationLatitude = 0;
    double m_stationLongitude = 0;
    QStringList m_notifications;
    QStringList m_changes;
    QStringList m_statusTexts;
    QStringList m_uniqueCallsTexts;
    int m_reloads = 0;
};
