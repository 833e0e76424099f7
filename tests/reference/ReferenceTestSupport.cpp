/*
 * Gives the reference tests a throwaway set of folders and the helpers that fill them and wait for
 * loads. The host builds its three folders under one temporary root, and its write methods pass
 * the full path to the shared file writer. Loads run on the controller's queues, so a test writes
 * its files first, starts the load, then drains the queues before it looks at results.
 */
#include "tests/reference/ReferenceTestSupport.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

FakeReferenceHost::FakeReferenceHost(const QString &testName)
{
    const QString root = TestEnvironment::makeTempDir(testName);
    m_data = root + QStringLiteral("/data_files/");
    m_shipped = root + QStringLiteral("/shipped");
    m_cache = root + QStringLiteral("/Cached Data/");
    // The folders must exist before any write, since opening a QFile for writing creates the file
    // but not its folder.
    for (const QString &folder : {m_data, m_shipped, m_cache})
        QDir().mkpath(folder);
}

void FakeReferenceHost::writeData(const QString &fileName, const QByteArray &bytes) const
{
    ReferenceTest::writeFile(QDir(m_data).filePath(fileName), bytes);
}

void FakeReferenceHost::writeShipped(const QString &fileName, const QByteArray &bytes) const
{
    ReferenceTest::writeFile(QDir(m_shipped).filePath(fileName), bytes);
}

namespace ReferenceTest {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test is marked failed but carries
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray gzip(const QByteArray &bytes)
{
    z_stream stream{};
    // 16 added to the window bits: write a gzip header.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH has room for everything.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(bytes.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written.
    output.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return output;
}

void drainAll(QBDXCCController &controller)
{
    for (int i = 0; i < QBDXCCController::loaderQueueCount; ++i)
        ASSERT_TRUE(controller.queue(QBDXCCController::LoaderQueue(i))->drain(TestWait::limit));
}

void loadAndWait(QBDXCCController &controller, void (QBDXCCController::*load)())
{
    (controller.*load)();
    drainAll(controller);
}

QString sourceDataFiles()
{
    return TestEnvironment::sourceDir() + QStringLiteral("/data_files");
}

} // namespace ReferenceTest
