/*
 * Runs a WinKeyer against a fake device on a pseudo-terminal, or a plain pipe in one test, and
 * checks both ends: the bytes the fake received and what the keyer reported to its host.
 * RecordingHost owns the descriptor and collects batch ends, pot speeds, keyed text and problems.
 * OpenKeyer joins fake, host and keyer, and its start() has to succeed before text is sent.
 * Replies are read on another thread, so the tests wait for a condition before they check results
 * that depend on one.
 */
#include "platform/DispatchQueue.h"
#include "rig/keyer/WinKeyer.h"
#include "rig/keyer/WinKeyerHost.h"
#include "tests/rig/keyer/WinKeyerTestPeers.h"
#include "tests/support/LogCapture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The controller's side as the WinKeyer sees it: a descriptor under a lock,
// a send queue, and what reached the outputs.
class RecordingHost : public WinKeyerHost
{
public:
    // The queue is drained first, because a job still waiting there may need the port; only then
    // is the descriptor closed.
    ~RecordingHost() override
    {
        m_sendQueue->drain();
        if (fd >= 0)
            ::close(fd);
    }
    bool openPort(const QString &path)
    {
        // O_NOCTTY keeps the terminal from becoming the test's controlling one, O_NONBLOCK lets a
        // read return when nothing is there, and O_CLOEXEC keeps the descriptor out of processes
        // started later. On failure fd is -1, which withKeyerPort() takes as no port.
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0;
    }
    // Runs io with the descriptor while the port lock is held. False means io was not called; true
    // means only that it ran, not that its reads or writes succeeded.
    bool withKeyerPort(const std::function<void(int)> &io) override
    {
        std::lock_guard lock(m_portMutex);
        if (fd < 0)
            return false;
        io(fd);
        return true;
    }
    // A serial queue of its own, as the controller's CW send queue: the
    // read channel's thread hands speed changes over to it.
    void runOnSendQueue(std::function<void()> job) override { m_sendQueue->async(std::move(job)); }
    void batchEnded() override { ++ended; }
    void speedFromPot(int wordsPerMinute) override { potSpeed = wordsPerMinute; }
    void showKeyed(const QString &text) override
    {
        std::lock_guard lock(m_textMutex);
        m_keyed += text;
    }
    void showProblem(const QString &text) override
    {
        std::lock_guard lock(m_textMutex);
        m_problems += text;
    }
    bool debugMode() override { return true; }

    QString keyed() const
    {
        std::lock_guard lock(m_textMutex);
        return m_keyed;
    }
    QString problems() const
    {
        std::lock_guard lock(m_textMutex);
        return m_problems;
    }

    // Negative means closed. A test may also put a descriptor here itself, and the destructor then
    // closes it.
    int fd = -1;
    std::atomic<int> ended{0};
    std::atomic<int> potSpeed{0};

private:
    // Recursive, so that code already inside withKeyerPort() can ask for the port again on the
    // same thread without blocking itself.
    std::recursive_mutex m_portMutex;
    DispatchQueuePtr m_sendQueue = DispatchQueue::createSerial(QStringLiteral("test.winkeyer.send"));
    mutable std::mutex m_textMutex;
    QString m_keyed;
    QString m_problems;
};

// A keyer through its handshake with the fake on the far side.
struct OpenKeyer
{
    explicit OpenKeyer(const QStringList &options = {}) : fake(options) {}
    bool start(int savedSpeed = 24)
    {
        // Each step needs the one before, and && stops at the first that fails. The speed is the
        // last thing the handshake sends, so once the fake has logged it, received() holds the
        // complete handshake.
        return fake.isReady() && host.openPort(fake.port()) && keyer.initWKUSB(savedSpeed)
               && fake.waitForLog(QStringLiteral("speed %1").arg(savedSpeed));
    }
    // Destroyed from the bottom up: the keyer goes first, then the host closes the port, and the
    // fake ends last, so the keyer does not see its device vanish during a normal teardown.
    FakeWinKeyer fake;
    RecordingHost host;
    WinKeyer keyer{host};
};

TEST(WinKeyerTest, HandshakeOpensTheHostLinkSetsUpThePotAndQueuesTheSavedSpeed)
{
    OpenKeyer open;
    // Installed before start(), or the handshake's log lines would be missed.
    LogCapture log;
    ASSERT_TRUE(open.start(24));
    // In this run of bytes, 00 04 55 is the echo test, 05 05 2d ff the pot setup and 1c 18 the
    // buffered speed, 0x18 being the 24 passed to start().
    EXPECT_EQ(open.fake.received(), QStringLiteral("13 13 13 00 04 55 00 02 0e 44 05 05 2d ff 1c 18"));
    EXPECT_TRUE(log.contains(QStringLiteral("initWKUSB:numBytes:echo test[1] [55]")));
    EXPECT_TRUE(log.contains(QStringLiteral("initWKUSB:numBytes:[1] Version:[23]")));
    EXPECT_TRUE(log.contains(QStringLiteral("initWKUSB:speed pot limits set:min wpm:[5] max wpm:[50]")));
    EXPECT_TRUE(open.keyer.channelRunning());

    open.keyer.closeWKUSB();
    EXPECT_TRUE(open.fake.waitForLog(QStringLiteral("close")));
    EXPECT_FALSE(open.keyer.channelRunning());
}

TEST(WinKeyerTest, AKeyerThatDoesNotAnswerTheHandshakeIsRefused)
{
    const struct
    {
        QStringList options;
        const char *logged;
    } cases[] = {
        {{QStringLiteral("--echo-reply"), QStringLiteral("54")},
         "initWKUSB:bad response:[1] bytes received after 2 seconds in response to read after ADMIN_ECHO sent"},
        {{QStringLiteral("--silent")},
         "initWKUSB:bad response:[0] bytes received after 2 seconds in response to read after ADMIN_ECHO sent"},
        {{QStringLiteral("--no-version")}, "initWKUSB:numBytes:[0] Version:[0]"},
    };
    for (const auto &c : cases) {
        FakeWinKeyer fake(c.options);
        ASSERT_TRUE(fake.isReady());
        RecordingHost host;
        ASSERT_TRUE(host.openPort(fake.port()));
        // A silent keyer is given no time at all: its answer never comes.
        WinKeyer::Timing timing;
        // The wait is cut to zero only where no answer will come. The case with the wrong echo
        // keeps the normal wait, because its byte needs time to arrive and has to be read to be
        // refused.
        timing.echoWait = c.options.contains(QStringLiteral("--silent")) ? std::chrono::milliseconds(0)
                                                                         : timing.echoWait;
        timing.versionWait = c.options.contains(QStringLiteral("--no-version")) ? std::chrono::milliseconds(0)
                                                                                : timing.versionWait;
        WinKeyer keyer(host, timing);
        LogCapture log;
        EXPECT_FALSE(keyer.initWKUSB(24)) << c.logged;
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.lines().join('\n').toStdString();
        EXPECT_FALSE(keyer.channelRunning());
        // In a good handshake 0e 44 follows the echo and version exchange, so its absence shows
        // that the keyer stopped before any setup.
        EXPECT_FALSE(fake.received().contains(QStringLiteral("0e 44"))) << "set up a keyer that failed";
    }

    // This host has no descriptor at all, so the handshake fails without a device.
    RecordingHost closed;
    WinKeyer keyer(closed);
    EXPECT_FALSE(keyer.initWKUSB(24));
}

TEST(WinKeyerTest, TextIsKeyedWithItsProsignMergedAndTheIdleStatusEndsTheBatch)
{
    OpenKeyer open;
    ASSERT_TRUE(open.start());
    ASSERT_TRUE(open.keyer.sendWKUSBCW(QStringLiteral("[SK] TU")));
    // The batch count and the busy flag are changed away from the test's thread, so the wait is
    // for both; checking one after the other had changed could fail by chance.
    ASSERT_TRUE(TestWait::until([&] { return open.host.ended == 1 && !open.keyer.busy(); }));
    EXPECT_TRUE(open.fake.received().endsWith(QStringLiteral("1b 53 4b 20 54 55")));
    // The merge byte 1b is not part of the text shown as keyed, and neither are the brackets.
    EXPECT_EQ(open.host.keyed(), QStringLiteral("SK TU"));

    ASSERT_TRUE(open.keyer.sendWKUSBCW(QStringLiteral("[SK TU]")));
    ASSERT_TRUE(TestWait::until([&] { return open.host.ended == 2 && !open.keyer.busy(); }));
    EXPECT_TRUE(open.fake.received().endsWith(QStringLiteral("5b 53 4b 20 54 55")));
    // The fake logs the merge byte as "[", so both sends look alike here. Only the bytes tell them
    // apart: 1b for the merged prosign, 5b for a literal bracket.
    EXPECT_EQ(open.fake.keyed(), QStringLiteral("[SK TU[SK TU"));
}

TEST(WinKeyerTest, TextThatCannotBeSentWritesNothingAndLeavesTheKeyerFree)
{
    OpenKeyer open;
    ASSERT_TRUE(open.start());
    const QString before = open.fake.received();
    LogCapture log;
    EXPECT_FALSE(open.keyer.sendWKUSBCW(QString(513, QLatin1Char('E'))));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("sendK1EL buffer overrun [513] chars:[EEE")));
    EXPECT_FALSE(open.keyer.sendWKUSBCW(QString()));
    EXPECT_FALSE(open.keyer.busy());

    RecordingHost closed;
    WinKeyer unopened(closed);
    EXPECT_FALSE(unopened.sendWKUSBCW(QStringLiteral("CQ")));
    // -1 is the host's descriptor while closed, and 43 51 is "CQ" in hex.
    EXPECT_TRUE(log.contains(QStringLiteral("sendK1EL PTT port:[-1] is not open, Cannot send [2] chars:[CQ] 43 51 Hex")));
    EXPECT_FALSE(unopened.busy());

    // A clear-buffer round trip proves the refused texts left nothing behind.
    open.keyer.clearBuffer();
    // Clearing sends 0a and then the speed again, 1c 18 for 24. Bytes from a refused text would
    // stand before the 0a and break the comparison.
    const QString expected = before + QStringLiteral(" 0a 1c 18");
    EXPECT_TRUE(TestWait::until([&] { return open.fake.received().size() >= expected.size(); }));
    EXPECT_EQ(open.fake.received().toStdString(), expected.toStdString());
}

TEST(WinKeyerTest, SpeedPotAndStatusBytesFromTheKeyer)
{
    OpenKeyer open;
    ASSERT_TRUE(open.start());
    // 0x8f carries 15 in its low six bits, and 5 is added: 20. The keyer also sends the new speed
    // back, which the fake logs.
    open.fake.send("8f");
    ASSERT_TRUE(TestWait::until([&] { return open.host.potSpeed == 20; }));
    EXPECT_TRUE(open.fake.waitForLog(QStringLiteral("speed 20")));
    EXPECT_EQ(open.keyer.speed(), 20);

    open.fake.send("c4");
    ASSERT_TRUE(TestWait::until([&] { return open.keyer.busy(); }));
    // C2 is a status the keyer does not act on; the pot byte behind it marks
    // the moment it has been read.
    open.fake.send("c2 8a");
    // 0x8a is 10 + 5 = 15. Bytes are read in order, so c2 has been handled by now, and the checks
    // below show that it neither cleared busy nor ended the batch.
    ASSERT_TRUE(TestWait::until([&] { return open.host.potSpeed == 15; }));
    EXPECT_TRUE(open.keyer.busy());
    EXPECT_EQ(open.host.ended, 0);
    open.fake.send("c0");
    ASSERT_TRUE(TestWait::until([&] { return !open.keyer.busy(); }));
    EXPECT_EQ(open.host.ended, 1);
}

// Every byte of a delivery counts, however many came at once: a status byte
// behind a long run of echoes still ends the batch, and a byte that means
// nothing is reported without losing the ones after it.
TEST(WinKeyerTest, EveryByteOfALongDeliveryIsDecoded)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // 1105 bytes in all: busy, 1100 echoes, two bytes without a meaning, one more echo and idle.
    QByteArray delivery("\xC4");
    delivery += QByteArray(1100, 'E');
    delivery += QByteArray("\x01\x1B", 2);
    delivery += "K\xC0";
    // The whole delivery fits in the pipe's buffer, so the write does not block although nothing
    // reads yet, and the channel finds all of it waiting when it starts.
    ASSERT_EQ(::write(pipeEnds[1], delivery.constData(), size_t(delivery.size())), delivery.size());
    RecordingHost host;
    // From here the host owns the read end and closes it. The write end stays with the test and is
    // closed after the channel has stopped, so the keyer sees no hang-up while reading.
    host.fd = pipeEnds[0];
    LogCapture log;
    {
        WinKeyer keyer(host);
        keyer.startWKUSBChannel();
        ASSERT_TRUE(TestWait::until([&] { return host.ended == 1; }));
        EXPECT_FALSE(keyer.busy());
        keyer.stopWKUSBChannel();
    }
    // The "K" came after both unexpected bytes, so its presence shows that reading went on past
    // them.
    EXPECT_EQ(host.keyed(), QString(1100, QLatin1Char('E')) + QLatin1Char('K'));
    EXPECT_TRUE(log.contains(QStringLiteral("readWKUSBThread:Received from WKUSB:unexpected byte:[1], ignored")));
    EXPECT_TRUE(log.contains(QStringLiteral("readWKUSBThread:Received from WKUSB:unexpected byte:[1b], ignored")));
    ::close(pipeEnds[1]);
}

TEST(WinKeyerTest, AKeyerThatVanishesMidBatchEndsTheBatchAndTellsWhatWasNotKeyed)
{
    OpenKeyer open({QStringLiteral("--hold")});
    ASSERT_TRUE(open.start());
    ASSERT_TRUE(open.keyer.sendWKUSBCW(QStringLiteral("CQ TEST")));
    // The text must have reached the fake before the kill, or the loss would not fall in the
    // middle of a batch.
    ASSERT_TRUE(open.fake.waitForLog(QStringLiteral("text CQ TEST")));
    LogCapture log;
    open.fake.kill();
    // No idle status can arrive any more, so the keyer has to end the batch itself when it notices
    // the lost connection.
    ASSERT_TRUE(TestWait::until([&] { return open.host.ended == 1; }));
    EXPECT_FALSE(open.keyer.busy());
    EXPECT_TRUE(open.host.problems().contains(QStringLiteral("WinKeyer connection lost: keying stopped. Not keyed: CQ TEST")))
        << open.host.problems().toStdString();
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("processWKUSBChannel")));
    open.keyer.closeWKUSB();
}

} // namespace
