/*
 * Helpers shared by the log jobs: posting work to the main queue, passing on status text and
 * naming the open log.
 */
#include "log/store/LogMaintenance.h"

#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"

#include <QFileInfo>

LogMaintenance::LogMaintenance(QSODataSource &dataSource, LogJobHost &host)
    : m_dataSource(dataSource)
    , m_host(host)
{
}

LogMaintenance::~LogMaintenance() = default;

// Main-queue jobs still queued when this object goes do nothing.
void LogMaintenance::onMainQueue(std::function<void()> job) const
{
    // Holds the token weakly, so a queued job does not keep it alive and finds it expired once the
    // object is destroyed.
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

void LogMaintenance::showStatusText(const QString &text) const
{
    m_dataSource.showStatusText(text);
}

QString LogMaintenance::logFileName() const
{
    const QString path = m_dataSource.dbname();
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}
