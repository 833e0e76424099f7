// The radio port's readers and writers against python fakes: a text radio on
// a socat pty pair and one behind a TCP socket on 127.0.0.1.

#include "rig/serial/SerialRadioPort.h"

#include "platform/NamedLock.h"
#include "rig/serial/ByteStrings.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One script serves both carriers, and each reply probes one rule: DG has ten distinct digits, so
// a lost or reordered byte shows; BIG is longer than a PString can hold; IF carries two
// terminators and NT none; NP holds two unprintable bytes.
QStringList radioPortIOAnswers()
{
    return {QStringLiteral("--answer"), QStringLiteral("DG;=0123456789"),
            QStringLiteral("--answer"), QStringLiteral("BIG;=") + QString(300, QLatin1Char('X')),
            QStringLiteral("--answer"), QStringLiteral("IF;=AB;CD;"),
            QStringLiteral("--answer"), QStringLiteral("NT;=ABC"),
            QStringLiteral("--answer"), QStringLiteral("NP;=") + QChar(0x01) + QChar(0xFF),
            QStringLiteral("--answer"), QStringLiteral("ID;=ID019;")};
}

PString radioPortIOCommand(const char *text) { return PString::fromBytes(QByteArray(text)); }

class RadioPortIO : public ::testing::Test
{
protected:
    // ASSERT_TRUE needs a function returning void and leaves only that function, which is why the
    // helpers return nothing.
    void openOnPty()
    {
        ASSERT_TRUE(pty.isReady());
        radio = std::make_unique<FakeRadio>(pty, QStringList{QStringLiteral("text")} + radioPortIOAnswers());
        ASSERT_TRUE(radio->isReady());
        ASSERT_TRUE(port.open(pty.near(), 9600, 0, false, false));
    }
    // The server must be running before its port number can be asked for. The same port object
    // then reads from the socket, so a test that had it on the pty closes it first.
    void openOnSocket()
    {
        server = std::make_unique<PythonTestServer>(QStringLiteral("rig/serial/fake_radio_tcp.py"), radioPortIOAnswers());
        ASSERT_TRUE(server->isRunning());
        ASSERT_TRUE(port.attachSocket(QStringLiteral("127.0.0.1:%1").arg(server->port())));
    }
    // Each call starts with an empty PString, so the result holds only what this read delivered,
    // and is empty when nothing came.
    QByteArray read(int count, int timeout = 30)
    {
        PString reply;
        port.readRadioResponse(reply, count, timeout);
        return reply.bytes();
    }

    // The port is built from the lock and the timing, so they come before it. The radio and the
    // server stay null until an open helper runs, and are destroyed before the port.
    PtyPair pty;
    NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming timing;
    SerialRadioPort port{lock, timing};
    std::unique_ptr<FakeRadio> radio;
    std::unique_ptr<PythonTestServer> server;
};

} // namespace

// The same reads on both carriers: the surplus stays, in order, for the next read.
TEST_F(RadioPortIO, ReadsTakeWhatIsWantedAndLeaveTheRestInOrder)
{
    // The serial round comes first, since the socket round begins by closing the port that round
    // left open.
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "TCP socket" : "serial port");
        if (socket) {
            port.close(false);
            openOnSocket();
        } else {
            openOnPty();
        }
        // Zeroing the counter here makes the later total exactly the two reads: 4 + 6 = 10.
        port.clearBytesReadInPoll();
        port.sendRadioCommand(radioPortIOCommand("DG;"));
        EXPECT_EQ(read(4), QByteArray("0123"));
        EXPECT_EQ(read(6), QByteArray("456789"));
        EXPECT_EQ(port.bytesReadInPoll(), 10);
        timing.setReplyBound(0.05);
        EXPECT_EQ(read(6, 0), QByteArray()) << "a time-out of 0 takes only what is there";
        timing.setReplyBound(5.0);
        port.sendRadioCommand(radioPortIOCommand("BIG;"));
        // A PString has one length byte, so a read of 300 is cut to 255 and the other 45 wait for
        // the next read.
        EXPECT_EQ(read(300).size(), 255);
        // The next read wants 300 but only 45 are left, so it has to run into its time-out; the
        // smaller bound keeps that short.
        timing.setReplyBound(0.2);
        EXPECT_EQ(read(300), QByteArray(45, 'X'));
        // The socket round starts with reads that must wait for a real reply, so the long bound is
        // put back.
        timing.setReplyBound(5.0);
    }
}

TEST_F(RadioPortIO, TerminatorReadsCountOnlyWhenTheTerminatorCameLast)
{
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "TCP socket" : "serial port");
        if (socket) {
            port.close(false);
            openOnSocket();
        } else {
            openOnPty();
        }
        PString reply;
        port.sendRadioCommand(radioPortIOCommand("IF;"));
        // All of AB;CD; may have arrived already, yet the count stops at the first terminator: 3
        // for AB;.
        EXPECT_EQ(port.readRadioResponseToTerminator(';', reply, 30), 3);
        EXPECT_EQ(reply.bytes(), QByteArray("AB;"));
        // The bytes behind the first terminator wait for the next read.
        EXPECT_EQ(port.readRadioResponseToTerminator(';', reply, 30), 3);
        EXPECT_EQ(reply.bytes(), QByteArray("CD;"));

        // No terminator ever comes for NT, so every read below ends by its time-out.
        timing.setReplyBound(0.2);
        port.sendRadioCommand(radioPortIOCommand("NT;"));
        QByteArray got;
        bool counted = false;
        // The three bytes may be spread over several reads, so the parts are collected until they
        // make up ABC. A single non-zero count on the way sets counted for good.
        EXPECT_TRUE(TestWait::until([&] {
            PString part;
            counted |= port.readRadioResponseToTerminator(';', part, 30) != 0;
            got += part.bytes();
            return got == "ABC";
        }));
        EXPECT_FALSE(counted) << "bytes without the terminator count as none";
        timing.setReplyBound(5.0);
    }
}

TEST_F(RadioPortIO, ATerminatorReadThatMayNotWaitTakesOneSerialByte)
{
    openOnPty();
    port.sendRadioCommand(radioPortIOCommand("DG;"));
    ASSERT_EQ(read(1), QByteArray("0"));
    PString reply;
    // The return value is 0 because the byte was no terminator, but the byte is still handed over
    // and used up: the next read goes on at 2.
    EXPECT_EQ(port.readRadioResponseToTerminator(';', reply, 0), 0);
    EXPECT_EQ(reply.bytes(), QByteArray("1"));
    EXPECT_EQ(read(3), QByteArray("234"));
}

TEST_F(RadioPortIO, ACommandDelayWritesByteByByteAndWaitsTwiceAfterTheLast)
{
    openOnPty();
    port.settings().commandDelaySeconds = 0.002;
    // The second command is split across two sends on purpose; the fake must still see two whole
    // ID; commands.
    ASSERT_TRUE(port.sendRadioCommand(radioPortIOCommand("ID;ID")));
    port.sendRadioCommand(radioPortIOCommand(";"));
    // Five bytes give five pauses of 0.002 and then a doubled 0.004; the single semicolon gives
    // 0.002 and 0.004. Opening the port must not have recorded any pause, since the full list is
    // compared.
    const std::vector<double> expected{0.002, 0.002, 0.002, 0.002, 0.002, 0.004, 0.002, 0.004};
    EXPECT_EQ(timing.pauses(), expected);
    ASSERT_TRUE(radio->waitForCommands(2));
    EXPECT_EQ(radio->log(), (QStringList{QStringLiteral("ID;"), QStringLiteral("ID;")}));
}

TEST_F(RadioPortIO, TheTrafficLogShowsTextOrHexAndClosedPortsSayWhy)
{
    openOnPty();
    port.settings().debug = true;
    LogCapture log;
    port.sendRadioCommand(radioPortIOCommand("NP;"));
    EXPECT_EQ(read(2), QByteArray("\x01\xFF"));
    // The number in brackets is the length of the command, 3 for NP;, and printable commands
    // appear as text.
    const QRegularExpression sent(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}->\\[03\\]    NP;$"));
    // Both counts are 2, as two bytes were wanted and two came. They are unprintable, so the log
    // shows them as 01 FF; the elapsed time varies and is matched only by its shape.
    const QRegularExpression received(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}<-\\[02:02\\]01 FF  \\[\\d+\\.\\d+ ms\\]$"));
    EXPECT_FALSE(log.lines().filter(sent).isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(log.lines().filter(received).isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    port.close(false);
    PString reply;
    EXPECT_FALSE(port.sendRadioCommand(radioPortIOCommand("ID;")));
    // On a closed port both readers report 0 bytes instead of waiting, and the send returns false.
    EXPECT_EQ(port.readRadioSync(reply, 6, 30), 0);
    EXPECT_EQ(port.readRadioResponseToTerminator(';', reply, 30), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("sendRadioCommand:Radio Serial Port closed")));
    EXPECT_TRUE(log.contains(QStringLiteral("readRadioSync:Radio Serial Port port closed")));
}

TEST_F(RadioPortIO, ADirectReadTakesTheDescriptorsBytesAndTheChannelCarriesOn)
{
    openOnPty();
    PString reply;
    port.sendRadioCommand(radioPortIOCommand("ID;"));
    // After this direct read the ordinary read of DG must still get all ten digits, so neither way
    // of reading may swallow or repeat the other's bytes.
    EXPECT_EQ(port.readRadioSync(reply, 6, 60), 6);
    EXPECT_EQ(reply.bytes(), QByteArray("ID019;"));
    port.sendRadioCommand(radioPortIOCommand("DG;"));
    EXPECT_EQ(read(10), QByteArray("0123456789"));

    // A radio quicker than the read: its reply already sits in the channel.
    const qint64 arrived = port.bytesArrived();
    port.sendRadioCommand(radioPortIOCommand("ID;"));
    // The reply ID019; is 6 bytes long, so six more arrivals mean that all of it is in the channel
    // before the direct read starts.
    ASSERT_TRUE(TestWait::until([&] { return port.bytesArrived() >= arrived + 6; }));
    EXPECT_EQ(port.readRadioSync(reply, 6, 60), 6);
    EXPECT_EQ(reply.bytes(), QByteArray("ID019;"));
}

TEST(ByteStrings, RadioTextsAreReadAsMacOSRoman)
{
    // Byte 0x8E is é in Mac OS Roman but a control character in Latin-1, so this fails if the
    // wrong table is used.
    EXPECT_EQ(ByteStrings::stringFromStr255(PString::fromBytes({'C', 'a', 'f', 0x8E})), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(ByteStrings::stringFromStr255(PString()), QString());
}
