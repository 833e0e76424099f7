/*
 * Runs PortRouter against a fake router process over FIFOs in a private temporary folder, and
 * checks what each side receives. The fixture makes a new folder and a new router for each test; a
 * test that needs a peer starts a FakeRouter in that folder before it scans or opens. Speed
 * changes and broken pipes come back through hooks into atomic counters. What the fake received is
 * read from its log, which may lag behind a call, so those checks poll with a time limit.
 */
#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigPreferences.h"
#include "rig/serial/PortRouter.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "tests/rig/serial/RouterTestPeers.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// A title that the model table does not know gives -1, so a misspelt one reaches the router as an
// invalid type.
int routerTypeOf(const char *title) { return RadioModelTable::typeOfTitle(QLatin1String(title)).value_or(-1); }

class Router : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the six X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vrXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = QString::fromLatin1(pattern);
        PortRouter::Hooks hooks;
        // Pauses requested through the hook return at once, which keeps the tests quick.
        hooks.pause = [](double) {};
        hooks.speedChanged = [this](int wpm) { speed.store(wpm); };
        hooks.pipeBroken = [this] { ++brokenPipes; };
        router = std::make_unique<PortRouter>(folder, std::move(hooks));
        router->setAnswerTimeout(5.0);
        router->setDebug(true);
    }
    void TearDown() override
    {
        // The router goes first: its hooks write to the counters declared below it, which would
        // otherwise be destroyed before it, and its FIFOs live in the folder removed next.
        router.reset();
        QDir(folder).removeRecursively();
    }

    QString folder;
    std::unique_ptr<PortRouter> router;
    std::atomic<int> speed{0};
    std::atomic<int> brokenPipes{0};
};

} // namespace

TEST_F(Router, TheRouterTypeIsOfferedOnlyWhileItsFifosExistAndListsItsDevices)
{
    EXPECT_FALSE(router->routerFifosExist());
    EXPECT_TRUE(router->scanRouterPorts().isEmpty());
    FakeRouter fake(folder, QStringLiteral("microKEYER,digiKEYER"));
    ASSERT_TRUE(fake.isReady());
    EXPECT_TRUE(router->routerFifosExist());
    EXPECT_EQ(router->scanRouterPorts(), (QStringList{"microKEYER", "digiKEYER"}));
    // One release for each of the two devices listed: a scan may not keep a device it only asked
    // about.
    EXPECT_TRUE(TestWait::until([&] { return fake.log().count(QStringLiteral("release")) == 2; }));
}

TEST_F(Router, OpeningConfiguresTheDeviceWaitsForReadyAndClosingReleasesIt)
{
    FakeRouter fake(folder, QStringLiteral("microKEYER"));
    ASSERT_TRUE(fake.isReady());
    ASSERT_TRUE(router->openRouterPorts(QStringLiteral("microKEYER"), 9600, 0, true, routerTypeOf("Icom IC-7300"), 0x94));
    EXPECT_TRUE(router->radioPortIsOpen());
    // Opening returns before the device has reported ready, so readiness is waited for separately.
    ASSERT_TRUE(TestWait::until([&] { return router->microHamReady(); }));
    EXPECT_TRUE(TestWait::until([&] { return speed.load() == 15; })) << "speed pot byte 8A";
    const QStringList log = fake.log();
    EXPECT_TRUE(log.contains(QStringLiteral("config 0180046074941081")));
    // The list comparison also fixes the order in which the five channels are requested.
    EXPECT_EQ(log.filter(QStringLiteral("channel ")),
              (QStringList{"channel 68", "channel 69", "channel 72", "channel 67", "channel 66"}));
    EXPECT_TRUE(TestWait::until([&] { return !fake.log().filter(QStringLiteral("winkey 05052dff")).isEmpty(); }));
    router->closeRouterPorts();
    EXPECT_FALSE(router->radioPortIsOpen());
    // After closing, the descriptor must read as -1, so that a reader cannot go on using a number
    // the system may hand out again.
    EXPECT_EQ(router->radioReadDescriptor(), -1);
    EXPECT_TRUE(TestWait::until([&] { return fake.log().contains(QStringLiteral("release")); }));
}

TEST_F(Router, TheTs2000IsIdentifiedThroughTheRadioChannel)
{
    FakeRouter fake(folder, QStringLiteral("CWKeyer"));
    ASSERT_TRUE(fake.isReady());
    NamedLock lock(QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy"));
    NullRadioConnectionChecks connections;
    // The link gets the router as its last argument; the Router port type below makes it open the
    // device by name there instead of a serial port.
    SerialRadioLink link(lock, connections, std::make_shared<FastTiming>(), router.get());
    RadioLink::PortSettings settings;
    settings.portType = RigPreferences::Router;
    settings.portName = QStringLiteral("CWKeyer");
    settings.radioType = routerTypeOf("Kenwood TS-2000");
    QString failure;
    ASSERT_TRUE(link.openRadioPort(settings, &failure)) << failure.toStdString();
    EXPECT_TRUE(link.portIsOpen());
    EXPECT_TRUE(TestWait::until([&] { return link.deviceReady(); }));
    EXPECT_TRUE(link.radioIsAvailable(settings.radioType));
    link.closeRadioPort();
    EXPECT_FALSE(link.portIsOpen());
}

TEST_F(Router, MissingSilentForeignAndOverlongAnswersFailWithALogLine)
{
    const struct
    {
        const char *device;
        const char *mode;
        const char *line;
    } rows[] = {
        {"", "", "openRouterPorts:could not open the router read/write ports"},
        {"microKEYER", "", "openRouterPorts:could not obtain router ports"}, // asks for /dev/ttyUSB0
        {"microKEYER", "--silent", "obtainRouterPorts: no answer to request 129"},
        {"microKEYER", "--foreign", "is outside the router's folder; refused"},
        {"microKEYER", "--long", "is too long; refused"},
    };
    // The silent row waits out the whole answer timeout, so the fixture's 5.0 is cut to 0.2.
    router->setAnswerTimeout(0.2);
    for (const auto &row : rows) {
        std::unique_ptr<FakeRouter> fake;
        if (*row.device) {
            fake = std::make_unique<FakeRouter>(folder, QLatin1String(row.device), QLatin1String(row.mode));
            ASSERT_TRUE(fake->isReady());
        }
        // A new capture for each row, so that a line logged by an earlier row cannot satisfy this
        // one.
        LogCapture log;
        // Only the row with a fake and no mode asks for a port the fake does not list. The row
        // without a fake and the rows with a mode ask for microKEYER, so they fail for the reason
        // they name.
        const QString port = QLatin1String(row.mode).isEmpty() && *row.device ? QStringLiteral("/dev/ttyUSB0")
                                                                              : QStringLiteral("microKEYER");
        EXPECT_FALSE(router->openRouterPorts(port, 9600, 0, false, 0, 0)) << row.line;
        EXPECT_TRUE(log.contains(QLatin1String(row.line))) << row.line;
        EXPECT_FALSE(router->radioPortIsOpen());
        fake.reset();
        // An empty folder for the next row, with no FIFOs left over from this fake.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

TEST_F(Router, ALinkInPlaceOfAFifoIsNotFollowed)
{
    // The target is a real FIFO, so a check that followed the links would accept both names; only
    // one that looks at the links themselves refuses them.
    const QString target = folder + QStringLiteral("/target");
    ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    for (const char *name : {PortRouter::routerReadName, PortRouter::routerWriteName})
        ASSERT_TRUE(QFile::link(target, folder + QLatin1Char('/') + QLatin1String(name)));
    EXPECT_FALSE(router->routerFifosExist());
    LogCapture log;
    EXPECT_FALSE(router->openRouterPorts(QStringLiteral("microKEYER"), 9600, 0, false, 0, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("openRouterPorts:could not open the router read/write ports")));
}

TEST_F(Router, ARouterThatGoesAwayBreaksThePipeOnce)
{
    auto fake = std::make_unique<FakeRouter>(folder, QStringLiteral("microKEYER"));
    ASSERT_TRUE(fake->isReady());
    ASSERT_TRUE(router->openRouterPorts(QStringLiteral("microKEYER"), 9600, 0, false, 0, 0));
    fake->stop();
    // With the fake gone the write fails and reports the broken pipe; the second write fails as
    // well but must not report it again, so the counter stays at 1.
    EXPECT_FALSE(router->writeWinkey(QByteArray(1, char(0x07))));
    EXPECT_FALSE(router->writeWinkey(QByteArray(1, char(0x07))));
    EXPECT_EQ(brokenPipes.load(), 1);
    router->closeRouterPorts();
    EXPECT_FALSE(router->radioPortIsOpen());
}
