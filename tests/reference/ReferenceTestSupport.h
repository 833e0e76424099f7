#pragma once

#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"

#include <QByteArray>
#include <QString>

#include <memory>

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

    void writeData(const QString &fileName, const QByteArray &bytes) const;
    void writeShipped(const QString &fileName, const QByteArray &bytes) const;

private:
    QString m_data;
    QString m_shipped;
    QString m_cache;
};

namespace ReferenceTest {

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray gzip(const QByteArray &bytes);
// Waits for every job queued on the service's queues so far.
void drainAll(QBDXCCController &controller);
// The shipped data_files folder of the source tree.
QString sourceDataFiles();

} // namespace ReferenceTest
