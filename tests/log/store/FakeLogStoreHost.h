#pragma once

#include "log/store/LogStoreHost.h"

#include <QStringList>
#include <mutex>

// Records what the log controller tells the application and the log window.
// Any thread may call it; the tests read it after draining the main queue.
class FakeLogStoreHost : public LogStoreHost
{
public:
    void showNotificationWithTitle(const QString &title, const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_notifications.append(title + QStringLiteral(" | ") + text);
    }
    void databaseChanged(const QString &reason) override
    {
        std::lock_guard lock(m_mutex);
        m_changes.append(reason);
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
    QList<QSOSortDescriptor> logTableSortDescriptors() const override
    {
        std::lock_guard lock(m_mutex);
        return m_sortDescriptors;
    }
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) override
    {
        std::lock_guard lock(m_mutex);
        m_sortDescriptors = descriptors;
    }
    void reloadLogTable() override
    {
        std::lock_guard lock(m_mutex);
        ++m_reloads;
    }
    void setLogStatusText(const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_statusTexts.append(text);
    }
    void setUniqueCallsText(const QString &text) override
    {
        std::lock_guard lock(m_mutex);
        m_uniqueCallsTexts.append(text);
    }

    void setNotePath(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_notePath = path;
    }
    void setStation(const QString &grid, double latitude, double longitude)
    {
        std::lock_guard lock(m_mutex);
        m_stationGrid = grid;
        m_stationLatitude = latitude;
        m_stationLongitude = longitude;
    }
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
    mutable std::mutex m_mutex;
    QString m_notePath;
    QString m_stationGrid;
    double m_stationLatitude = 0;
    double m_stationLongitude = 0;
    QList<QSOSortDescriptor> m_sortDescriptors;
    QStringList m_notifications;
    QStringList m_changes;
    QStringList m_statusTexts;
    QStringList m_uniqueCallsTexts;
    int m_reloads = 0;
};
