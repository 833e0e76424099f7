/*
 * Checks how a Radio connects, passes received lines on, closes, and stores and announces its
 * values. The fixture tests run it against a scripted fake radio, with a delegate that records
 * connection states and a handler that records the lines of the radio object; both fill up from
 * queues, so the tests wait for a count before they compare. The other tests use a port nobody
 * listens on, or an address that cannot be used, and look at the state, the log and the stored
 * values. Radio::radioConnectionState() is static, so it is not bound to one radio object.
 */
#include "sdr/radio/Radio.h"
#include "sdr/radio/StatusTokenTables.h"

#include "platform/DispatchQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <gtest/gtest.h>

class RecordingDelegate : public RadioDelegate
{
public:
    void radioConnectionStateChange(Radio &, int state) override
    {
        // The list has no lock and depends on this: the calls arrive on the main thread, whose
        // queue the tests themselves drain before they read.
        EXPECT_TRUE(DispatchQueue::isMainThread());
        states.push_back(state);
    }
    std::vector<int> states;
};

namespace {

std::shared_ptr<RadioInstance> discovered(const QString &model = QStringLiteral("FLEX-6600"))
{
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, model,
                                                  QStringLiteral("A-B-C-D"), QStringLiteral("C-D"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    return record;
}

// Port 0 lets the system choose a free port. The server stops listening when it goes out of scope
// here, so a connection to the returned port is refused. Nothing reserves the port afterwards, so
// use it at once.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

// A Radio on the fake radio, with the radio object's status lines recorded.
class RadioOnFakeTest : public ::testing::Test
{
protected:
    // Returns void because the ASSERT macros need that. A failed one leaves only this function and
    // not the test that called it.
    void connectTo(const PythonTestServer &fake)
    {
        ASSERT_TRUE(fake.isRunning());
        radio = Radio::create(discovered(), QStringLiteral("127.0.0.1"), quint16(fake.port()), delegate,
                              QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // The radio object's status lines, as the dispatch hands them on.
        radio->setStatusObjectHandler(StatusObject::Radio, [this](const QString &rest, bool) {
            // The handler runs on the radio's queue while the test reads the list from its own
            // thread, hence the lock.
            EXPECT_TRUE(radio->radioRunQueue()->isCurrent());
            std::lock_guard lock(mutex);
            lines << rest;
        });
    }
    // Returns a copy made under the lock, so a waiting test can compare it while more lines
    // arrive.
    QStringList parsedLines()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
    void TearDown() override
    {
        // The radio is null if the connection step failed early. A test may have closed it
        // already; a second close tells the delegate nothing more.
        if (radio)
            radio->close();
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<Radio> radio;
    std::mutex mutex;
    QStringList lines;
};

TEST_F(RadioOnFakeTest, LinesReachTheDispatchWithoutNulsOrLineFeed)
{
    const QString record = TestEnvironment::makeTempDir(QStringLiteral("radio")) + QStringLiteral("/received.txt");
    // Each argument tries one thing: NULs in front of a line, a line of nothing but a NUL, bytes
    // that are not UTF-8, and a "ü" whose two bytes c3 and bc are sent in separate pieces. The
    // last works only if the bytes are joined into a line before they are decoded.
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--record"), record,
                           QStringLiteral("--line"), QStringLiteral("V1.4.0.0\\n\\0\\0S0|radio slices=4\\r\\n"),
                           QStringLiteral("--line"), QStringLiteral("\\n\\0\\n"),
                           QStringLiteral("--line"), QStringLiteral("S0|bad \\xff\\xfe\\n"),
                           QStringLiteral("--line"), QStringLiteral("M1|hello\\nS0|radio nickname=Z\\xc3"),
                           QStringLiteral("--line"), QStringLiteral("\\xbcrich\\n")});
    LogCapture log;
    connectTo(fake);
    ASSERT_TRUE(TestWait::until([&] { return parsedLines().size() == 2; }));
    // The carriage return stays in the text; only the NULs and the line feed are taken off.
    EXPECT_EQ(parsedLines(), (QStringList{QStringLiteral("slices=4\r"), QStringLiteral("nickname=Zürich")}));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:parseMessageType:seqNumAsString:[1] [hello]")));
    ASSERT_TRUE(TestWait::until([&] { return radio->apiVersion() == QStringLiteral("V1.4.0.0"); }));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:dropped a line that is not UTF-8:[53 30 7c 62 61 64 20 ff fe 0a]")));
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:initializeRadio")));
    ASSERT_TRUE(TestWait::until([&] { return !delegate->states.empty(); }));
    EXPECT_EQ(delegate->states.front(), Radio::Connected);

    radio->commandToRadio(QStringLiteral("info"));
    bool replied = false;
    // The handler writes to a local by reference, so it has to run, or be taken out, before the
    // test ends.
    const std::uint32_t sequence =
        radio->commandToRadio(QStringLiteral("version"), [&](std::uint32_t, const QString &) { replied = true; });
    // After the start-up lines, and between keep-alive pings.
    const auto received = [&] {
        // Read anew in each round, since the fake is still writing. A file that does not open yet
        // counts as empty and the wait goes on.
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    };
    ASSERT_TRUE(TestWait::until([&] { return received().contains(QStringLiteral("c%1|version").arg(sequence)); }));
    // The numbers follow each other, so "info" has the one before "version". It was sent first, so
    // it needs no wait of its own.
    EXPECT_TRUE(received().contains(QStringLiteral("c%1|info").arg(sequence - 1)));
    // The test takes the handler out and calls it with a reply of its own making, so nothing here
    // depends on the fake answering.
    const SdrRadioLink::ReplyHandler handler = radio->takeReplyHandler(sequence);
    ASSERT_TRUE(handler);
    handler(sequence, QStringLiteral("R%1|0|").arg(sequence));
    EXPECT_TRUE(replied);
    EXPECT_FALSE(radio->takeReplyHandler(sequence)) << "a handler is taken once";
}

TEST_F(RadioOnFakeTest, ARadioClosingMidLineIsState9AndTheCutLineIsLogged)
{
    // The second line has no line feed when the fake closes the connection. It must turn up in the
    // log and not among the parsed lines.
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"),
                          {QStringLiteral("--line"), QStringLiteral("S0|radio slices=4\\nS0|radio cut"),
                           QStringLiteral("--close-after-script")});
    LogCapture log;
    connectTo(fake);
    ASSERT_TRUE(TestWait::until([&] { return delegate->states.size() == 2; }));
    // The delegate hears the state current when its main-queue task runs:
    // on a busy machine the close may come before the connect's task.
    EXPECT_TRUE(delegate->states.front() == Radio::Connected || delegate->states.front() == Radio::ClosedByRadio);
    EXPECT_EQ(delegate->states.back(), Radio::ClosedByRadio);
    EXPECT_EQ(Radio::radioConnectionState(), Radio::ClosedByRadio);
    EXPECT_EQ(parsedLines(), QStringList{QStringLiteral("slices=4")});
    EXPECT_TRUE(log.contains(QStringLiteral("line cut off by the disconnection, not parsed:[S0|radio cut]")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Radio:socketDidDisconnect:err.code:")));
}

TEST_F(RadioOnFakeTest, CloseTellsTheDelegateZeroOnceAndNothingFollows)
{
    PythonTestServer fake(QStringLiteral("sdr/fakes/fake_flex_radio.py"));
    connectTo(fake);
    // Waits for the connection's own call first, so that the one caused by close() is surely the
    // second.
    ASSERT_TRUE(TestWait::until([&] { return delegate->states.size() == 1; }));
    radio->close();
    // The static state has changed by the time close() returns, while the delegate hears of it
    // through the main queue and has to be waited for.
    EXPECT_EQ(Radio::radioConnectionState(), Radio::Disconnected);
    ASSERT_TRUE(TestWait::until([&] { return delegate->states.size() == 2; }));
    EXPECT_EQ(delegate->states.back(), Radio::Disconnected);
    radio->close();
    // First the radio's queue, then the main one: a call still on its way would pass through both,
    // so a third state would show by now.
    radio->radioRunQueue()->drain();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(delegate->states.size(), 2u);
}

TEST(RadioTest, ARefusedConnectionIsState6)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    LogCapture log;
    const auto radio = Radio::create(discovered(), QStringLiteral("127.0.0.1"), closedPort(), delegate,
                                     QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    ASSERT_TRUE(TestWait::until([&] { return !delegate->states.empty(); }));
    // The whole list is compared: a refused connection must not report Connected first.
    EXPECT_EQ(delegate->states, std::vector<int>{Radio::DisconnectedAfterError});
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Radio:socketDidDisconnect:err.code:")));
}

// The refused connection's events reach the radio queue a moment after the
// close and hold the radio while they run: it must end inside the test, not
// at the program's exit when its socket thread no longer answers.
static void closeAndAwaitEnd(std::shared_ptr<Radio> radio)
{
    radio->close();
    const std::weak_ptr<Radio> closed = radio;
    // Lets go of the test's last reference, so that only the radio's own running events can still
    // hold it. This works only if callers move their pointer in; a copy left behind would keep the
    // radio alive and the wait would fail.
    radio.reset();
    EXPECT_TRUE(TestWait::until([&closed] { return closed.expired(); }));
}

TEST(RadioTest, AnAddressThatIsNoHostGivesNoRadio)
{
    LogCapture log;
    // Empty, a host name, and a number above 255. The name is refused as well: only a numeric
    // address gives a radio.
    for (const QString &address : {QString(), QStringLiteral("radio.example"), QStringLiteral("300.1.2.3")}) {
        EXPECT_FALSE(Radio::create(discovered(), address, 4992, {}, QStringLiteral("Vellumar"))) << address.toStdString();
        EXPECT_EQ(Radio::radioConnectionState(), Radio::Disconnected);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Radio:Error connecting to [C-D] ip:[radio.example] port:[4992]")));
}

TEST(RadioTest, ANewRadiosStateHoldsItsStartingValues)
{
    // The ports depend on the model, and an empty model gets the same list as the FLEX-6600. The
    // transmit ports checked below are the same for all four, without RX_A and RX_B.
    for (const auto &[model, ports] :
         {std::pair{"FLEX-6700", "ANT1,ANT2,RX_A,RX_B,XVTR"}, {"FLEX-6300", "ANT1,ANT2,XVTR"},
          {"FLEX-6600", "ANT1,ANT2,RX_A,XVTR"}, {"", "ANT1,ANT2,RX_A,XVTR"}}) {
        auto radio = Radio::create(discovered(QString::fromLatin1(model)), QStringLiteral("127.0.0.1"),
                                         closedPort(), {}, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        EXPECT_EQ(radio->rxAntennaPorts().join(QLatin1Char(',')), QString::fromLatin1(ports)) << model;
        EXPECT_EQ(radio->txAntennaPorts().join(QLatin1Char(',')), QStringLiteral("ANT1,ANT2,XVTR"));
        EXPECT_EQ(radio->tunePowerLevel(), 10);
        EXPECT_EQ(radio->syncActiveSlice(), true);
        EXPECT_FALSE(radio->rfPowerLevel().has_value()) << "status values are absent until reported";
        // Starts one below the first slot and ends one past the last, so both ends must give null
        // and not reach outside the slots.
        for (int slot = -1; slot <= SdrRadioLink::sliceSlotCount; ++slot)
            EXPECT_FALSE(radio->sliceAt(slot)) << slot;
        EXPECT_DOUBLE_EQ(radio->radioLinkCapabilities().fversion, 3.3);
        EXPECT_TRUE(radio->radioLinkCapabilities().supportsNewPan);
        // Ends each radio before the next one is created in the loop.
        closeAndAwaitEnd(std::move(radio));
    }
}

TEST(RadioTest, SettersAnnounceAroundTheStoreOnTheCallersThread)
{
    auto radio = Radio::create(discovered(), QStringLiteral("127.0.0.1"), closedPort(), {},
                                     QStringLiteral("Vellumar"));
    ASSERT_TRUE(radio);
    QStringList heard;
    // The radio itself, not the test's reference to it, which the end of the
    // test lets go while the radio may still announce.
    Radio *const model = radio.get();
    // Without a context object the lambda runs directly on the thread that calls the setter. -1
    // stands for a value not yet set.
    QObject::connect(model, &RadioStateModel::propertyWillChange, [&heard, model](const QString &name) {
        heard << QStringLiteral("will:") + name + QLatin1Char(':')
                     + QString::number(model->rfPowerLevel().value_or(-1));
    });
    QObject::connect(model, &RadioStateModel::propertyDidChange, [&heard, model](const QString &name) {
        heard << QStringLiteral("did:") + name + QLatin1Char(':')
                     + QString::number(model->rfPowerLevel().value_or(-1));
    });
    radio->storeRfPowerLevel(50);
    // Compared without draining a queue, since both announcements have run when the setter
    // returns. The first still reads the old value, -1, and the second reads 50.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("will:rfPowerLevel:-1"), QStringLiteral("did:rfPowerLevel:50")}));

    radio->storeApiHandle(QStringLiteral("5A1B2C3D"));
    EXPECT_EQ(radio->clientHandle(), QStringLiteral("0x5A1B2C3D"));
    radio->storeInterlockState(RadioStateModel::InterlockTransmitting);
    radio->storeGlobalProfiles(QStringList{QStringLiteral("Default")});
    EXPECT_EQ(radio->interlockState(), 5);
    EXPECT_EQ(radio->globalProfiles(), QStringList{QStringLiteral("Default")});
    // Storing nullopt makes the value absent again, as it was before any report.
    radio->storeInterlockState(std::nullopt);
    EXPECT_FALSE(radio->interlockState().has_value());

    struct Slice : RadioLinkSlice
    {
    };
    const auto slice = std::make_shared<Slice>();
    radio->setSliceAt(3, slice);
    // Slot 8 lies outside the range, so the call is ignored and sliceAt(8) stays null.
    radio->setSliceAt(8, slice);
    EXPECT_EQ(radio->sliceAt(3), slice);
    EXPECT_FALSE(radio->sliceAt(8));
    // The lambdas above write into heard, which is destroyed before the radio pointer would be.
    // The radio therefore has to be gone while the list still exists.
    closeAndAwaitEnd(std::move(radio));
}
