#include "rig/serial/PortRouter.h"
#include "tests/rig/serial/RouterTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/ioctl.h>
#include <vector>

// The device's read channels against tests/rig/serial/fake_router.py: the
// ready byte on whichever channel brings it first, the WinKeyer's set-up,
// the bytes the WinKeyer sends back, and channel answers that name nothing
// or a place outside the router's folder.

namespace {

class RouterChannelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vcXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = QString::fromLatin1(pattern);
    }
    void TearDown() override
    {
        router.reset();
        fake.reset();
        QDir(folder).removeRecursively();
    }

    // The router's waits are recorded; the set-up's 50 ms wait returns once
    // the fake has logged the bytes written before it, so the bytes after
    // it arrive in a read of their own.
    void start(const QString &mode = QString())
    {
        fake = std::make_unique<FakeRouter>(folder, QStringLiteral("microKEYER"), mode);
        ASSERT_TRUE(fake->isReady());
        PortRouter::Hooks hooks;
        hooks.pause = [this](double seconds) {
            {
                std::lock_guard lock(mutex);
                pauses.push_back(seconds);
            }
            if (seconds == 0.05)
                TestWait::until([this] { return !fake->log().filter(QStringLiteral("winkey 05052dff")).isEmpty(); });
        };
        hooks.after = [this](double seconds, std::function<void()> job) {
            {
                std::lock_guard lock(mutex);
                afters.push_back(seconds);
            }
            job();
        };
        hooks.speedChanged = [this](int wpm) { speed.store(wpm); };
        hooks.cwSendingEnded = [this] { ++batchesEnded; };
        hooks.pollingDisabled = [this] { return pollingDisabled.load(); };
        hooks.echoedCharacter = [this](char c) {
            std::lock_guard lock(mutex);
            echoed += QLatin1Char(c);
        };
        router = std::make_unique<PortRouter>(folder, std::move(hooks));
        router->setAnswerTimeout(5.0);
        router->setDebug(true);
        ASSERT_TRUE(router->openRouterPorts(QStringLiteral("microKEYER"), 9600, 0, true, 0, 0));
    }
    QStringList winkeyLog() const { return fake->log().filter(QStringLiteral("winkey ")); }
    QString echoedText()
    {
        std::lock_guard lock(mutex);
        return echoed;
    }

    QString folder;
    std::unique_ptr<FakeRouter> fake;
    std::unique_ptr<PortRouter> router;
    std::mutex mutex;
    std::vector<double> pauses;
    std::vector<double> afters;
    QString echoed;
    std::atomic<int> speed{0};
    std::atomic<int> batchesEnded{0};
    std::atomic<bool> pollingDisabled{false};
};

} // namespace

TEST_F(RouterChannelsTest, TheFirstReadyByteSetsTheDeviceReadyOnceThenTheWinkeyerIsSetUp)
{
    LogCapture log;
    start(QStringLiteral("--quiet-control"));
    EXPECT_FALSE(router->microHamReady());
    ASSERT_TRUE(writeAsDevice(folder, PortRouter::PTT, QByteArray("\x81", 1)));
    ASSERT_TRUE(TestWait::until([&] { return router->microHamReady(); }));
    EXPECT_TRUE(log.contains(QStringLiteral("processSerialReadPTT waiting for ready data: length:[1 - 81]")));
    // The set-up asks for the pot, whose answer (8A) is 15 WPM.
    ASSERT_TRUE(TestWait::until([&] { return speed.load() == 15; }));
    EXPECT_EQ(winkeyLog(), (QStringList{"winkey 05052dff", "winkey 07"}));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(afters, std::vector<double>{0.1});
        EXPECT_NE(std::find(pauses.begin(), pauses.end(), 0.05), pauses.end());
    }

    // A later ready byte on the CW channel: read (the pipe empties), then a
    // WinKey byte behind it shows the delivery was handled.
    const QByteArray cwPath = QFile::encodeName(folder + QStringLiteral("/c69Read"));
    const int cw = ::open(cwPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(cw, 0);
    ASSERT_EQ(::write(cw, "\x81", 1), 1);
    EXPECT_TRUE(TestWait::until([&] {
        int waiting = -1;
        return ::ioctl(cw, FIONREAD, &waiting) == 0 && waiting == 0;
    }));
    ::close(cw);
    ASSERT_TRUE(writeAsDevice(folder, PortRouter::WinKey, QByteArray("\x8f", 1)));
    ASSERT_TRUE(TestWait::until([&] { return speed.load() == 20; }));
    EXPECT_EQ(log.count(QStringLiteral("microHamIsReady:")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("microHamIsReady: PTT device is ready in")));
    EXPECT_EQ(winkeyLog().size(), 2) << "no second set-up";
    std::lock_guard lock(mutex);
    EXPECT_EQ(afters.size(), 1u);
}

// Speed pot, echo and status bytes, a byte that is none of them, and a
// delivery longer than one read: the idle status behind 1100 echoed
// characters still ends the batch.
TEST_F(RouterChannelsTest, EveryWinkeyByteIsDecoded)
{
    start();
    ASSERT_TRUE(TestWait::until([&] { return speed.load() == 15; }));
    LogCapture log;
    pollingDisabled = true;
    const struct
    {
        const char *bytes;
        int speed;
        int batchesEnded;
        const char *echoed;
    } rows[] = {
        {"\x8f", 20, 0, ""},
        {"\xc4", 20, 0, ""},       // busy: the batch goes on
        {"\xc2", 20, 0, ""},       // another status: nothing
        {"CQ\x01", 20, 0, "CQ"},   // 01 is no character the keyer sends
        {"\xc0", 20, 1, "CQ"},     // idle while the batch runs: it ends
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(writeAsDevice(folder, PortRouter::WinKey, QByteArray(row.bytes)));
        EXPECT_TRUE(TestWait::until([&] {
            return speed.load() == row.speed && batchesEnded.load() == row.batchesEnded
                   && echoedText() == QLatin1String(row.echoed);
        })) << QByteArray(row.bytes).toHex().constData();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("byte 01 is neither a status, a speed nor a printable character")));
    pollingDisabled = false;
    ASSERT_TRUE(writeAsDevice(folder, PortRouter::WinKey, QByteArray("\xc0", 1)));
    ASSERT_TRUE(writeAsDevice(folder, PortRouter::WinKey, QByteArray("\x90", 1)));
    ASSERT_TRUE(TestWait::until([&] { return speed.load() == 21; }));
    EXPECT_EQ(batchesEnded.load(), 1) << "idle with polling on ends no batch";

    pollingDisabled = true;
    ASSERT_TRUE(writeAsDevice(folder, PortRouter::WinKey, QByteArray(1100, 'E') + QByteArray("\xc0", 1)));
    EXPECT_TRUE(TestWait::until([&] { return batchesEnded.load() == 2; }));
    EXPECT_EQ(echoedText().count(QLatin1Char('E')), 1100);
}

// An empty answer or one naming a channel outside the folder leaves the
// WinKey channel closed: nothing is opened there and nothing is written.
TEST_F(RouterChannelsTest, AWinkeyChannelTheRouterCannotNameStaysClosed)
{
    for (const char *mode : {"--no-winkey", "--foreign-winkey"}) {
        LogCapture log;
        start(QLatin1String(mode));
        EXPECT_TRUE(router->radioPortIsOpen()) << mode;
        EXPECT_FALSE(router->winkeyChannelOpen()) << mode;
        EXPECT_FALSE(router->writeWinkey(QByteArray(1, char(0x0A)))) << mode;
        EXPECT_TRUE(log.contains(QStringLiteral("the router has no channel for request 72"))
                    || log.contains(QStringLiteral("/var/tmp/c72 is outside the router's folder; refused")))
            << mode;
        ASSERT_TRUE(TestWait::until([&] { return router->microHamReady(); }));
        router->requestSpeedPot();
        EXPECT_TRUE(winkeyLog().isEmpty()) << mode;
        router.reset();
        fake.reset();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

// The router going away ends each read channel once, with its own line,
// rather than waking the read thread again and again.
TEST_F(RouterChannelsTest, AChannelThatEndsIsLoggedOnceAndLeftAlone)
{
    start();
    ASSERT_TRUE(TestWait::until([&] { return speed.load() == 15; })) << "set up and answered";
    LogCapture log;
    fake->stop();
    for (const char *line : {"processWinkeyReadChannel:done", "processRouterPTTChannel:done",
                             "processRouterCWChannel:done", "processControlReadChannel:done"})
        EXPECT_TRUE(TestWait::until([&] { return log.contains(QLatin1String(line)); })) << line;
    router->closeRouterPorts();
    for (const char *line : {"processWinkeyReadChannel:done", "processRouterPTTChannel:done",
                             "processRouterCWChannel:done", "processControlReadChannel:done"})
        EXPECT_EQ(log.count(QLatin1String(line)), 1) << line;
}
