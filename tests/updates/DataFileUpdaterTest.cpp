/*
 * Checks the update of a single file against a local server, from comparing the dates to replacing
 * the local copy. A test sets up a server file and a local file with chosen dates, calls check()
 * and reads the result and the local file. A result of 1 means the file was replaced, 0 that it
 * was current or its body did not arrive whole, and -1 that the server could not be checked or the
 * download was too small. With 0 and -1 the local file must stay as it was.
 */
#include "updates/DataFileUpdater.h"

#include "tests/updates/FakeUpdateServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Whole seconds, because Last-Modified carries no fractions; with milliseconds the date of the
// stored file could not equal this one.
const QDateTime kServerDate(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// The members are public because the TLS test, which does not use this fixture, calls its static
// helpers.
class DataFileUpdaterTest : public ::testing::Test
{
public:
    DataFileUpdaterTest()
        : local(TestEnvironment::makeTempDir(QStringLiteral("update-data")))
    {
    }

    void SetUp() override { ASSERT_TRUE(server.isRunning()); }

    QString localPath(const QString &name) const { return local + QLatin1Char('/') + name; }

    static void writeLocal(const QString &path, const QByteArray &body, const QDateTime &modified)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    static int check(const QString &url, const QString &path, qint64 leastSize = 0,
                     DataFileUpdater::Settings settings = {})
    {
        return onWorkerThread([&] { return DataFileUpdater(settings).checkForDBUpdates(url, path, {}, leastSize); });
    }

    FakeUpdateServer server;
    QString local;
};

TEST_F(DataFileUpdaterTest, FetchesAMissingFileAndGivesItTheServersDate)
{
    server.publish(QStringLiteral("bearings.dat"), "new bearings", kServerDate);
    QStringList statuses;
    LogCapture log;
    const int result = onWorkerThread([&] {
        return DataFileUpdater().checkForDBUpdates(server.url(QStringLiteral("bearings.dat")),
                                                   localPath(QStringLiteral("bearings.dat")),
                                                   [&](const QString &text) { statuses << text; });
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(contents(localPath("bearings.dat")), QByteArray("new bearings"));
    EXPECT_EQ(QFileInfo(localPath("bearings.dat")).lastModified().toUTC(), kServerDate);
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Downloading Newer bearings.dat")});
    EXPECT_TRUE(log.contains(QStringLiteral("checkForDBUpdates:Downloaded Newer bearings.dat File from Server 127.0.0.1")));
}

TEST_F(DataFileUpdaterTest, ComparesTheLocalDateWithTheServers)
{
    server.publish(QStringLiteral("zips.dat"), "server copy", kServerDate);
    writeLocal(localPath("zips.dat"), "local copy", kServerDate);
    EXPECT_EQ(check(server.url("zips.dat"), localPath("zips.dat")), 0);
    EXPECT_EQ(contents(localPath("zips.dat")), QByteArray("local copy"));

    // Equal dates count as current, while one second older is enough for a download.
    writeLocal(localPath("zips.dat"), "local copy", kServerDate.addSecs(-1));
    EXPECT_EQ(check(server.url("zips.dat"), localPath("zips.dat")), 1);
    EXPECT_EQ(contents(localPath("zips.dat")), QByteArray("server copy"));
}

TEST_F(DataFileUpdaterTest, ServerDownGivesMinusOneAndLogsIt)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    // Read before close(), after which serverPort() returns 0.
    const quint16 port = closed.serverPort();
    closed.close();
    LogCapture log;
    const QString url = QStringLiteral("http://127.0.0.1:%1/files/ReadMe.rtf").arg(port);
    EXPECT_EQ(check(url, localPath("ReadMe.rtf")), -1);
    EXPECT_TRUE(log.contains(QStringLiteral("checkForDBUpdates:Error checking remoteFileModDate of ReadMe.rtf on server 127.0.0.1")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("remoteFileModDate:Error checking file ")));
}

TEST_F(DataFileUpdaterTest, BadAnswersLeaveThePreviousFile)
{
    server.publish(QStringLiteral("cities.dat"), QByteArray(4000, 'c'), kServerDate);
    struct Case
    {
        const char *mode;
        const char *name;
        int expected;
    };
    // A failure before a usable date arrives gives -1; a good HEAD followed by a bad body gives 0.
    // The "gone" case sends a date along with its 404, so the status has to be judged and not just
    // the header.
    const Case cases[] = {
        {"nodate", "cities.dat", -1},  // no Last-Modified
        {"files", "absent.dat", -1},   // 404
        {"gone", "cities.dat", -1},    // 404 with a Last-Modified date
        {"error", "cities.dat", 0},    // HEAD fine, body of a 500 answer
        {"short", "cities.dat", 0},    // body cut off
        {"slow", "cities.dat", -1},    // stalled server
        {"stall", "cities.dat", 0},    // body stalls half-way
    };
    // Short limits, so that the two stalling cases end within seconds.
    DataFileUpdater::Settings quick;
    quick.requestMSecs = 1000;
    quick.resourceMSecs = 2000;
    for (const Case &c : cases) {
        const QString path = localPath(QString::fromLatin1(c.name));
        // Written anew for each case because several share cities.dat. Ten days older than the
        // server's file, so that only the bad answer can stop the update.
        writeLocal(path, "old", kServerDate.addDays(-10));
        EXPECT_EQ(check(server.url(QString::fromLatin1(c.name), QString::fromLatin1(c.mode)), path, 0, quick),
                  c.expected)
            << c.mode;
        EXPECT_EQ(contents(path), QByteArray("old")) << c.mode;
    }
}

TEST_F(DataFileUpdaterTest, TooSmallListKeepsTheOldOneAndLeavesNoTemporaryFile)
{
    server.publish(QStringLiteral("lotw-user-activity.csv"), QByteArray(2048, 'e'), kServerDate);
    writeLocal(localPath("lotw-user-activity.csv"), "good list", kServerDate.addDays(-3));
    // 2048 bytes are below the 500000 asked for, so the download is dropped with -1, the same
    // result as for a server that cannot be checked, and not the 0 of a broken body.
    EXPECT_EQ(check(server.url("lotw-user-activity.csv"), localPath("lotw-user-activity.csv"), 500000), -1);
    // The old date must survive as well: had the refused copy left the server's date on the file,
    // the next check would return 0.
    EXPECT_EQ(contents(localPath("lotw-user-activity.csv")), QByteArray("good list"));
    EXPECT_EQ(QDir(local).entryList(QDir::Files), QStringList{QStringLiteral("lotw-user-activity.csv")});

    // Exactly the least size passes.
    EXPECT_EQ(check(server.url("lotw-user-activity.csv"), localPath("lotw-user-activity.csv"), 2048), 1);
    EXPECT_EQ(contents(localPath("lotw-user-activity.csv")), QByteArray(2048, 'e'));
}

// The update server over TLS with a certificate from a test authority: trusted
// only when that authority is given, and a certificate it did not sign fails.
TEST(DataFileUpdaterTlsTest, TrustsOnlyCertificatesOfTheGivenAuthority)
{
    const TestCertificates tls = TestCertificates::make();
    ASSERT_TRUE(tls.ok);
    FakeUpdateServer trusted(tls.serverCertificate, tls.serverKey);
    FakeUpdateServer selfSigned(tls.selfSignedCertificate, tls.selfSignedKey);
    ASSERT_TRUE(trusted.isRunning() && selfSigned.isRunning());
    trusted.publish(QStringLiteral("zips.dat"), "zips over tls", kServerDate);
    selfSigned.publish(QStringLiteral("zips.dat"), "zips over tls", kServerDate);

    const QString local = TestEnvironment::makeTempDir(QStringLiteral("update-tls-data"));
    const QString path = local + QStringLiteral("/zips.dat");
    DataFileUpdater::Settings withTestAuthority;
    withTestAuthority.extraCaCertificates = DataFileUpdater::certificatesFromFile(tls.caFile);
    // Catches an authority file that did not load here, before it could look like a refused
    // connection further down.
    ASSERT_EQ(withTestAuthority.extraCaCertificates.size(), 1);

    DataFileUpdaterTest::writeLocal(path, "old zips", kServerDate.addDays(-1));
    LogCapture log;
    // The refusals come first, while the file still holds the old contents that they must leave
    // alone. The first check lacks the authority; the second has it, but meets a self-signed
    // certificate.
    EXPECT_EQ(DataFileUpdaterTest::check(trusted.url("zips.dat"), path), -1);
    EXPECT_EQ(DataFileUpdaterTest::check(selfSigned.url("zips.dat"), path, 0, withTestAuthority), -1);
    EXPECT_EQ(DataFileUpdaterTest::contents(path), QByteArray("old zips"));
    EXPECT_EQ(log.count(QStringLiteral("remoteFileModDate:Error checking file https://127.0.0.1:")), 2);

    // The server and file refused above now succeed, so the added authority alone makes the
    // difference.
    EXPECT_EQ(DataFileUpdaterTest::check(trusted.url("zips.dat"), path, 0, withTestAuthority), 1);
    EXPECT_EQ(DataFileUpdaterTest::contents(path), QByteArray("zips over tls"));
}

} // namespace
