/*
 * Checks which commands PowerStandby sends to wake a radio or put it in standby, and the start-up
 * wait it returns to its caller. The fixture joins a real serial port to a fake radio over a pty
 * pair, with a timing object that records pauses. Expected traffic differs by model, so one test
 * runs a table of models, each on its own port. The last test replaces the serial path with a
 * recorded rigctld socket and checks which thread each message is sent from.
 */
#include "rig/serial/PowerStandby.h"

#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioPort.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

int typeOf(const char *title) { return RadioModelTable::typeOfTitle(QLatin1String(title)).value_or(-1); }

} // namespace

class Standby : public ::testing::Test
{
protected:
    // The fake has to be running before the port opens on the near end. False means that the pty,
    // the fake or the port failed, and the test should stop there.
    bool connect(const QStringList &fakeArguments)
    {
        if (!pty.isReady())
            return false;
        radio = std::make_unique<FakeRadio>(pty, fakeArguments);
        return radio->isReady() && port.open(pty.near(), 9600, 0, false, false);
    }

    // The order of these members matters: the port is built on the lock and the timing, and the
    // standby on the port and the connections, so each must be declared after what it uses.
    PtyPair pty;
    NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming timing{0.2};
    SerialRadioPort port{lock, timing};
    NullRadioConnectionChecks connections;
    PowerStandby standby{port, connections};
    std::unique_ptr<FakeRadio> radio;
};

TEST_F(Standby, SilentFTdx10IsWokenAndGivenTimeToStart)
{
    ASSERT_TRUE(connect({QStringLiteral("text")}));
    LogCapture log;
    // The fake has no answer to PS;, so the radio counts as off: a lone semicolon and PS1; follow,
    // one pause of 1.6 is recorded, and the caller is told to wait 4.0.
    EXPECT_DOUBLE_EQ(standby.setPowerStandby(typeOf("Yaesu FT dx10"), false, {}, false), 4.0);
    ASSERT_TRUE(radio->waitForCommands(3));
    EXPECT_EQ(radio->log(), (QStringList{"PS;", ";", "PS1;"}));
    EXPECT_EQ(timing.pauses(), std::vector<double>{1.6});
    EXPECT_TRUE(log.contains(QStringLiteral("setPowerStandby:[NO]")));
}

TEST_F(Standby, FTdx10ThatAnswersIsLeftAlone)
{
    ASSERT_TRUE(connect({QStringLiteral("text"), QStringLiteral("--answer"), QStringLiteral("PS;=PS1;")}));
    // A reply is expected here, so it gets a longer bound; a fake that was slow to answer would
    // otherwise be taken for a silent radio and be woken.
    timing.setReplyBound(5.0);
    EXPECT_DOUBLE_EQ(standby.setPowerStandby(typeOf("Yaesu FT dx10"), false, {}, true), 0.0);
    EXPECT_EQ(radio->log(), QStringList{"PS;"});
    EXPECT_DOUBLE_EQ(standby.setPowerStandby(typeOf("Yaesu FT dx10"), true, {}, false), 0.0);
    ASSERT_TRUE(radio->waitForCommands(2));
    EXPECT_EQ(radio->log().last(), QStringLiteral("PS0;"));
}

TEST_F(Standby, KenwoodAndElecraftFormsByModel)
{
    struct Case
    {
        const char *title;
        bool standby;
        QStringList sent;
        double wait;
        // Zero means that no pause at all is recorded, not a pause of length zero.
        double pause;
    };
    const Case cases[] = {
        {"Kenwood TS-480", true, {"PS9;"}, 0.0, 0.0},
        {"Kenwood TS-890S", true, {"PS0;"}, 0.0, 0.0},
        {"Kenwood TS-590S", false, {";", "PS1;"}, 0.0, 0.25},
        {"Elecraft K3", false, {";", "PS1;"}, 4.0, 0.21},
        {"Yaesu FT-950", false, {";", "PS1;"}, 0.0, 1.01},
        {"Kenwood TS-2000", false, {";", "PS1;"}, 0.0, 0.21},
        {"Kenwood TS-870", false, {}, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        // Each model gets its own pty, fake, timing and port, so the log and the recorded pauses
        // start empty; only the lock and the connections are shared.
        PtyPair pair;
        ASSERT_TRUE(pair.isReady());
        FakeRadio fake(pair, {QStringLiteral("text")});
        ASSERT_TRUE(fake.isReady());
        FastTiming fast{0.2};
        SerialRadioPort other{lock, fast};
        ASSERT_TRUE(other.open(pair.near(), 9600, 0, false, false));
        PowerStandby power(other, connections);
        EXPECT_DOUBLE_EQ(power.setPowerStandby(typeOf(c.title), c.standby, {true, true}, false), c.wait) << c.title;
        // A marker sent last shows that nothing else went out. The TS-870 row expects no commands,
        // so it waits for 0 + 1 and must find END; alone; the TS-590S row waits for 2 + 1.
        other.sendRadioCommand(PString::fromBytes(QByteArray("END;")));
        ASSERT_TRUE(fake.waitForCommands(int(c.sent.size()) + 1)) << c.title;
        EXPECT_EQ(fake.log(), c.sent + QStringList{"END;"}) << c.title;
        EXPECT_EQ(fast.pauses(), c.pause > 0 ? std::vector<double>{c.pause} : std::vector<double>{}) << c.title;
    }
}

TEST_F(Standby, ClosedPortSendsNothing)
{
    LogCapture log;
    // connect() was not called, so the port is closed: the result is a wait of zero, with no log
    // line and no pause.
    EXPECT_DOUBLE_EQ(standby.setPowerStandby(typeOf("Yaesu FT dx10"), false, {}, false), 0.0);
    EXPECT_FALSE(log.contains(QStringLiteral("setPowerStandby:")));
    EXPECT_TRUE(timing.pauses().empty());
}

// Switching on is a job for the main queue; the standby at quit goes at once.
TEST_F(Standby, RigctldIsSwitchedThroughItsSocket)
{
    struct Rigctld : NullRadioConnectionChecks
    {
        bool rigctldConnected() const override { return true; }
        void sendRigctlSocketMessage(const QString &command, bool) override
        {
            // The suffix records the thread the message was sent from, which is what this test is
            // about.
            sent << command + (DispatchQueue::isMainThread() ? QStringLiteral("@main") : QStringLiteral("@other"));
        }
        QStringList sent;
    } rigctld;
    PowerStandby power(port, rigctld);
    DispatchQueuePtr openClose = DispatchQueue::createSerial(QStringLiteral("test.rigctld.open_close"));
    // Switching on is called from a serial queue while this thread is blocked in sync(). The
    // message is only queued for the main queue, so the record stays empty until the drain below.
    openClose->sync([&] { EXPECT_DOUBLE_EQ(power.setPowerStandby(RadioModelTable::hamlibType, false, {}, false), 1.0); });
    EXPECT_TRUE(rigctld.sent.isEmpty());
    DispatchQueue::main()->drain();
    // Called on the main thread, the standby message is sent before the call returns, so no drain
    // is needed before the check.
    EXPECT_DOUBLE_EQ(power.setPowerStandby(RadioModelTable::hamlibType, true, {}, false), 0.0);
    EXPECT_EQ(rigctld.sent, (QStringList{"set_powerstat 1@main", "set_powerstat 2@main"}));
}
