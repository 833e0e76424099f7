#include "rotor/RotorLink.h"

#include "rig/serial/SerialPort.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <numeric>
#include <thread>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Whether the thread is asleep in the kernel (waiting for an event), from
// its state letter in /proc.
bool threadSleeps(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (thread == 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.mid(nameEnd + 2, 1) == "S";
}

// The rotor's end of a pty pair with the link's read channel running; the
// test plays the rotator on the far end itself. A read ends once all the
// rotator said has reached the link and been read (or the rotator hung up):
// nothing more can come, so no read sits out a time-out and none gives up
// early on a busy machine.
class SerialLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timing.setQuiet([this] {
            return rotatorGone.load() || (link.serialBytesArrived() == said.load() && link.serialBytesWaiting() == 0);
        });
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
    void rotatorSays(const QByteArray &bytes)
    {
        ASSERT_EQ(::write(far, bytes.constData(), size_t(bytes.size())), bytes.size());
        said += bytes.size();
    }
    void rotatorHangsUp()
    {
        rotatorGone = true;
        pty.hangUp();
    }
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
    FastTiming timing{double(TestWait::limitMs) / 1000.0};
    RotorLink link{timing};
    int far = -1;
    std::atomic<qint64> said{0};
    std::atomic<bool> rotatorGone{false};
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

TEST_F(SerialLink, CommandsSentFromTwoThreadsArriveWhole)
{
    // A goto (goto queue) and a position request (read-back queue) may be
    // sent at the same moment. With a command delay each byte is a write of
    // its own with a real pause after it, and a rotator handed the two mixed
    // would carry out neither.
    SystemSerialTiming realPauses;
    RotorLink paced(realPauses);
    paced.attachSerial(link.rotor_serial_fd());
    paced.setCommandDelay(0.2);
    constexpr int rounds = 40;
    std::thread readBack([&] {
        for (int i = 0; i < rounds; ++i)
            paced.sendRotorSerialCommand(PString::fromBytes(QByteArray("C2\r")));
    });
    for (int i = 0; i < rounds; ++i)
        paced.sendRotorSerialCommand(PString::fromBytes(QByteArray("M007\r")));
    readBack.join();
    paced.detachSerial();

    const QByteArray heard = rotatorHeard(rounds * 8);
    EXPECT_EQ(heard.count("M007\r"), rounds);
    EXPECT_EQ(heard.count("C2\r"), rounds);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(M007\r|C2\r)*$")).match(QString::fromLatin1(heard)).hasMatch())
        << heard.toPercentEncoding().constData();
}

TEST_F(SerialLink, ACommandWaitsForRoomOnAFullPort)
{
    // The port refuses output (EAGAIN) when its buffer is full, as a stalled
    // adapter or a busy machine makes it; a byte that met the refusal used to
    // be lost. A pipe stands for the port in place of the pty: it refuses
    // output once full just as a port does, and no relay drains it behind
    // the test's back.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    const int rotator = ends[0];
    const int port = ends[1];
    qint64 filled = 0;
    for (const qsizetype size : {qsizetype(4096), qsizetype(1)}) {
        const QByteArray noise(size, 'x');
        for (ssize_t wrote = 0; (wrote = ::write(port, noise.constData(), size_t(size))) > 0;)
            filled += wrote;
        ASSERT_EQ(errno, EAGAIN);
    }

    RotorLink piped(timing);
    piped.attachSerial(port);
    std::atomic<pid_t> sender{0};
    std::atomic<bool> sent{false};
    std::thread stop([&] {
        sender.store(::gettid());
        piped.sendRotorSerialCommand(PString::fromBytes(QByteArray("S\r")));
        sent.store(true);
    });
    // The rotator reads once the command has met the full port: sent (and
    // lost), or waiting for room.
    EXPECT_TRUE(TestWait::until([&] { return sent.load() || threadSleeps(sender.load()); }));
    QByteArray heard;
    TestWait::until([&] {
        char chunk[4096];
        const ssize_t got = ::read(rotator, chunk, sizeof chunk);
        if (got > 0)
            heard.append(chunk, int(got));
        return heard.size() >= filled + 2 || (got < 0 && sent.load());
    });
    stop.join();
    piped.detachSerial();
    ::close(port);
    ::close(rotator);
    EXPECT_EQ(heard.size(), filled + 2);
    EXPECT_TRUE(heard.endsWith("S\r"));
    EXPECT_EQ(piped.serialBytesWritten(), 2);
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
    rotatorHangsUp();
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
