// A node's recorded lines, replayed over telnet by the fake cluster, reach
// the spot alarms and the band-opening alarms the way the program wires
// them: the intake's main-thread step hands each qualifying spot to both.

#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/BandOpeningAlarms.h"
#include "spots/cluster/BandOpeningHost.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterSpotHandOff.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/DXClusterController.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/QBClusterParser.h"
#include "spots/intake/SpotAlarmCheckHost.h"
#include "spots/intake/SpotAlarmChecks.h"
#include "spots/intake/SpotAlarmHost.h"
#include "spots/intake/SpotAlarms.h"
#include "tests/spots/cluster/FakeClusterIntakeHost.h"
#include "tests/spots/intake/FakeClusterParserHost.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Later than the recorded spots: the wanted call's alarm text gives 12-14 12:38 UTC, two minutes
// before this.
const QDateTime replayNow(QDate(2026, 12, 14), QTime(12, 40), QTimeZone::utc());

// Stands in for the program around the session: it tells the controller where the node list is and
// holds back the jobs the controller puts off.
class ReplaySessionHost : public ClusterSessionHost
{
public:
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QStringList nodeListFolders() const override { return {folder}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &, const QString &) override {}
    void updateMainWindowTitle() override {}
    // The delay is ignored and the job kept, so the test decides when it runs instead of waiting
    // for real time to pass.
    void onMainQueueAfter(int, std::function<void()> job) override { delayed.append(std::move(job)); }

    // Set in SetUp to a temporary folder, into which the test writes dxclusters.dat before
    // starting the controller.
    QString folder;
    QList<std::function<void()>> delayed;
};

// The stored spots; the store's lock is always free here.
struct ReplayStore : NullSpotStoreControl
{
    SpotsArray spots;
    std::optional<SpotsArray> tryGetQualifiedSpotsArraySnapShot() override { return spots; }
    bool withSpotsArrayLock(std::chrono::milliseconds, const std::function<void()> &work) override
    {
        work();
        return true;
    }
    // No alarm counts as a repeat here, so the single notification the test expects for the wanted
    // call does not come from duplicate filtering.
    bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &, bool) override { return false; }
};

// The delegate's side of the three: entities by prefix (JA Japan, VP8
// Falklands, the rest United States), the log open with nothing worked,
// every action recorded. The intake's hooks go to the real alarms.
class ReplayAlarmHost : public FakeClusterIntakeHost, public SpotAlarmHost, public SpotAlarmCheckHost,
                        public BandOpeningHost
{
public:
    // Each alarm object is given this host as its own interface, so what it asks for comes back
    // here. The switches, the store and the recording lists are declared before the alarm objects
    // and so are already constructed when these are built.
    explicit ReplayAlarmHost(ClusterSettings &settings)
        : m_spotAlarms(*this)
        , m_checks(*this, m_spotAlarms)
        , m_bandOpenings(settings, *this)
    {
    }

    // Any thread: the intake splits spotters on its queues.
    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override
    {
        // An empty call gives no entity and leaves the spot's fields as they were.
        if (call.isEmpty())
            return nullptr;
        // A new entity for each call, and nothing of the host is read or written, so calls from
        // several queues need no lock.
        auto entity = std::make_shared<dxcc>();
        if (call.startsWith(QLatin1String("JA"))) {
            entity->dxcc_numeric = 339;
            entity->dxccEntity = QStringLiteral("Japan");
        } else if (call.startsWith(QLatin1String("VP8"))) {
            entity->dxcc_numeric = 141;
            entity->dxccEntity = QStringLiteral("Falkland Islands");
        } else {
            entity->dxcc_numeric = 291;
            entity->dxccEntity = QStringLiteral("United States");
        }
        // The entity goes into dxcc_id and dxcc_country of the spot passed in, whichever call was
        // asked about; reporting_dxcc_id is not touched here.
        spot.dxcc_id = entity->dxcc_numeric;
        spot.dxcc_country = entity->dxccEntity;
        return entity;
    }

    // ---- The intake's hooks, as the delegate forwards them ----
    void checkSpotAlarms(const SpotPtr &spot) override { m_checks.checkSpotAlarms(spot); }
    // Runs on the same host and store as the spot alarms, so a marking made by either shows on the
    // same spot objects.
    void calculateBandOpeningAlarms(const SpotPtr &spot) override { m_bandOpenings.calculateBandOpeningAlarms(spot); }
    void addSpotToList(const SpotPtr &spot, bool display) override
    {
        // Two lists are kept: the base class's, which the test reads as host.stored, and the
        // store's, which the alarms search. Both hold pointers to the same spot, so a mark set
        // through one is seen through the other.
        FakeClusterIntakeHost::addSpotToList(spot, display);
        store.spots.append(spot);
    }

    // ---- Spot alarms ----
    ActionSettings actionSettings(ActionPopUp) const override
    {
        // The same answer for every alarm type, and for band openings through
        // bandOpeningActionSettings, so both kinds of alarm arrive as "notify:" entries.
        ActionSettings settings;
        settings.action = SpotAlarms::notification;
        return settings;
    }
    bool alarmSkipDuplicates() const override { return false; }
    // This override and the sound, speech, mail and SMS recorders after it also fulfil
    // BandOpeningHost, whose functions have the same signatures. Both kinds of alarm therefore
    // share one store and one action list.
    SpotStoreControl &spotStore() override { return store; }
    void countAlarms() override { ++alarmCounts; }
    void playSystemSound(int index) override { actions.append(QStringLiteral("sound:%1").arg(index)); }
    void queueSpeechString(const QString &text) override { actions.append(QStringLiteral("speech:") + text); }
    void sendEmailNow(bool, const QString &, const QString &, const QString &subject, const QString &body) override
    {
        actions.append(QStringLiteral("mail:%1|%2").arg(subject, body));
    }
    void sendSMS(const QString &, const QString &subject, const QString &body) override
    {
        actions.append(QStringLiteral("sms:%1|%2").arg(subject, body));
    }
    // The spot is dropped and the entry written just as showNotification writes it, so the test
    // can look for both alarms in one format.
    void showNotificationForSpot(const QString &title, const QString &text, const SpotPtr &) override
    {
        actions.append(QStringLiteral("notify:%1|%2").arg(title, text));
    }

    AlarmSwitches alarmSwitches() const override { return switches; }
    // Ten minutes before the clock, 12:30, so the wanted spot of 12:38 is later than the program's
    // start.
    QDateTime startupTime() const override { return replayNow.addSecs(-600); }
    bool dataBaseOpen() const override { return true; }
    bool dataBaseBusy() const override { return false; }
    qint64 dxccNumberForName(const QString &) override { return 0; }
    quint32 getDxccStatus(int, bool, const QString &, bool, const QString &, bool) override { return 0; }
    // Declaring this overload hides the base class's function of the same name with other
    // parameters; the using-declaration further down makes that one callable again.
    bool spotQualifiesForTable(const DXSpotObject &) override { return true; }
    QString iotaIdToName(const QString &) override { return QString(); }

    // ---- Band openings ----
    OwnEntity stationEntity() const override { return {291, QStringLiteral("United States")}; }
    QString getDXCCName(qint32 number) override
    {
        switch (number) {
        case 291: return QStringLiteral("United States");
        case 339: return QStringLiteral("Japan");
        case 141: return QStringLiteral("Falkland Islands");
        default: return QStringLiteral("Unknown DXCC");
        }
    }
    void showClusterStatus(const QString &text) override { clusterStatus.append(text); }
    ActionSettings bandOpeningActionSettings() const override { return actionSettings(ActionPopUp::alarmType); }
    void showNotification(const QString &title, const QString &text) override
    {
        actions.append(QStringLiteral("notify:%1|%2").arg(title, text));
    }

    using FakeClusterIntakeHost::spotQualifiesForTable;
    AlarmSwitches switches;
    ReplayStore store;
    QStringList actions;
    QStringList clusterStatus;
    int alarmCounts = 0;

private:
    // m_checks is built with m_spotAlarms, so the order of these two must stay.
    SpotAlarms m_spotAlarms;
    SpotAlarmChecks m_checks;
    BandOpeningAlarms m_bandOpenings;
};

class ClusterAlarmsReplayTest : public ::testing::Test
{
protected:
    // The tables belong to the whole program, not to a fixture object, so building them once for
    // the suite is enough.
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    void SetUp() override
    {
        // Settings are kept in the preferences and outlive the fixture, so leftovers are cleared
        // here, and the values set for this test are taken back in TearDown.
        for (auto *setting : {&settings.callSign, &settings.nodeCall})
            setting->reset();
        settings.reconnect.reset();
        settings.autoLookup.set(false);
        settings.autoTune.set(false);
        settings.bandOpenings.set(true);
        settings.bandOpeningsMyCountry.set(false);
        settings.bandOpeningsSameDXCC.set(false);
        // Low enough for five skimmer spots, 5 x 0.2 = 1.0, to open the band.
        settings.bandOpeningThreshold.set(QStringLiteral("1"));
        sessionHost.folder = TestEnvironment::makeTempDir(QStringLiteral("cluster-alarms"));
        // The list is used only with its switch on, so both are set. The star makes the entry a
        // prefix: VP8* is to match VP8ABC.
        host.switches.specificCall = true;
        host.switches.specificCalls = {QStringLiteral("VP8*")};
    }

    void TearDown() override
    {
        for (auto *setting : {&settings.autoLookup, &settings.autoTune, &settings.bandOpenings,
                              &settings.bandOpeningsMyCountry, &settings.bandOpeningsSameDXCC})
            setting->reset();
        settings.bandOpeningThreshold.reset();
        settings.nodeCall.reset();
    }

    ManualClock clock{replayNow};
    FakeSecretStore secrets;
    ClusterSettings settings;
    FakeClusterParserHost parserHost;
    QBClusterParser parser{parserHost};
    ReplaySessionHost sessionHost;
    // Declared after settings because its band-opening alarms are built from them.
    ReplayAlarmHost host{settings};
};

TEST_F(ClusterAlarmsReplayTest, WantedCallAndSkimmerBurstFromTheNodeRaiseTheirAlarms)
{
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"),
                            {QStringLiteral("--replay"),
                             TestEnvironment::sourceDir() + QStringLiteral("/tests/spots/cluster/alarm_spots.txt")});
    ASSERT_TRUE(server.isRunning());
    QFile nodes(sessionHost.folder + QStringLiteral("/dxclusters.dat"));
    ASSERT_TRUE(nodes.open(QIODevice::WriteOnly));
    // One node a line, call then host and port. The call must be the one put in nodeCall below,
    // and the port is whichever the fake server got.
    nodes.write(QStringLiteral("FAKE-1 127.0.0.1:%1\n").arg(server.port()).toUtf8());
    nodes.close();
    settings.nodeCall.set(QStringLiteral("FAKE-1"));

    auto session = std::make_unique<DXClusterController>(settings, sessionHost);
    DXClusterController &controller = *session;
    ClusterSpotIntake intake(host, settings, controller, controller.workedSpotQueue());
    // The way of a line: the controller hands it to the hand-off, which has the parser and the
    // intake to make a spot of it and pass it on; the intake then calls the host's hooks.
    ClusterSpotHandOff handOff(parser, intake, controller);
    // Set before connecting, so that the first replayed lines already find their handler.
    controller.setLineHandler(&handOff);
    controller.startClusterController();
    intake.start();
    controller.changedConnect(true);
    ASSERT_TRUE(TestWait::until([&] { return !sessionHost.delayed.isEmpty(); }));
    // The list is emptied before the jobs run: a job that puts off another one then appends to the
    // new list, not to the one being walked.
    for (const auto &job : std::exchange(sessionHost.delayed, {}))
        job();
    // The test thread drains the telnet buffer itself on each pass. Seven spots are the wanted
    // call and the six of the burst; the intake's count must be zero too, so that no spot is still
    // on its way.
    ASSERT_TRUE(TestWait::until([&] {
        controller.telnetBufferQueue()->drain();
        return host.stored.size() == 7 && intake.spots_queued() == 0;
    }));

    // The wanted call: its prefix entry raises the alarm, acted on once.
    const std::shared_ptr<DXSpotObject> wanted = host.stored.first();
    EXPECT_EQ(wanted->combinedCallsign, QStringLiteral("VP8ABC"));
    EXPECT_TRUE(wanted->alarm_raised);
    // The entry sits among the specific calls, but because of its star the text speaks of a
    // prefix.
    EXPECT_EQ(wanted->alarms, QStringLiteral("Prefix VP8* Spotted"));
    EXPECT_EQ(host.actions.count(QStringLiteral("notify:Prefix Alarm|VP8ABC was spotted at 12-14 12:38 UTC on 20M")), 1)
        << host.actions.join(QLatin1Char('\n')).toStdString();

    // The skimmer burst: each skimmer spot counts a fifth, so the fifth
    // reaches the threshold 1, raises the opening and marks the pair's spots.
    EXPECT_TRUE(host.actions.contains(QStringLiteral(
        "notify:Vellumar Band Opening|1.0 reports of United States from Japan in the last 30 minutes on 20M.")))
        << host.actions.join(QLatin1Char('\n')).toStdString();
    // Has to stop the test when it fails, since first() may not be called on an empty list.
    ASSERT_FALSE(host.clusterStatus.isEmpty());
    EXPECT_EQ(host.clusterStatus.first(), QStringLiteral("United States Reported by Japan once in 30 minutes on 20M."));
    int marked = 0;
    for (const std::shared_ptr<DXSpotObject> &spot : host.stored) {
        // The text is searched for, not compared whole, so another alarm's text on the same spot
        // would not upset the count.
        if (spot->reporting_dxcc_id == 339 && spot->alarms.contains(QStringLiteral("United States Open to Japan on 20M")))
            ++marked;
    }
    EXPECT_EQ(marked, 4) << "the four stored before the fifth arrived";
    // The alarm dropped the pair's reports, so the sixth spot starts again at 0.2, below the
    // threshold of 1.
    EXPECT_FALSE(host.stored.last()->alarm_raised) << "the sixth starts the pair afresh";

    controller.closeTelnetConnection();
    session.reset();
}

} // namespace
