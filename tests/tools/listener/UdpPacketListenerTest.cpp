// The listener the two tools share, on a port of its own: what it hands on
// of long, binary and shared-port datagrams.

#include "tests/support/TestWait.h"
#include "tools/listener/UdpPacketListener.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// A free port for the test: one the system handed out a moment ago.
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// Broadcast: a datagram to one address reaches only one of the sockets
// that share a port.
void sendTo(quint16 port, const QByteArray &datagram)
{
    QUdpSocket sender;
    sender.writeDatagram(datagram, QHostAddress(QStringLiteral("127.255.255.255")), port);
}

// What a listener's signal handed on, oldest first.
QStringList &collect(UdpPacketListener &listener, void (UdpPacketListener::*signal)(const QString &))
{
    auto *texts = new QStringList;
    QObject::connect(&listener, signal, &listener, [texts](const QString &text) { texts->append(text); });
    QObject::connect(&listener, &QObject::destroyed, [texts] { delete texts; });
    return *texts;
}

QString nextMessage(QStringList &texts)
{
    if (!TestWait::until([&] { return !texts.isEmpty(); }))
        return QStringLiteral("(nothing received)");
    return texts.takeFirst();
}

} // namespace

TEST(UdpPacketListener, HandsOnEachDatagramByItsLengthWithOrWithoutTheSender)
{
    const quint16 port = freePort();
    UdpPacketListener withSender(port, UdpPacketListener::Form::withSender);
    UdpPacketListener bare(port, UdpPacketListener::Form::bare);
    QStringList &sent = collect(withSender, &UdpPacketListener::messageReceived);
    QStringList &plain = collect(bare, &UdpPacketListener::messageReceived);
    ASSERT_TRUE(withSender.startListeningForPacket());
    ASSERT_TRUE(bare.startListeningForPacket());

    // Both listeners share the port and hear a broadcast.
    sendTo(port, QByteArray("00000001 pc [x]"));
    EXPECT_EQ(nextMessage(sent), QStringLiteral("127.0.0.1:%1 msg:00000001 pc [x]").arg(port));
    EXPECT_EQ(nextMessage(plain), QStringLiteral("00000001 pc [x]"));

    // A zero byte is part of the datagram, and bytes that are not UTF-8 show
    // as replacement characters.
    sendTo(port, QByteArray("a\0b\xff", 4));
    EXPECT_EQ(nextMessage(plain), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b") + QChar(0xFFFD));
    nextMessage(sent);

    // A longer datagram is cut to its first 1024 bytes.
    QByteArray longer(UdpPacketListener::maxDatagram, 'x');
    longer += "tail";
    sendTo(port, longer);
    EXPECT_EQ(nextMessage(plain), QString(UdpPacketListener::maxDatagram, QLatin1Char('x')));
    EXPECT_EQ(nextMessage(sent).size(), QStringLiteral("127.0.0.1:%1 msg:").arg(port).size() + 1024);
}

TEST(UdpPacketListener, ReportsStartAndStop)
{
    UdpPacketListener listener(freePort(), UdpPacketListener::Form::bare);
    const QStringList &status = collect(listener, &UdpPacketListener::statusChanged);
    ASSERT_TRUE(listener.startListeningForPacket());
    listener.stopListeningForPacket();
    EXPECT_FALSE(listener.isListening());
    EXPECT_EQ(status, QStringList({"UDP Packet Listener started", "UDP Packet Listener stopped"}));
}
