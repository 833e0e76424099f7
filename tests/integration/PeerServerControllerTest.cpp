// The peer protocol: reports to the connected peer and the commands it sends,
// over real TCP on 127.0.0.1 with a discovery that needs no daemon.

#include "integration/PeerServerController.h"
#include "integration/Server.h"
#include "tests/integration/FakeServiceDiscovery.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Drives PeerServerController over a real loopback socket and checks the calls it makes on its
// host, the state it publishes and the text it sends back. The fixture starts the server, waits
// for browsing to begin and then connects a QTcpSocket as the peer, while a fake discovery
// supplies the publish answers. Sockets and discovery answer through the event loop, so the tests
// wait for conditions instead of fixed times. A reload of the services table serves as the sign
// that a received chunk has been handled.
struct FakePeerServerHost : PeerServerHost
{
    // The latest state from the controller, replaced as a whole at each change.
    State state;
    bool allowed = true;
    int turnedOff = 0;
    // More than a statistic: send() waits for this count to rise, so it depends on the controller
    // reloading the table for what it receives.
    int reloads = 0;
    QStringList radio;
    QString status;
    double rxMhz = 14.074;

    void peerStateChanged(const State &newState) override { state = newState; }
    void reloadServicesTable(int) override { ++reloads; }
    bool allowBonjour() const override { return allowed; }
    // Clears allowed as well, so later allowBonjour calls answer false until a test sets it again.
    void turnAllowBonjourOff() override
    {
        allowed = false;
        ++turnedOff;
    }
    QString frequencyToMode(double megahertz) const override
    {
        // The split at 10 MHz lets a test see that the mode was derived from the frequency: 7.030
        // gives CW, 14.070 gives FT8.
        return megahertz < 10.0 ? QStringLiteral("CW") : QStringLiteral("FT8");
    }
    // A radio for 1.8 to 54 MHz.
    bool canTune(double megahertz) const override { return megahertz >= 1.8 && megahertz <= 54.0; }
    double currentRxMhz() const override { return rxMhz; }
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override
    {
        // Five fixed decimals make the entry independent of how the peer wrote the number: 7.030
        // is recorded as 7.03000.
        radio.append(QStringLiteral("queue %1 %2").arg(QString::asprintf("%0.5f", megahertz), mode));
    }
    void radioBump(double megahertzOffset) override
    {
        radio.append(QStringLiteral("bump %1").arg(QString::asprintf("%0.4f", megahertzOffset)));
    }
    void setStatusText(const QString &text) override { status = text; }
};

class PeerServerControllerTest : public ::testing::Test
{
protected:
    // The server has to run before its port can be asked for. The ASSERT macros return from this
    // helper only, so after a failure here the calling test still goes on.
    void startAndConnect()
    {
        controller.restartServerTimer();
        ASSERT_TRUE(controller.running());
        ASSERT_TRUE(TestWait::until([&] { return discovery.browsing; }));
        peer.connectToHost(QHostAddress::LocalHost, controller.server()->port());
        ASSERT_TRUE(TestWait::until([&] { return controller.connected(); }));
    }
    // Sends one receive's worth and waits until the controller has read it.
    void send(const QByteArray &bytes)
    {
        // Taken before the write, so that a reload caused by these bytes cannot be missed.
        const int before = host.reloads;
        peer.write(bytes);
        ASSERT_TRUE(peer.waitForBytesWritten(TestWait::limitMs));
        ASSERT_TRUE(TestWait::until([&] { return host.reloads > before; }));
    }
    // TCP may deliver a report in several pieces, so this collects until at least size bytes are
    // there. Extra bytes are returned too, and on a timeout whatever has arrived.
    QByteArray readFromServer(int size)
    {
        QByteArray got;
        // EXPECT instead of ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(TestWait::until([&] {
            // A timeout of zero polls the socket without blocking and leaves the waiting to
            // TestWait.
            peer.waitForReadyRead(0);
            got += peer.readAll();
            return got.size() >= size;
        }));
        return got;
    }

    // The order of these members matters: the controller is built from host and discovery, so both
    // are declared before it. Destruction runs in reverse, so they also outlive it.
    FakeServiceDiscovery discovery;
    FakePeerServerHost host;
    PeerServerController controller{host, discovery};
    QTcpSocket peer;
};

TEST(PeerReportTexts, RadioAndLookupReportsAsThePeerReadsThem)
{
    struct Case
    {
        double megahertz;
        const char *band;
        const char *mode;
        const char *power;
        const char *expected;
    };
    // A frequency of zero, an empty band or an empty mode cuts the report down to its two leading
    // words, with no empty fields for the peer to read.
    const Case cases[] = {
        {14.074, "20M", "FT8", "100", "RADIO_SERVER|RADIO_REPORT|14.07400|20M|FT8|100|"},
        {7.0305, "40M", "CW", "5.5", "RADIO_SERVER|RADIO_REPORT|7.03050|40M|CW|5.5|"},
        {0.0, "20M", "FT8", "100", "RADIO_SERVER|RADIO_REPORT|"},
        {14.074, "", "FT8", "100", "RADIO_SERVER|RADIO_REPORT|"},
        {14.074, "20M", "", "100", "RADIO_SERVER|RADIO_REPORT|"},
        // A bar inside a field would split it for the peer.
        {14.074, "20M", "FT8", "1|00", "RADIO_SERVER|RADIO_REPORT|14.07400|20M|FT8|1 00|"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PeerServerController::radioReportText(c.megahertz, QString::fromUtf8(c.band),
                                                        QString::fromUtf8(c.mode), QString::fromUtf8(c.power)),
                  QString::fromUtf8(c.expected));
    }
    // Only the bar is replaced, so Jo|hn becomes Jo hn; the slash in the call and the degree signs
    // pass unchanged.
    EXPECT_EQ(PeerServerController::lookupReportText(QStringLiteral("VP8/G3ABC"), QStringLiteral("13:05"), 7.0305,
                                                     QStringLiteral("Jo|hn"), QStringLiteral("Falkland Islands"),
                                                     QStringLiteral("210°/30° 12600 km")),
              QStringLiteral("RADIO_SERVER|RADIO_LOOKUP|VP8/G3ABC|13:05|7.03050|Jo hn|Falkland Islands|210°/30° 12600 km|"));
}

TEST_F(PeerServerControllerTest, AStartNamesTheClientAndAPeerGetsTheRadioReport)
{
    LogCapture log;
    startAndConnect();
    // The peer has not sent a command yet, so the general client name still stands; the prefix of
    // its first message replaces it.
    EXPECT_EQ(host.state.clientType, QStringLiteral("Vellumar Client"));
    EXPECT_TRUE(host.state.isConnectedToService);
    EXPECT_TRUE(host.state.serverRunning);
    EXPECT_TRUE(log.contains(QStringLiteral("AppController:startServer:Attempt Bonjour Server Start")));

    controller.radioReport(14.074, QStringLiteral("20M"), QStringLiteral("FT8"), QStringLiteral("100"), true);
    const QByteArray expected("RADIO_SERVER|RADIO_REPORT|14.07400|20M|FT8|100|");
    EXPECT_EQ(readFromServer(expected.size()), expected);
    EXPECT_TRUE(log.contains(QStringLiteral("radioReport:[RADIO_SERVER|RADIO_REPORT|14.07400|20M|FT8|100|]")));
}

TEST_F(PeerServerControllerTest, WithoutAPeerNothingIsSent)
{
    LogCapture log;
    // The server runs but has no peer, so the silence below is due to the missing connection and
    // not to a stopped server.
    controller.restartServerTimer();
    ASSERT_TRUE(controller.running());
    controller.radioReport(14.074, QStringLiteral("20M"), QStringLiteral("FT8"), QStringLiteral("100"), true);
    controller.lookupReport(QStringLiteral("K1ABC"), QStringLiteral("13:05"), 14.0, QString(), QString(), QString());
    // Gives anything queued a chance to run before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains(QStringLiteral("radioReport:")));
    EXPECT_FALSE(log.contains(QStringLiteral("sendServerData")));
}

TEST_F(PeerServerControllerTest, TwoTabletMessagesInOneReceiveAreCarriedOutInOrder)
{
    startAndConnect();
    send("IPAD_SERVER|TUNE_RADIO|7.030|IPAD_SERVER|RADIO_BUMP|0.001|");
    EXPECT_EQ(host.radio, (QStringList{QStringLiteral("queue 7.03000 CW"), QStringLiteral("bump 0.0010")}));
    // The status keeps the last message only, so the bump has replaced the text of the tune.
    EXPECT_EQ(host.status, QStringLiteral("Vellumar HD has tuned by 0.0010 MHz"));
    EXPECT_EQ(host.state.clientType, QStringLiteral("Vellumar HD Connected"));
    // The bump does not count as a new frequency: this stays at the tuned 7.030 and does not
    // become 7.031.
    EXPECT_DOUBLE_EQ(controller.lastRadioFrequency(), 7.030);

    // The prefix is read anew for each message, so the client changes from Vellumar HD to Rigwatch
    // on the same connection.
    send("IPHONE_SERVER|RADIO_BUMP|-0.0005|");
    EXPECT_EQ(host.radio.last(), QStringLiteral("bump -0.0005"));
    EXPECT_EQ(host.status, QStringLiteral("Rigwatch has tuned by -0.0005 MHz"));
    EXPECT_EQ(host.state.clientType, QStringLiteral("Rigwatch Connected"));

    send("IPHONE_SERVER|QUEUE_RADIO|21.074|");
    EXPECT_EQ(host.radio.last(), QStringLiteral("queue 21.07400 FT8"));
    EXPECT_EQ(host.status, QStringLiteral("Rigwatch has tuned to 21.074 MHz"));
}

TEST_F(PeerServerControllerTest, EachMessageIsCarriedOutOnceUnderItsOwnClient)
{
    startAndConnect();
    // The second prefix has to end the first message, or both tunes would be credited to one
    // client or carried out twice.
    send("IPAD_SERVER|TUNE_RADIO|7.030|IPHONE_SERVER|TUNE_RADIO|14.070|");
    EXPECT_EQ(host.radio, (QStringList{QStringLiteral("queue 7.03000 CW"), QStringLiteral("queue 14.07000 FT8")}));
    EXPECT_EQ(host.status, QStringLiteral("Rigwatch has tuned to 14.070 MHz"));
}

TEST_F(PeerServerControllerTest, AMessageCutByAReadWaitsForItsRest)
{
    startAndConnect();
    // Without its closing bar a value is not complete. The 74| of the next chunk makes it 14.074,
    // and the IPAD_SER behind it waits in turn for VER|.
    send("IPAD_SERVER|TUNE_RADIO|14.0");
    EXPECT_TRUE(host.radio.isEmpty()) << "not a tune to 14.0";
    send("74|IPAD_SER");
    EXPECT_EQ(host.radio, QStringList{QStringLiteral("queue 14.07400 FT8")});
    send("VER|RADIO_BUMP|0.001|");
    EXPECT_EQ(host.radio.last(), QStringLiteral("bump 0.0010"));

    // An end that never finishes is dropped at its bound, and reading goes on.
    LogCapture log;
    // The head takes 23 characters, so with 1024 sevens and no closing bar the pending text is
    // 1047 long and passes the bound.
    send("IPAD_SERVER|TUNE_RADIO|" + QByteArray(PeerServerController::maxPendingChars, '7'));
    EXPECT_TRUE(log.contains(QStringLiteral("unfinished peer message longer than 1024 characters dropped")));
    send("IPAD_SERVER|TUNE_RADIO|7.030|");
    EXPECT_EQ(host.radio.last(), QStringLiteral("queue 7.03000 CW"));
    // The three are the tune to 14.074, the bump and the tune to 7.030; the dropped message left
    // no entry.
    EXPECT_EQ(host.radio.size(), 3);
}

TEST_F(PeerServerControllerTest, MalformedOrUntunableValuesChangeNothing)
{
    startAndConnect();
    LogCapture log;
    // The values fail in different ways: not a number, empty, zero, negative, outside the radio's
    // range, not finite, too large for a double, or followed by other text. The last row has an
    // unknown command, an unfinished message and a command without a client prefix.
    const char *refused[] = {
        "IPAD_SERVER|TUNE_RADIO|abc|",       "IPAD_SERVER|TUNE_RADIO||",          "IPAD_SERVER|TUNE_RADIO|0|",
        "IPAD_SERVER|TUNE_RADIO|-7.0|",      "IPAD_SERVER|QUEUE_RADIO|99999|",    "IPAD_SERVER|TUNE_RADIO|nan|",
        "IPAD_SERVER|TUNE_RADIO|1e400|",     "IPAD_SERVER|TUNE_RADIO|7,030|",     "IPAD_SERVER|TUNE_RADIO|7.030abc|",
        "IPHONE_SERVER|RADIO_BUMP|x|",       "IPHONE_SERVER|RADIO_BUMP|100|",     "IPHONE_SERVER|RADIO_BUMP|inf|",
        "IPAD_SERVER|REBOOT|1|",             "IPAD_SERVER|TUNE_RADIO",            "TUNE_RADIO|7.030|",
    };
    for (const char *message : refused) {
        send(QByteArray(message));
        EXPECT_TRUE(host.radio.isEmpty()) << message;
        EXPECT_TRUE(host.status.isEmpty()) << message;
    }
    // The twelve messages with a bad value are logged as refused; the three in the last row are
    // ignored without that word.
    EXPECT_EQ(log.count(QStringLiteral("refused")), 12);
    EXPECT_DOUBLE_EQ(controller.lastRadioFrequency(), 0.0);
}

TEST_F(PeerServerControllerTest, TextThatIsNotUtf8IsLoggedShortAndIgnored)
{
    startAndConnect();
    LogCapture log;
    // The command in front is well formed, but the byte 0xff never occurs in UTF-8, so the receive
    // is dropped whole. Its 29 characters and the 1000 bytes added give the 1029 in the log.
    QByteArray bytes("IPAD_SERVER|TUNE_RADIO|7.030|");
    bytes.append(QByteArray(1000, char(0xff)));
    peer.write(bytes);
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("AppController:Server did accept data")); }));
    EXPECT_TRUE(host.radio.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("(1029 bytes)")));
    for (const QString &line : log.lines())
        EXPECT_LT(line.size(), 600) << "only the first bytes are logged";
}

TEST_F(PeerServerControllerTest, TurningTheSwitchOffDropsThePeerStopsAndEmptiesTheTable)
{
    startAndConnect();
    // Lists a service first, so that the empty list checked below shows a removal.
    discovery.listener()->serviceFound({QStringLiteral("Laptop"), QStringLiteral("_VLMR_PROT._tcp."), QString()},
                                       false);
    controller.allowBonjourClicked(false);
    EXPECT_FALSE(controller.connected());
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(controller.server()->listening());
    EXPECT_FALSE(host.state.isConnectedToService);
    EXPECT_TRUE(host.state.services.isEmpty());
    // The controller's own state has changed by the time the click returns, but the peer's socket
    // learns of the close through its events, so this part has to be awaited.
    ASSERT_TRUE(TestWait::until([&] {
        peer.waitForReadyRead(0);
        return peer.state() == QAbstractSocket::UnconnectedState;
    }));
}

TEST_F(PeerServerControllerTest, FoundServicesAreListedOnceAndRemoved)
{
    controller.restartServerTimer();
    ASSERT_TRUE(TestWait::until([&] { return discovery.browsing; }));
    const DiscoveredService laptop{QStringLiteral("Laptop"), QStringLiteral("_VLMR_PROT._tcp."), QString()};
    discovery.listener()->serviceFound(laptop, true);
    // The second find differs only in its flag and must not add a second row.
    discovery.listener()->serviceFound(laptop, false);
    EXPECT_EQ(host.state.services, QStringList{QStringLiteral("Laptop")});
    discovery.listener()->serviceLost(laptop, false);
    EXPECT_TRUE(host.state.services.isEmpty());
}

TEST_F(PeerServerControllerTest, TheTwentyFifthPublishFailureEndsTheAttemptsForThisRun)
{
    LogCapture log;
    discovery.publishSucceeds = false;
    for (int attempt = 1; attempt <= 25; ++attempt) {
        controller.restartServerTimer();
        // The failure arrives through a timer, so it has to be counted before the next restart.
        // Publishing again raises the generation in the fake discovery, which then discards the
        // earlier answer, and that failure would never be counted.
        ASSERT_TRUE(TestWait::until([&] { return controller.startBonjourFailures() == attempt; }));
        EXPECT_FALSE(controller.running());
    }
    EXPECT_EQ(host.turnedOff, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("AppController:Bonjour Server did not start 24 ")));
    EXPECT_TRUE(log.contains(QStringLiteral("AppController:Bonjour Server did not start 25 Giving up")));
    EXPECT_FALSE(controller.server()->listening()) << "nothing listens once the attempts end";

    // The fake records a publication within the call itself, so comparing the counts right after
    // the restart is enough.
    const int publications = discovery.publications.size();
    controller.restartServerTimer();
    EXPECT_EQ(discovery.publications.size(), publications) << "the switch is off for this run";

    // Turning it on again starts counting afresh.
    host.allowed = true;
    discovery.publishSucceeds = true;
    controller.allowBonjourClicked(true);
    // No wait separates the click from these checks, so the zero comes from the click itself and
    // not from a later publish answer.
    EXPECT_EQ(controller.startBonjourFailures(), 0);
    EXPECT_TRUE(controller.running());
}

} // namespace
