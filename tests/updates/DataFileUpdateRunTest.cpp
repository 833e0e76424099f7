/*
 * Runs whole update passes against two local servers, one standing for the maker and one for the
 * outside lists, and checks which files move, what is reloaded and what the user is told. A test
 * publishes files with chosen dates, calls run(), and then reads the folders, the log and the
 * recorders. run() joins its worker thread before it returns, so the recorders need no locks. A
 * null progress makes a silent run and a RecordingProgress a visible one, and the two do not
 * reload the same things.
 */
#include "updates/DataFileUpdateRun.h"

#include "tests/updates/FakeUpdateServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

const QDateTime kServerDate(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// A file that the run asks of the maker must exist on its server: a failed check ends the maker's
// list for the rest of the run, as the removed geobase.dtx does in
// SmallOutsideListKeepsThePreviousFileWhenTheMakerFailed.
const char *const kMakerNames[] = {
    "ReadMe.rtf", "bearings.dat", "zips.dat", "cq.plist", "itu.plist", "countries.dat", "geoloc_01.dtz",
    "rejected_prefixes.dat", "sig_prefixes.dat", "cities.dat", "tci_ports.dat", "contest_id.dat", "cq_zone.dat",
    "cwmacros.dat", "dxclusters.dat", "dxcommands.dat", "dxcclist.dat", "club_log.gz", "dxccnumeric_1.dat",
    "ptswtab.dat", "hamnets.dat", "beacons_10m.dat", "beacons_12m.dat", "beacons_15m.dat", "beacons_17m.dat",
    "beacons_20m.dat", "propagation.dat", "memories.dat", "fulllist.json", "geobase.dtx", "summitslist.csv.gz",
    "CWops.dat", "parkslist.csv.gz", "skcc.dat", "AGMemberList.dat", "MASTER.SCP"};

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
    void setUpdatingFiles(bool updating) override { calls << QStringLiteral("updatingFiles:%1").arg(updating); }
    bool soundsOn() const override { return true; }
    void playDing() override { calls << "ding"; }
    // Runs the job at once instead of waiting, so the tests need no event loop, and whatever the
    // job calls on this object is recorded behind its "after" entry.
    void onMainQueueAfter(int msecs, std::function<void()> job) override
    {
        calls << QStringLiteral("after:%1").arg(msecs);
        job();
    }
};

class RecordingProgress : public UpdateProgress
{
public:
    QStringList texts;
    QStringList panel;
    void setStatusText(const QString &text) override { texts << text; }
    void showProgress() override { panel << "show"; }
    void hideProgress() override { panel << "hide"; }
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
        // The one file left out of date: 600000 bytes pass the least size, and the local copy is
        // nine days older. When the outside server has no LoTW list and the maker has not failed,
        // a run takes this copy and counts one file more.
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
        // Must come before setFileTime: data still buffered would be written at close and set the
        // modification time to now.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

    int run(const DataFileSources &sources, UpdateProgress *progress = nullptr)
    {
        return onWorkerThread([&] {
            // The program keeps its folders with a trailing separator.
            return DataFileUpdateRun(sources, data + "/", bandPlans + "/", reloads)
                .checkForUpdatedFilesThread(progress);
        });
    }

    QStringList reloadCalls() const
    {
        QStringList loads = reloads.calls;
        loads.removeIf([](const QString &call) { return call.startsWith("updatingFiles:"); });
        return loads;
    }

    DataFileSources sources() const
    {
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
    // Listening picks a free port and closing gives it up again, so connections to it are refused.
    // The port is read before close() because a closed server reports 0.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    LogCapture log;
    EXPECT_EQ(run({down, down, down, down, down}), 0);
    // ReadMe.rtf is the first file asked of the maker, and its failure ends that list with one
    // error; the four outside lists add one each. Falling back to the failed maker for those would
    // log more than 5.
    EXPECT_EQ(log.count(QStringLiteral("checkForDBUpdates:Error checking remoteFileModDate of")), 5);
    EXPECT_TRUE(log.contains(QStringLiteral("checkForDBUpdates:Error checking remoteFileModDate of ReadMe.rtf")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("checkForUpdatedFilesThread: 0 files updated, quenbry_down:YES, ")));
    EXPECT_EQ(reloads.calls, (QStringList{"updatingFiles:1", "updatingFiles:0"}));
}

TEST_F(DataFileUpdateRunTest, SilentRunRecalculatesAfterANewPrefixListWithoutReloadingIt)
{
    publishCurrentMakerFiles();
    maker.publish("dxcclist.dat", "new prefixes", kServerDate.addDays(1));
    maker.publish("parkslist.csv.gz", "new parks", kServerDate.addDays(1));
    maker.publish("bandplans.lst", "IARU.dat\n", kServerDate.addDays(1));
    maker.publish("IARU.dat", "plan", kServerDate);
    LogCapture log;
    // The prefix list, the parks, the band-plan list and its plan, and the
    // LoTW list from the maker when the outside one is missing.
    EXPECT_EQ(run(sources()), 5);
    // Only the parks and the band plans reload without a panel.
    EXPECT_EQ(reloadCalls(), (QStringList{"loadBandPlanPopup", "loadBandPlan:USA", "loadParks",
                                          "databaseChanged:checkForUpdatedFilesThread"}));
    EXPECT_TRUE(log.contains("checkForUpdatedFilesThread: recalculate status."));
    // The outside server answers 404 for its lists here and the flag still says NO, since it tells
    // of the maker's server alone.
    EXPECT_TRUE(log.hasLineStartingWith("checkForUpdatedFilesThread: 5 files updated, quenbry_down:NO, "));
}

TEST_F(DataFileUpdateRunTest, VisibleRunReloadsInOrderAndKeepsBandPlansInTheirFolder)
{
    publishCurrentMakerFiles();
    maker.publish("dxcclist.dat", "new prefixes", kServerDate.addDays(1));
    // Only IARU.dat may be fetched: the second entry would leave the folder and the third is no
    // .dat file. Both are published too, so a missing server file is not what keeps them away.
    maker.publish("bandplans.lst", "IARU.dat\n../escaped.dat\nnotes.txt\n", kServerDate.addDays(1));
    maker.publish("notes.txt", "not a plan", kServerDate);
    maker.publish("IARU.dat", "plan", kServerDate);
    maker.publish("escaped.dat", "plan", kServerDate);
    outside.publish("lotw-user-activity.csv", QByteArray(2048, 'e'), kServerDate.addDays(2));
    RecordingProgress progress;
    EXPECT_EQ(run(sources(), &progress), 4);

    // A visible run adds the DXCC and LoTW reloads that a silent one leaves out. The DXCC cache is
    // reset before the list is loaded. The delay is 4000 ms when files have changed, against 2000
    // ms when none have.
    EXPECT_EQ(reloadCalls(), (QStringList{"resetDxccCache", "loadDxccs", "loadBandPlanPopup", "loadBandPlan:USA",
                                          "loadLotw", "databaseChanged:checkForUpdatedFilesThread", "after:4000",
                                          "ding"}));
    EXPECT_TRUE(QFileInfo::exists(bandPlans + "/IARU.dat"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bandPlans).path() + "/escaped.dat"));
    EXPECT_FALSE(QFileInfo::exists(bandPlans + "/notes.txt"));
    // The 2 kB LoTW page was refused and the maker's copy taken instead.
    EXPECT_EQ(QFileInfo(data + "/lotw-user-activity.csv").size(), 600000);
    EXPECT_EQ(progress.panel, (QStringList{"show", "hide"}));
    EXPECT_EQ(progress.texts.first(), "Check for Updated Files");
    EXPECT_TRUE(progress.texts.contains("Downloading Newer dxcclist.dat"));
    EXPECT_TRUE(progress.texts.contains("Reload DXCCs"));
    EXPECT_TRUE(progress.texts.contains("Reload USA"));
    EXPECT_TRUE(progress.texts.contains("Reload ARRL LoTW"));
    EXPECT_EQ(progress.texts.mid(progress.texts.size() - 2),
              (QStringList{"Check for updated files: 4 files updated.",
                           "Check for updated files: recalculate status."}));
}

// A list below its least size never replaces the good one: the maker's copy
// is tried, and when the maker's server failed earlier in the run the previous
// file stays; a later list does not try the failed server again.
TEST_F(DataFileUpdateRunTest, SmallOutsideListKeepsThePreviousFileWhenTheMakerFailed)
{
    publishCurrentMakerFiles();
    QFile::remove(maker.folder() + "/geobase.dtx"); // the maker's list ends here
    writeLocal(data + "/lotw-user-activity.csv", "good list", kServerDate.addDays(-9));
    outside.publish("lotw-user-activity.csv", QByteArray(2048, 'e'), kServerDate.addDays(2));
    writeLocal(data + "/skcc.dat", "good skcc", kServerDate.addDays(-9));
    outside.publish("skcclist.txt", QByteArray(2048, 's'), kServerDate.addDays(2));
    LogCapture log;
    RecordingProgress progress;
    EXPECT_EQ(run(sources(), &progress), 0);
    QFile lotw(data + "/lotw-user-activity.csv");
    ASSERT_TRUE(lotw.open(QIODevice::ReadOnly));
    // The maker's LoTW copy is newer and large enough, so asking for it would have replaced this
    // file; the old contents show that the failed maker was not tried again.
    EXPECT_EQ(lotw.readAll(), QByteArray("good list"));
    QFile skcc(data + "/skcc.dat");
    ASSERT_TRUE(skcc.open(QIODevice::ReadOnly));
    EXPECT_EQ(skcc.readAll(), QByteArray("good skcc"));
    EXPECT_FALSE(log.contains("Downloaded Newer lotw-user-activity.csv"));
    EXPECT_TRUE(log.hasLineStartingWith("checkForUpdatedFilesThread: 0 files updated, quenbry_down:YES, "));
}

TEST_F(DataFileUpdateRunTest, VisibleRunWithNothingNewClosesThePanelAfterTwoSeconds)
{
    publishCurrentMakerFiles();
    // The LoTW list from the setup would count as out of date, so it gets the maker's date here.
    // The outside list is a day older, which leaves no source with anything newer.
    writeLocal(data + "/lotw-user-activity.csv", "x", kServerDate);
    outside.publish("lotw-user-activity.csv", QByteArray(2048, 'e'), kServerDate.addDays(-1));
    RecordingProgress progress;
    EXPECT_EQ(run(sources(), &progress), 0);
    EXPECT_EQ(reloadCalls(), (QStringList{"after:2000", "ding"}));
    EXPECT_EQ(progress.texts.last(), "Check for updated files: 0 files updated.");
}

TEST_F(DataFileUpdateRunTest, FailingBandPlanSkipsTheRestAndEndsTheMakersList)
{
    publishCurrentMakerFiles();
    // bandplans.lst, A.dat and B.dat make the 3 files. Missing.dat then answers 404, which skips
    // D.dat and marks the maker as failed, so geobase.dtx stays and the old LoTW list has no maker
    // to fall back on.
    maker.publish("bandplans.lst", "A.dat\nB.dat\nMissing.dat\nD.dat\n", kServerDate);
    writeLocal(bandPlans + "/bandplans.lst", "", kServerDate.addDays(-1));
    maker.publish("A.dat", "a", kServerDate);
    maker.publish("B.dat", "b", kServerDate);
    maker.publish("D.dat", "d", kServerDate);
    maker.publish("geobase.dtx", "new list", kServerDate.addDays(1));
    LogCapture log;
    EXPECT_EQ(run(sources()), 3);

    EXPECT_TRUE(QFileInfo::exists(bandPlans + "/B.dat"));
    EXPECT_FALSE(QFileInfo::exists(bandPlans + "/D.dat"));
    // The plans that arrived before the failure are still loaded, and band plans alone do not
    // bring a databaseChanged call.
    EXPECT_EQ(reloadCalls(), (QStringList{"loadBandPlanPopup", "loadBandPlan:USA"}));
    EXPECT_FALSE(log.contains("Downloaded Newer geobase.dtx"));
    EXPECT_TRUE(log.hasLineStartingWith("checkForUpdatedFilesThread: 3 files updated, quenbry_down:YES, "));
}

} // namespace
