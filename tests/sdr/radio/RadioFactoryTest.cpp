/*
 * Runs a real factory on a port of its own and checks which radios it lists, which changes it
 * posts and what it logs. Announcements reach it either as datagrams sent to boundPort() or,
 * without the socket, through handleDatagram(), which announce() calls. Changes come back later on
 * the main queue and gather in posted, while the table can be read at once; a test that counts
 * posts therefore calls settle() or waits first. Where time matters, a ManualClock stands in, so
 * ageing and the rate bound move only when a test advances it.
 */
#include "sdr/radio/RadioFactory.h"

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "tests/sdr/radio/DiscoveryTestPackets.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QTimeZone>
#include <QUdpSocket>
#include <gtest/gtest.h>

using DiscoveryTestPackets::legacyAnnouncement;
using DiscoveryTestPackets::vitaAnnouncement;

namespace {

// The nickname is empty, so the name comes from the serial's last two groups, C-D.
// gui_client_hosts is present because an announcement without it posts every time, which would
// hide whether a repeat counts as a change.
const QByteArray radioA = "serial=A-B-C-D nickname= version=3.3.28.0 ip=127.0.0.1 port=4992 status=Available "
                          "gui_client_hosts=h gui_client_ips=1.2.3.4 gui_client_stations=s";

} // namespace

// A factory on a free port of its own, and the notifications it posts.
class RadioFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The override must be in place before create() binds its socket; 0 lets the system pick a
        // free port, which boundPort() then tells.
        RadioFactory::setDiscoveryPortForTests(0);
        factory = RadioFactory::create(SdrNotificationCenter::defaultCenter());
        ASSERT_TRUE(factory);
        factory->setPostDelay(postDelay);
        observer = SdrNotificationCenter::defaultCenter().addObserver(
            RadioFactory::availableRadioListChanged, [this](const SdrNotification &n) { posted.push_back(n); });
    }
    // The factory posts its changes a moment late (here a short moment). A
    // job queued now with the same delay runs after every one of them, so
    // none reaches the next test's observer.
    void TearDown() override
    {
        // Destroyed first, so that no further change can be posted behind the job queued below.
        factory.reset();
        bool settled = false;
        DispatchQueue::main()->after(postDelay, [&settled] { settled = true; });
        EXPECT_TRUE(TestWait::until([&settled] { return settled; }));
        // The callback writes to this fixture's posted, so it goes only after the queue has
        // settled and before the fixture does.
        SdrNotificationCenter::defaultCenter().removeObserver(observer);
        RadioFactory::setDiscoveryPortForTests(std::nullopt);
    }

    void announce(const QByteArray &payload) { factory->handleDatagram(vitaAnnouncement(payload), QHostAddress::LocalHost); }
    QStringList serials() const
    {
        QStringList list;
        for (const auto &record : factory->availableRadioInstances())
            list << record->serialNum.value_or(QString());
        list.sort();
        return list;
    }
    // Announces a radio of its own and waits for its notification: every
    // notification queued before it has arrived by then.
    void settle()
    {
        // The counter makes each serial new, since a known radio announced again unchanged would
        // post nothing to wait for. The radio stays in the factory's table, so later checks of
        // serials() count it: the first call leaves S-E-T-1.
        const QString serial = QStringLiteral("S-E-T-%1").arg(++settles);
        announce("serial=" + serial.toLatin1() + " status=x gui_client_hosts= gui_client_ips= gui_client_stations=");
        ASSERT_TRUE(TestWait::until([&] {
            return !posted.empty() && posted.back().objectAs<RadioInstance>()
                && posted.back().objectAs<RadioInstance>()->serialNum == serial;
        }));
        posted.pop_back();
    }

    // Shared by the factory and the job in TearDown(); that job comes last only if its delay is no
    // shorter than the factory's.
    static constexpr std::chrono::milliseconds postDelay{1};
    std::unique_ptr<RadioFactory> factory;
    std::vector<SdrNotification> posted;
    SdrNotificationCenter::Token observer = 0;
    int settles = 0;
};

TEST_F(RadioFactoryTest, AnnouncementsOverTheNetworkAddTheRadioAndPostItsRecord)
{
    QUdpSocket sender;
    sender.writeDatagram(vitaAnnouncement(radioA), QHostAddress::LocalHost, factory->boundPort());
    ASSERT_TRUE(TestWait::until([&] { return posted.size() == 1; }));
    const auto record = posted.front().objectAs<RadioInstance>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("C-D"));
    EXPECT_EQ(serials(), QStringList{QStringLiteral("A-B-C-D")});
    EXPECT_EQ(factory->availableRadioInstances().front(), record);

    sender.writeDatagram(legacyAnnouncement("FLEX-6500", "L-E-G-1", ""), QHostAddress::LocalHost, factory->boundPort());
    ASSERT_TRUE(TestWait::until([&] { return posted.size() == 2; }));
    const auto legacy = posted.back().objectAs<RadioInstance>();
    EXPECT_EQ(legacy->name, QStringLiteral("G-1"));
    EXPECT_EQ(legacy->port, 4992);
    EXPECT_EQ(legacy->ipAddress, QStringLiteral("127.0.0.1")) << "the sender's address, as plain IPv4";
}

TEST_F(RadioFactoryTest, OnlyAChangedSituationReplacesTheRecord)
{
    LogCapture log;
    announce(radioA);
    settle();
    ASSERT_EQ(posted.size(), 1u);
    const auto first = posted.front().objectAs<RadioInstance>();
    EXPECT_TRUE(log.contains(QStringLiteral("RadioFactory:radioFound:Radio added:[C-D] key(s/n):[A-B-C-D]")));

    announce(radioA);
    settle();
    EXPECT_EQ(posted.size(), 1u) << "the same announcement refreshes only";

    // Each text is appended to radioA, so a repeated key's later value counts: status=In_Use after
    // status=Available, or stations s,t after s, which makes the two clients seen in the log
    // below.
    for (const QByteArray &change : {QByteArray(" available_slices=1"), QByteArray(" status=In_Use"),
                                     QByteArray(" gui_client_stations=s,t")}) {
        announce(radioA + change);
        settle();
        ASSERT_EQ(posted.size(), 2u) << change.constData();
        EXPECT_NE(posted.back().objectAs<RadioInstance>(), first);
        // Going back to radioA is a change as well and posts again, so posted holds three entries
        // until resize() cuts it to the first. Without this step the next change would be compared
        // with the previous one instead of with radioA.
        announce(radioA);
        settle();
        posted.resize(1);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("RadioFactory:radioUpdated:Radio:name:[C-D] guiClients:[2]")));

    const QByteArray withoutHosts = "serial=N-O-H-O status=Available";
    announce(withoutHosts);
    announce(withoutHosts);
    settle();
    EXPECT_EQ(posted.size(), 3u) << "without gui_client_hosts every announcement posts";
}

TEST_F(RadioFactoryTest, RecordsWithoutSerialAreDropped)
{
    LogCapture log;
    // Neither payload holds a serial, the second not even a key with a value; the only radio
    // listed afterwards is the one settle() adds itself.
    announce("nickname=Nameless status=Available");
    announce("abc");
    settle();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(serials(), QStringList{QStringLiteral("S-E-T-1")});
    EXPECT_TRUE(log.contains(QStringLiteral("RadioFactory:radioFound:Radio:name:[Nameless] is missing serial number!")));
}

TEST_F(RadioFactoryTest, SilentRadiosGoAfterThirtySeconds)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(2, 0), QTimeZone::utc()));
    announce(radioA);
    settle();
    posted.clear();
    clock.advanceSeconds(5);
    // Heard 5 s after the others, so at the second check below it has been silent for 5 s less:
    // 25.5 s against 30.5 s.
    announce("serial=W-X-Y-Z status=Available");

    clock.advanceSeconds(25.0);
    factory->radioTimeoutCheck();
    EXPECT_EQ(serials().size(), 3) << "30.0 s of silence is kept";

    LogCapture log;
    clock.advanceSeconds(0.5);
    factory->radioTimeoutCheck();
    EXPECT_EQ(serials(), QStringList{QStringLiteral("W-X-Y-Z")});
    EXPECT_TRUE(log.contains(QStringLiteral("Timeout: C-D last seen 30.50 seconds ago, removed from discoveredRadios")));
    // Both A-B-C-D and S-E-T-1 time out. The first entry is the addition of W-X-Y-Z, announced
    // after posted was cleared, so the last is a time-out's.
    ASSERT_TRUE(TestWait::until([&] { return posted.size() == 2; }));
    EXPECT_FALSE(posted.back().hasObject()) << "a time-out posts without object";
}

TEST_F(RadioFactoryTest, CloseEmptiesTheTableWithoutAPost)
{
    announce(radioA);
    settle();
    posted.clear();
    factory->close();
    EXPECT_TRUE(factory->availableRadioInstances().isEmpty());
    EXPECT_EQ(factory->boundPort(), 0);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_TRUE(posted.empty());
}

TEST_F(RadioFactoryTest, ThePortInUseByAnotherListenerIsShared)
{
    RadioFactory::setDiscoveryPortForTests(factory->boundPort());
    EXPECT_TRUE(RadioFactory::create(SdrNotificationCenter::defaultCenter()));
}

TEST_F(RadioFactoryTest, TheFakeRadioIsFoundOnItsAnnouncedAddressAndPort)
{
    PythonTestServer radio(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                           {QStringLiteral("--announce-port"), QString::number(factory->boundPort()),
                            QStringLiteral("--nickname"), QStringLiteral("Bench")});
    ASSERT_TRUE(radio.isRunning());
    ASSERT_TRUE(TestWait::until([&] { return !factory->availableRadioInstances().isEmpty(); }));
    const auto record = factory->availableRadioInstances().front();
    EXPECT_EQ(record->name, QStringLiteral("Bench"));
    EXPECT_EQ(record->ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(record->port, radio.port());
    EXPECT_TRUE(record->supportsMultiFlex);
}

// Only this computer and its subnets are heard, over IPv4 and IPv6 alike;
// a stream of foreign announcements is logged once.
TEST_F(RadioFactoryTest, AnnouncementsFromOutsideTheLocalSubnetsAreDroppedAndLoggedOnce)
{
    factory->setSenderFilter(LocalSenderFilter({{QHostAddress(QStringLiteral("192.168.1.10")), 24},
                                                {QHostAddress(QStringLiteral("fd00::10")), 64}}));
    LogCapture log;
    const QByteArray announcement = vitaAnnouncement(radioA);
    for (const char *foreign : {"8.8.8.8", "192.168.2.7", "2001:db8::1", "::ffff:10.0.0.1"})
        factory->handleDatagram(announcement, QHostAddress(QString::fromLatin1(foreign)));
    EXPECT_TRUE(factory->availableRadioInstances().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("not this computer or its subnet")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("RadioFactory:dropped announcements from 8.8.8.8")));

    for (const char *local : {"192.168.1.77", "fd00::77", "::ffff:127.0.0.1", "::1"})
        factory->handleDatagram(vitaAnnouncement("serial=L-" + QByteArray(local) + " status=Available"),
                                QHostAddress(QString::fromLatin1(local)));
    EXPECT_EQ(serials().size(), 4);
}

// New radios past the table's bound are dropped (logged once); those known
// are still refreshed, and a time-out makes room again.
TEST_F(RadioFactoryTest, TheTableHoldsAtMostItsBoundOfRadios)
{
    LogCapture log;
    // The log below shows the bound as 32, so R-0 to R-39 are announced, R-0 to R-31 are kept and
    // R-32 is the first refused.
    for (int i = 0; i < RadioFactory::maximumRadios + 8; ++i)
        announce("serial=R-" + QByteArray::number(i) + " status=Available");
    EXPECT_EQ(serials().size(), RadioFactory::maximumRadios);
    EXPECT_EQ(log.count(QStringLiteral("further new ones dropped")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("RadioFactory:radioFound:32 radios known, [R-32] and further new ones dropped")));
    EXPECT_TRUE(serials().contains(QStringLiteral("R-0")));
}

// A flood is read at the bound's pace: the rest of the second's datagrams
// wait unread (the flood logged once) and are read in the next second.
TEST_F(RadioFactoryTest, AFloodIsReadAtMostTheBoundASecondAndLoggedOnce)
{
    // The clock stands still, so every datagram sent falls into the same second.
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(2, 0), QTimeZone::utc()));
    LogCapture log;
    // Payloads without a serial leave one such line each when handled, so counting the lines
    // counts the datagrams read.
    const QString handled = QStringLiteral("is missing serial number!");
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
    const int sent = RadioFactory::announcementsPerSecond + 20;
    for (int i = 0; i < sent; ++i)
        ASSERT_GT(sender.writeDatagram(vitaAnnouncement("nickname=N status=x"), QHostAddress::LocalHost,
                                       factory->boundPort()), 0);
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("announcements a second, the rest are dropped")); }));
    // The remaining 20 are still in the socket, to be read once the clock moves on by a second.
    EXPECT_EQ(log.count(handled), RadioFactory::announcementsPerSecond);
    clock.advanceSeconds(1.0);
    ASSERT_TRUE(TestWait::until([&] { return log.count(handled) == sent; }));
    EXPECT_EQ(log.count(QStringLiteral("the rest are dropped")), 1);
}
