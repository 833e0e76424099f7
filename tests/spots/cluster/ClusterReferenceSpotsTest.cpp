/*
 * Runs a cluster session from telnet text to stored spots and checks that references in spot
 * comments end up on the spot objects. A Python server replays recorded lines, DXClusterController
 * logs in and reads them, ClusterSpotHandOff turns them into spots with the parser, and
 * ClusterSpotIntake delivers the finished spots to StoredSpots. The prefix table takes another
 * route: the session asks its host for a reload, and ParserReloadingHost passes that on to the
 * parser. The table is loaded when the controller starts, before the connection is opened.
 */
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterIntakeHost.h"
#include "spots/cluster/ClusterSpotHandOff.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/DXClusterController.h"

#include "core/ModeAndBandTables.h"
#include "platform/DispatchQueue.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeSigReferenceHost.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// The program around the session: the parser's table is reloaded through it,
// and the login reply waits until the test runs it.
class ParserReloadingHost : public ClusterSessionHost
{
public:
    explicit ParserReloadingHost(QBClusterParser &parser) : m_parser(parser) {}
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    // Reads folder at each call, so SetUp can set it after the host has been built.
    QStringList nodeListFolders() const override { return {folder}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &, const QString &) override {}
    void updateMainWindowTitle() override {}
    // The delay is ignored, so a test waits for a job to appear and not for time to pass.
    void onMainQueueAfter(int, std::function<void()> job) override { delayed.append(std::move(job)); }
    void loadSigPrefixes() override
    {
        // Counted apart from the parser's work, so a test can tell that the session asked for a
        // reload, whatever the file held.
        ++reloads;
        m_parser.loadSigPrefixes();
    }

    QString folder;
    QList<std::function<void()>> delayed;
    int reloads = 0;

private:
    QBClusterParser &m_parser;
};

// The intake's host that keeps every finished spot by its call.
class StoredSpots : public ClusterIntakeHost
{
public:
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool) override
    {
        std::lock_guard lock(m_mutex);
        // A later spot of the same call replaces the earlier one, so the size of the hash is the
        // number of distinct calls.
        m_spots.insert(spot->combinedCallsign, spot);
    }
    // Returns a copy made under the lock, so a test can poll and look through it while more spots
    // are being stored.
    QHash<QString, std::shared_ptr<DXSpotObject>> spots() const
    {
        std::lock_guard lock(m_mutex);
        return m_spots;
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<DXSpotObject>> m_spots;
};

class ClusterReferenceSpotsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    void SetUp() override
    {
        // Back to the defaults before each test, so that a value such as the node call set by one
        // test cannot steer the next.
        for (auto *setting : {&settings.callSign, &settings.nodeCall})
            setting->reset();
        settings.reconnect.reset();
        host.folder = TestEnvironment::makeTempDir(QStringLiteral("cluster-references"));
        // One folder serves both the session's host and the reference data, so a file from write()
        // is found by either.
        references.dataFolder = host.folder;
        references.islands.insert(QStringLiteral("EU-005"), QStringLiteral("Great Britain"));
        // The summit's grid IO84jk is what the first test expects on the stored spot, so the two
        // must be changed together.
        references.summits.insert(QStringLiteral("G/LD-001"),
                                  FakeSigReferenceHost::summit(QStringLiteral("G/LD-001"), QStringLiteral("Scafell Pike"),
                                                               QStringLiteral("54.4542"), QStringLiteral("-3.2116"),
                                                               QStringLiteral("IO84jk")));
        references.parks.insert(QStringLiteral("US-1234"),
                                FakeSigReferenceHost::park(QStringLiteral("US-1234"), QStringLiteral("Saguaro"),
                                                           QStringLiteral("US-AZ"), QStringLiteral("32.25"),
                                                           QStringLiteral("-110.7"), QStringLiteral("DM42ff")));
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(host.folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    FakeSecretStore secrets;
    ClusterSettings settings;
    FakeSigReferenceHost references;
    // The declaration order matters: parser is built from references, and host keeps a reference
    // to parser. Members are destroyed in reverse, so host goes before the parser it points to.
    QBClusterParser parser{references};
    ParserReloadingHost host{parser};
    StoredSpots store;
};

// Recorded node lines with references in their comments arrive over telnet
// and are stored with their references, and summit and park positions; the
// table the session loads at its start is the data folder's.
TEST_F(ClusterReferenceSpotsTest, NodesSpotsArriveWithTheirReferences)
{
    // Each row is a program name followed by its prefixes, separated by tabs. It must be written
    // before startClusterController, which loads it. The rows end in CRLF here and in LF in the
    // reload test, so both forms are covered.
    write(QStringLiteral("sig_prefixes.dat"),
          "IOTA\tEU\r\nSOTA\tG/LD\r\nPOTA\tUS\tDE\tIT\r\nWWFF\tDLFF\r\n");
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"),
                            {QStringLiteral("--replay"),
                             TestEnvironment::sourceDir() + QStringLiteral("/tests/spots/cluster/reference_spots.txt")});
    ASSERT_TRUE(server.isRunning());
    // The port comes from the running server, so the node list can be written only now. The node
    // call set next picks this entry by its title.
    write(QStringLiteral("dxclusters.dat"), QStringLiteral("FAKE-1 127.0.0.1:%1\n").arg(server.port()).toUtf8());
    settings.nodeCall.set(QStringLiteral("FAKE-1"));
    // Held by pointer so that the test can end the session before the intake and hand-off go. As a
    // plain local declared first, it would be destroyed last.
    auto session = std::make_unique<DXClusterController>(settings, host);
    DXClusterController &controller = *session;
    ClusterSpotIntake intake(store, settings, controller, controller.workedSpotQueue());
    ClusterSpotHandOff handOff(parser, intake, controller);
    // Attached before the start, so no line can arrive while there is no handler.
    controller.setLineHandler(&handOff);
    controller.startClusterController();
    EXPECT_EQ(host.reloads, 1);
    EXPECT_TRUE(parser.sigPrefixes().sota.contains(QStringLiteral("G/LD")));

    controller.changedConnect(true);
    // A delayed job is the login reply, so its arrival shows that the node's prompt was
    // recognised.
    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    // The exchange empties the list before the jobs run, so a job that adds another does not
    // change the list being walked.
    for (const auto &job : std::exchange(host.delayed, {}))
        job();
    // Each round drains the telnet queue, then looks at the store. Five is the number of distinct
    // calls checked below.
    ASSERT_TRUE(TestWait::until([&] {
        controller.telnetBufferQueue()->drain();
        return store.spots().size() == 5;
    }));
    const auto spots = store.spots();

    const DXSpotObject &summit = *spots.value(QStringLiteral("G4ABC/P"));
    EXPECT_EQ(summit.sota, QStringLiteral("G/LD-001"));
    EXPECT_EQ(summit.locator, 14);
    // The grid is the one in the summit's reference record, set up in SetUp.
    EXPECT_EQ(summit.grid, QStringLiteral("IO84jk"));
    const DXSpotObject &park = *spots.value(QStringLiteral("N7XYZ"));
    EXPECT_EQ(park.pota, QStringLiteral("US-1234"));
    EXPECT_EQ(park.locator, 15);
    // The park's region "US-AZ" becomes the state "AZ", without the country part.
    EXPECT_EQ(park.state, QStringLiteral("AZ"));
    // One spot can carry references of two programs. The prefix file has no row for the wca
    // reference here or the dci one below, so those are recognised without one.
    const DXSpotObject &area = *spots.value(QStringLiteral("DL1XYZ/P"));
    EXPECT_EQ(area.wwff, QStringLiteral("DLFF-0123"));
    EXPECT_EQ(area.wca, QStringLiteral("DE-01234"));
    const DXSpotObject &island = *spots.value(QStringLiteral("I1XYZ"));
    EXPECT_EQ(island.iota, QStringLiteral("EU-005"));
    EXPECT_EQ(island.dci, QStringLiteral("IT-123"));
    const DXSpotObject &skimmed = *spots.value(QStringLiteral("G4XYZ"));
    EXPECT_TRUE(skimmed.sota.isEmpty() && skimmed.iota.isEmpty()) << "a skimmer's comment is no spotter's";
    controller.closeTelnetConnection();
    // The session's sampler and buffer queue call the hand-off: it goes first.
    session.reset();
}

// After a data-file update the session's reload swaps the new table in.
TEST_F(ClusterReferenceSpotsTest, ReloadThroughTheSessionTakesTheNewFile)
{
    // No server is needed: the reload goes from the controller through the host to the parser
    // without a connection.
    DXClusterController controller(settings, host);
    write(QStringLiteral("sig_prefixes.dat"), "SOTA\tG/LD\n");
    controller.loadSigPrefixes();
    EXPECT_EQ(parser.sigPrefixes().sota, QSet<QString>{QStringLiteral("G/LD")});
    write(QStringLiteral("sig_prefixes.dat"), "SOTA\tW7W/LC\n");
    controller.loadSigPrefixes();
    // Equality and not contains, because the old prefix must be gone, not merely joined by the new
    // one.
    EXPECT_EQ(parser.sigPrefixes().sota, QSet<QString>{QStringLiteral("W7W/LC")});
    EXPECT_EQ(host.reloads, 2);
}

} // namespace
