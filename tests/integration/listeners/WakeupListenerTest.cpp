/*
 * Runs a WakeupListener against real loopback UDP traffic and checks its marker test directly as
 * well. Datagrams leave through socat or a QUdpSocket for the port the listener reports, and a
 * lambda connected to wakeupRequested counts the wake-ups. A signal that must not come can't be
 * waited for, so the tests wait for a later wake-up or a log line and then check the count.
 */
#include "integration/listeners/WakeupListener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QProcess>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// Sends one datagram with socat, as a radio on the network would.
bool wakeupSendDatagram(quint16 port, const QByteArray &payload)
{
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("STDIN"),
                                          QStringLiteral("UDP-SENDTO:127.0.0.1:%1").arg(port)});
    if (!socat.waitForStarted(TestWait::limitMs))
        return false;
    socat.write(payload);
    // Ends socat's input: without the end of file it would go on waiting for more, and
    // waitForFinished would run into its limit.
    socat.closeWriteChannel();
    return socat.waitForFinished(TestWait::limitMs) && socat.exitCode() == 0;
}

} // namespace

TEST(WakeupListenerTest, OnlyTheMarkerInItsCaseRaisesTheWindow)
{
    // Port 0 lets the system pick a free port, which localPort() gives once the listener has
    // started.
    WakeupListener listener(0);
    EXPECT_FALSE(listener.listening());
    listener.start();
    ASSERT_TRUE(listener.listening());
    int wakeups = 0;
    QObject::connect(&listener, &WakeupListener::wakeupRequested, [&wakeups] { ++wakeups; });
    // Datagrams that must change nothing go first; the one after them shows
    // they have all been read.
    ASSERT_TRUE(wakeupSendDatagram(listener.localPort(), "flexradio wakeup"));
    // socat sends nothing for an empty input: the empty datagram comes from here.
    QUdpSocket empty;
    ASSERT_EQ(empty.writeDatagram(QByteArray(), QHostAddress::LocalHost, listener.localPort()), 0);
    ASSERT_TRUE(wakeupSendDatagram(listener.localPort(), QByteArray(1030, 'x') + "FlexRadio Wakeup"));
    // The length 33 keeps the bytes after the embedded NUL, which a plain C string would lose: 12
    // bytes, the 16 of the marker, 4 more and the closing NUL.
    ASSERT_TRUE(wakeupSendDatagram(listener.localPort(), QByteArray("radio\0 says FlexRadio Wakeup now", 33)));
    ASSERT_TRUE(TestWait::until([&] { return wakeups >= 1; }));
    EXPECT_EQ(wakeups, 1);
    listener.stop();
    EXPECT_FALSE(listener.listening());
}

TEST(WakeupListenerTest, MarkerIsFoundByLengthWithinTheFirstBytes)
{
    struct Case
    {
        QByteArray datagram;
        bool wakes;
    };
    // The marker has 16 bytes, so after 1008 blanks it ends at byte 1024 and is found; one more
    // blank moves its end to 1025 and it is missed.
    const Case cases[] = {
        {"FlexRadio Wakeup", true},
        {QByteArray("\0\0FlexRadio Wakeup", 18), true},
        {QByteArray(1008, ' ') + "FlexRadio Wakeup", true},
        {QByteArray(1009, ' ') + "FlexRadio Wakeup", false},
        {"FLEXRADIO WAKEUP", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WakeupListener::isWakeup(c.datagram), c.wakes) << c.datagram.size();
}

TEST(WakeupListenerTest, SendersTheCheckRefusesAreNotHeard)
{
    LogCapture log;
    WakeupListener listener(0);
    listener.start([](const QHostAddress &) { return false; });
    int wakeups = 0;
    QObject::connect(&listener, &WakeupListener::wakeupRequested, [&wakeups] { ++wakeups; });
    ASSERT_TRUE(wakeupSendDatagram(listener.localPort(), "FlexRadio Wakeup"));
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("wakeUp:dropped datagram from 127.0.0.1")); }));
    EXPECT_EQ(wakeups, 0);
}
