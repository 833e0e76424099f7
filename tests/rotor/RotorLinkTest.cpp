#include "rotor/RotorLink.h"

#include "rig/serial/SerialPort.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <numeric>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The rotor's end of a pty pair with the link's read channel running; the
// test plays the rotator on the far end itself.
class SerialLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isReady());
        far = ::open(pty.far().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(far, 0);
        const int fd = SerialPort::openSerialPort(pty.near(), 9600, 0, true, true, false);
        ASSERT_GE(fd, 0);
        link.attachSerial(fd);
        ASSERT_TRUE(link.startRotorReadChannel());
    }
    void TearDown() override
    {
        link.stopRotorReadChannel();
        const int fd = link.detachSerial();
        if (fd >= 0)
            ::close(fd);
        if (far >= 0)
            ::close(far);
    }
    void rotatorSays(const QByteArray &bytes) { ASSERT_EQ(::write(far, bytes.constData(), size_t(bytes.size())), bytes.size()); }
    QByteArray rotatorHeard(int count)
    {
        QByteArray heard;
        TestWait::until([&] {
            char chunk[256];
            const ssize_t got = ::read(far, chunk, sizeof chunk);
            if (got > 0)
                heard.append(chunk, int(got));
            return heard.size() >= count;
        });
        return heard;
    }

    PtyPair pty;
    FastTiming timing{0.3};
    RotorLink link{timing};
    int far = -1;
};

} // namespace

TEST_F(SerialLink, PacesEachByteByTheCommandDelay)
{
    link.setCommandDelay(20.0);
    link.sendRotorSerialCommand(PString::fromBytes(QByteArray("M123\r")));
    EXPECT_EQ(rotatorHeard(5), QByteArray("M123\r"));
    const std::vector<double> pauses = timing.pauses();
    ASSERT_EQ(pauses.size(), 6u);
    EXPECT_GE(std::accumulate(pauses.begin(), pauses.end(), 0.0), 0.14 - 1e-9);

    link.setCommandDelay(0.0);
    link.sendRotorSerialCommand(PString());
    link.sendRotorSerialCommand(PString::fromBytes(QByteArray("S\r")));
    EXPECT_EQ(rotatorHeard(2), QByteArray("S\r"));
    EXPECT_EQ(timing.pauses().size(), 6u);
}

TEST_F(SerialLink, ReadsKnownLengthsAndLooksOnceWithoutTicks)
{
    rotatorSays("1234567");
    PString reply;
    EXPECT_EQ(link.readRotorResponse(reply, 4, 30), 4);
    EXPECT_EQ(reply.bytes(), QByteArray("1234"));
    ASSERT_TRUE(TestWait::until([&] {
        PString rest;
        return link.readRotorResponse(rest, 7, 0) == 3 && rest.bytes() == "567";
    }));
    EXPECT_EQ(link.readRotorResponse(reply, 0, 30), 0);
    EXPECT_EQ(link.readRotorResponse(reply, 4, 0), 0);
}

TEST_F(SerialLink, ReadsToTheTerminatorAndStopsAtAFullBuffer)
{
    rotatorSays("AZ=123 EL=000\r");
    PString reply;
    EXPECT_EQ(link.readRotorResponseToTerminator('\r', reply, 45), 14);
    EXPECT_EQ(reply.text(), QByteArray("AZ=123 EL=000\r"));
    EXPECT_EQ(link.readRotorResponseToTerminator('\r', reply, 0), 0);

    rotatorSays(QByteArray(300, 'x'));
    EXPECT_EQ(link.readRotorResponseToTerminator('\r', reply, 45), 0);
    EXPECT_EQ(reply.count(), PString::capacity);
}

TEST_F(SerialLink, DrainsNoiseBeyondTheReceiveBuffer)
{
    rotatorSays(QByteArray(9000, char(0xA5)));
    // Drained until the pty holds nothing more for us and nothing is left.
    ASSERT_TRUE(TestWait::until([&] {
        int unsent = 0;
        ::ioctl(far, TIOCOUTQ, &unsent);
        link.readUnsolicited();
        PString left;
        return unsent == 0 && link.readRotorResponse(left, 255, 30) == 0;
    }));
    rotatorSays("OK7.5\r");
    PString reply;
    EXPECT_EQ(link.readRotorResponseToTerminator('\r', reply, 45), 6);
}

TEST_F(SerialLink, APortThatVanishesMidReadEndsTheReadShort)
{
    rotatorSays("12");
    pty.hangUp();
    PString reply;
    EXPECT_LE(link.readRotorResponse(reply, 4, 30), 2);
}

TEST(RotorLinkTcp, SurplusBytesOfABlockWaitForTheNextRead)
{
    FastTiming timing(0.05);
    RotorLink link(timing);
    link.setPortType(RotorLink::tcpPort);
    QList<QByteArray> sent;
    link.setSocketWriter([&](const QByteArray &bytes) { sent.append(bytes); });
    link.sendRotorSerialCommand(PString::fromBytes(QByteArray("AI1;")));
    EXPECT_TRUE(sent.isEmpty()) << "nothing goes to a socket that is not connected";
    link.setSocketConnected(true);
    link.sendRotorSerialCommand(PString::fromBytes(QByteArray("AI1;")));
    EXPECT_EQ(sent, QList<QByteArray>{"AI1;"});

    link.appendSocketBlock("123;456;");
    PString reply;
    EXPECT_EQ(link.readRotorResponse(reply, 4, 30), 4);
    EXPECT_EQ(reply.bytes(), QByteArray("123;"));
    EXPECT_EQ(link.readRotorResponse(reply, 4, 30), 4);
    EXPECT_EQ(reply.bytes(), QByteArray("456;"));

    link.appendSocketBlock("no end");
    EXPECT_EQ(link.readRotorResponseToTerminator('\r', reply, 30), 0);
    link.appendSocketBlock("OK1.0\r");
    EXPECT_EQ(link.readRotorResponseToTerminator('\r', reply, 30), 6);
}
