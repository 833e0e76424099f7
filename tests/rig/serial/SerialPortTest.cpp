/*
 * Checks the serial port at two levels on pty pairs. The first tests call the static functions
 * directly and look at the terminal settings, the claim on the line, the errors logged and the
 * parsing of port names and speeds. The fixture tests then open a SerialRadioPort and exchange
 * data with a fake radio, including a flood of noise and a line that goes dead. Pauses are
 * recorded instead of slept, so their length can be checked at no cost in time.
 */
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialRadioPort.h"

#include "platform/NamedLock.h"
#include "tests/rig/serial/SerialTestPeers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

TEST(SerialPort, OpensRawEightNoParityWithStopBitsByIndex)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    // The argument is a position in a list and not a number of stop bits: only index 2 sets
    // CSTOPB, which means two stop bits, while 0 and 1 leave one.
    for (int index : {0, 1, 2}) {
        int fd = SerialPort::openSerialPort(pty.near(), 4800, index, false, false, true);
        ASSERT_GE(fd, 0);
        termios settings{};
        ASSERT_EQ(::tcgetattr(fd, &settings), 0);
        EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_FALSE(settings.c_cflag & PARENB);
        EXPECT_EQ(bool(settings.c_cflag & CSTOPB), index == 2) << "index " << index;
        // With a minimum of one byte and no timer, a blocking read returns as soon as anything is
        // there.
        EXPECT_EQ(settings.c_cc[VMIN], 1);
        EXPECT_EQ(settings.c_cc[VTIME], 0);
        EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO));
        EXPECT_EQ(::cfgetospeed(&settings), speed_t(B4800));
        // The same line is opened again on the next pass, so it has to be released here.
        SerialPort::closeSerialPort(fd, QStringLiteral("test"), true, false, {});
    }
}

TEST(SerialPort, ClaimsTheLineAndFailsClearly)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    int fd = SerialPort::openSerialPort(pty.near(), 9600, 0, false, false, false);
    ASSERT_GE(fd, 0);
    // Closing sets fd to -1, but the log line names the old number, so it is kept here.
    const int opened = fd;
    // Exclusive use does not hold against root, who may open anything.
    if (::geteuid() != 0) {
        EXPECT_EQ(SerialPort::openSerialPort(pty.near(), 9600, 0, false, false, false), -1);
        EXPECT_EQ(errno, EBUSY);
    }
    std::vector<double> waits;
    LogCapture log;
    // The pause is passed in as a function, so the 0.75 seconds end up in the list and the test
    // does not sleep.
    SerialPort::closeSerialPort(fd, QStringLiteral("Radio"), true, false, [&](double s) { waits.push_back(s); });
    EXPECT_EQ(waits, std::vector<double>{0.75});
    EXPECT_TRUE(log.contains(QStringLiteral("closeSerialPort: Radio on fd %1 closed.").arg(opened)));
    EXPECT_EQ(fd, -1) << "the caller's descriptor no longer names the closed file";

    EXPECT_EQ(SerialPort::openSerialPort(pty.dir() + QStringLiteral("/missing"), 9600, 0, false, false, false), -1);
    // 2 is ENOENT. The match stops before the message text, which the system supplies.
    EXPECT_TRUE(log.contains(QStringLiteral("openSerialPort: Couldn't Open Port:[%1/missing], Error:[2 - ").arg(pty.dir())));
    int bits = 0;
    EXPECT_FALSE(SerialPort::handShakeStatus(-1, &bits));
    EXPECT_TRUE(log.contains(QStringLiteral("handShakeStatus: no file descriptor")));
}

TEST(SerialPort, PseudoTerminalEntriesAreComparedOneByOne)
{
    // The space after the comma must not keep the second entry from matching.
    const QString both = QStringLiteral("/dev/pts/3, /dev/pts/7");
    EXPECT_TRUE(SerialPort::isPseudoTerminalPort(QStringLiteral("/dev/pts/3"), both));
    EXPECT_TRUE(SerialPort::isPseudoTerminalPort(QStringLiteral("/dev/pts/7"), both));
    EXPECT_FALSE(SerialPort::isPseudoTerminalPort(QStringLiteral("/dev/pts/1"), both));
    // A lone comma splits into empty entries, and an empty port name must not count as equal to
    // one of them.
    EXPECT_FALSE(SerialPort::isPseudoTerminalPort(QString(), QStringLiteral(",")));
    // Empty text falls back to 9600.
    EXPECT_EQ(SerialPort::popupBaudRate(QString()), 9600);
    EXPECT_EQ(SerialPort::popupBaudRate(QStringLiteral("38400")), 38400);
}

// The port as rig control uses it: opened by its stable link, which it
// remembers the device node of, and read through the read channel.
class RadioPortOnPty : public ::testing::Test
{
protected:
    // The port holds references to the lock and the timing, so it is declared after them and
    // destroyed first. The pty pair outlives all three.
    PtyPair pty;
    NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming timing;
    SerialRadioPort port{lock, timing};
};

TEST_F(RadioPortOnPty, RemembersTheDeviceNodeBehindItsLink)
{
    ASSERT_TRUE(pty.isReady());
    ASSERT_TRUE(port.open(pty.near(), 9600, 0, false, false));
    // near() is a link made by socat. The port keeps that name for the user and separately records
    // the /dev/pts node it led to.
    EXPECT_EQ(port.portName(), pty.near());
    EXPECT_TRUE(port.openedDeviceNode().startsWith(QStringLiteral("/dev/pts/"))) << port.openedDeviceNode().toStdString();
    port.close(true);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(timing.pauses(), std::vector<double>{0.75});
}

TEST_F(RadioPortOnPty, NoiseOverrunsTheBufferWithoutHangingTheReader)
{
    ASSERT_TRUE(pty.isReady());
    FakeRadio radio(pty, {QStringLiteral("noise"), QStringLiteral("10240")});
    ASSERT_TRUE(radio.isReady());
    ASSERT_TRUE(port.open(pty.near(), 9600, 0, false, false));
    LogCapture log;
    port.sendRadioCommand(PString::fromBytes(QByteArray("ID;")));
    // Waiting for the log line makes sure the overrun has happened before any reply is read, so
    // the next read tests the reader after it.
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("processSerialReadChannel Radio: buffer overrun")); }));
    PString reply;
    EXPECT_EQ(port.readRadioResponse(reply, 6, 180), 6) << "the reader still takes what is there";
    // Clears what the six-byte read left behind; otherwise the last read would find noise instead
    // of nothing.
    port.readUnsolicited();
    // The last read is meant to come back empty and would sit out the whole bound, so it is cut
    // from 5 seconds to 0.05.
    timing.setReplyBound(0.05);
    EXPECT_EQ(port.readRadioResponse(reply, 6, 0), 0);
}

TEST_F(RadioPortOnPty, FarEndClosingMidExchangeEndsTheChannel)
{
    ASSERT_TRUE(pty.isReady());
    // Held by pointer so that the fake can be ended in the middle of the test.
    auto radio = std::make_unique<FakeRadio>(
        pty, QStringList{QStringLiteral("text"), QStringLiteral("--hangup-on"), QStringLiteral("ID;")});
    ASSERT_TRUE(radio->isReady());
    ASSERT_TRUE(port.open(pty.near(), 9600, 0, false, false));
    LogCapture log;
    port.sendRadioCommand(PString::fromBytes(QByteArray("ID;")));
    // The command must have reached the fake before the line is cut, or the exchange would not be
    // under way.
    ASSERT_TRUE(radio->waitForCommands(1));
    radio.reset();
    pty.hangUp();
    // The read is repeated until it returns 0 and the message is in the log, because the hang-up
    // may take a moment to be noticed.
    PString reply;
    // No reply can come: the reader says so instead of waiting out the bound.
    EXPECT_TRUE(TestWait::until([&] { return port.readRadioResponse(reply, 6, 180) == 0 && log.contains(QStringLiteral("has closed")); }));
    EXPECT_TRUE(log.contains(QStringLiteral("readRadioResponse: the radio port %1 has closed; no reply can arrive").arg(pty.near())));
    port.close(false);
}
