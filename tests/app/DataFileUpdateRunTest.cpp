/*
 * Runs the data file update against two local servers, one for the maker's files and one for the
 * lists from outside. The fixture can publish files that match the local copies in date, so a test
 * makes a few of them newer and checks how many were fetched. A run without a status callback is
 * silent, and one with a callback is visible; the recorded reloads show how the two differ. The
 * run works on a worker thread, and run() returns once its result is there, so the tests can read
 * the recorded calls straight away.
 */
#include "app/DataFileUpdateRun.h"

#include "tests/app/FakeUpdateServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// The common date of server files and local copies. Tests add days to make a file newer.
const QDateTime kServerDate(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// The files that publishCurrentMakerFiles() treats alike. The LoTW list and bandplans.lst are not
// among them because they need another content, date or folder.
const char *const kMakerNames[] = {
    "ReadMe.rtf", "bearings.dat", "zips.dat", "cq.plist", "itu.plist", "countries.dat", "geoloc_01.dtz",
    "rejected_prefixes.dat", "sig_prefixes.dat", "cities.dat", "tci_ports.dat", "contest_id.dat", "cq_zone.dat",
    "cwmacros.dat", "dxclusters.dat", "dxcommands.dat", "dxcclist.dat", "club_log.gz", "dxccnumeric_1.dat",
    "ptswtab.dat", "hamnets.dat", "beacons_10m.dat", "beacons_12m.dat", "beacons_15m.dat", "beacons_17m.dat",
    "beacons_20m.dat", "propagation.dat", "memories.dat", "fulllist.json", "geobase.dtx", "summitslist.csv.gz",
    "CWops.dat", "parkslist.csv.gz", "skcc.dat", "AGMemberList.dat", "MASTER.SCP"};

// Notes the reloads in one list, with the argument after a colon, so that tests check their order
// as well as their number.
class RecordingReloads : public DataFileReloads
{
public:
    QStringList calls;
    void databaseChanged(const QString &sender) override { calls << "databaseChanged:" + sender; }
    void resetDxccCache() override { calls << "resetDxccCache"; }
    void loadDxccs() override { calls << "loadDxccs"; }
    void loadLotw() override { calls << "loadLotw"; }
    void loadParks() override { calls << "loadParks"; }
    void loadBandPlanPopup() override { calls << "loadBandPlanPopup"; }
    void loadBandPlan(const QString &name) override { calls << "loadBandPlan:" + name; }
};

class DataFileUpdateRunTest : public ::testing::Test
{
protected:
    DataFileUpdateRunTest()
        : data(TestEnvironment::makeTempDir(QStringLiteral("run-data")))
        , bandPlans(TestEnvironment::makeTempDir(QStringLiteral("run-bandplans")))
    {
    }

    void SetUp() override { ASSERT_TRUE(maker.isRunning() && outside.isRunning()); }

    // Local copies as new as the maker's, so only what a test changes moves.
    void publishCurrentMakerFiles()
    {
        for (const char *name : kMakerNames) {
            maker.publish(QString::fromLatin1(name), "x", kServerDate);
            writeLocal(data + "/" + name, "x", kServerDate);
        }
        // The exception to the matching dates: the local LoTW list is nine days older, so a run
        // after this helper has that file to update even if the test changes nothing.
        maker.publish("lotw-user-activity.csv", QByteArray(600000, 'm'), kServerDate);
        writeLocal(data + "/lotw-user-activity.csv", "old list", kServerDate.addDays(-9));
        maker.publish("bandplans.lst", "", kServerDate);
        writeLocal(bandPlans + "/bandplans.lst", "", kServerDate);
    }

    static void writeLocal(const QString &path, const QByteArray &body, const QDateTime &modified)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(body);
        // The bytes must be on disk before the date is set, since a later write would set the
        // modification time to now.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

    int run(const DataFileSources &sources, const DataFileUpdater::StatusCallback &status = {})
    {
        return onWorkerThread([&] {
            return DataFileUpdateRun(sources, data, bandPlans, reloads).checkForUpdatedFilesThread(status);
        });
    }

    DataFileSources sources() const
    {
        // The outside base is handed over without its last character, while the maker's base stays
        // whole.
        const QString outsideRoot = outside.base().chopped(1);
        return {maker.base(), outsideRoot, outsideRoot, outsideRoot, outsideRoot};
    }

    FakeUpdateServer maker;
    FakeUpdateServer outside;
    RecordingReloads reloads;
    QString data;
    QString bandPlans;
};

TEST_F(DataFileUpdateRunTest, ServerDownTriesTheOutsideListsWithoutFallback)
{
    // Listening and closing again yields a port where nobody answers, so connections are refused
    // at once.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    LogCapture log;
    EXPECT_EQ(run({down, down, down, down, down}), 0);
    // Five failures are far fewer than the names in kMakerNames, so the run does not go through
    // the maker's files one by one when the server is down.
    EXPECT_EQ(log.count(QStringLiteral("checkForDBUpdates:Error checking remoteFileModDate of")), 5);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("checkForUpdatedFilesThread: 0 files updated, quenbry_down:YES, ")));
}

TEST_F(DataFileUpdateRunTest, SilentRunRecalculatesAfterANewPrefixListWithoutReloadingIt)
{
    publishCurrentMakerFiles();
    maker.publish("dxcclist.dat", "new prefixes", kServerDate.addDays(1));
    LogCapture log;
    EXPECT_EQ(run(sources()), 2); // the prefix list, and the LoTW list from the maker when the outside one is missing
    // A silent run reports the changed database but leaves out the reloads, although the prefix
    // list is new.
    EXPECT_EQ(reloads.calls, QStringList{"databaseChanged:checkForUpdatedFilesThread"});
    EXPECT_TRUE(log.contains("checkForUpdatedFilesThread: recalculate status."));
    EXPECT_TRUE(log.hasLineStartingWith("checkForUpdatedFilesThread: 2 files updated, quenbry_down:NO, "));
}

TEST_F(DataFileUpdateRunTest, VisibleRunReloadsInOrderAndKeepsBandPlansInTheirFolder)
{
    publishCurrentMakerFiles();
    maker.publish("dxcclist.dat", "new prefixes", kServerDate.addDays(1));
    // The second name climbs out of the band plan folder. Its file is published too, so its
    // absence later on is not due to a failed download.
    maker.publish("bandplans.lst", "IARU.plan\n../escaped.plan\n", kServerDate.addDays(1));
    maker.publish("IARU.plan", "plan", kServerDate);
    maker.publish("escaped.plan", "plan", kServerDate);
    // Newer than the maker's list but just 2048 bytes long. The size check below expects the
    // maker's 600000 bytes on disk all the same.
    outside.publish("lotw-user-activity.csv", QByteArray(2048, 'e'), kServerDate.addDays(2));
    QStringList statuses;
    EXPECT_EQ(run(sources(), [&](const QString &text) { statuses << text; }), 4);

    // The order matters: the DXCC cache is emptied before the new list is loaded, and the database
    // change comes last, so the recalculation works with the reloaded data.
    EXPECT_EQ(reloads.calls, (QStringList{"resetDxccCache", "loadDxccs", "loadBandPlanPopup", "loadBandPlan:USA",
                                          "loadLotw", "databaseChanged:checkForUpdatedFilesThread"}));
    EXPECT_TRUE(QFileInfo::exists(bandPlans + "/IARU.plan"));
    // "../escaped.plan" would land in the parent of the band plan folder, so that is where the
    // test looks.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bandPlans).path() + "/escaped.plan"));
    EXPECT_EQ(QFileInfo(data + "/lotw-user-activity.csv").size(), 600000);
    EXPECT_TRUE(statuses.contains("Reload DXCCs"));
    EXPECT_TRUE(statuses.contains("Reload ARRL LoTW"));
    EXPECT_EQ(statuses.last(), "Check for updated files: recalculate status.");
}

} // namespace
