#pragma once

#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// Folders of one test: a data folder, a shipped data_files folder and a cache
// folder, all fresh and empty.
class FakeReferenceHost : public ReferenceDataHost
{
public:
    explicit FakeReferenceHost(const QString &testName);

    QString dataPath() const override { return m_data; }
    QString shippedDataFilesPath() const override { return m_shipped; }
    QString dataCachePath() const override { return m_cache; }

    void setShippedDataFilesPath(const QString &path) { m_shipped = path; }

    // Records the notices of shipped lists taken in place of damaged ones.
    void shippedListInUse(const QString &fileName, const QString &reason) override
    {
        std::lock_guard lock(m_mutex);
        m_shippedNotices.append(fileName + QStringLiteral(" | ") + reason);
    }
    QStringList shippedNotices() const
    {
        std::lock_guard lock(m_mutex);
        return m_shippedNotices;
    }

    void writeData(const QString &fileName, const QByteArray &bytes) const;
    void writeShipped(const QString &fileName, const QByteArray &bytes) const;

private:
    QString m_data;
    QString m_shipped;
    QString m_cache;
    mutable std::mutex m_mutex;
    QStringList m_shippedNotices;
};

namespace ReferenceTest {

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray gzip(const QByteArray &bytes);
// Waits for every job queued on the service's queues so far.
void drainAll(QBDXCCController &controller);
// Starts one of the service's loads and waits for it.
void loadAndWait(QBDXCCController &controller, void (QBDXCCController::*load)());
// The shipped data_files folder of the source tree.
QString sourceDataFiles();

} // namespace ReferenceTest
