/*
 * Runs the program's network listeners end to end, with a real AppController, real loopback
 * sockets and clicks on the preference boxes. Each test finds a free port, stores it in the
 * preferences before the controller is built, clicks the box to open the port and clicks again to
 * close it. Traffic then goes in from a client socket, and the result is read from a fake radio,
 * the captured log or the client's own socket. The preferences are removed at the end, because a
 * box left on would reverse the clicks of a later test.
 */
#include "app/AppController.h"
#include "app/AppWatchedCalls.h"
#include "app/AppWsjtListener.h"
#include "app/ControllerSet.h"
#include "app/PrefsWindowController.h"
#include "integration/listeners/WakeupListener.h"
#include "integration/wsjtx/ListenersController.h"
#include "app/MainWindow.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/NullRigControl.h"
#include "tests/integration/listeners/DXLabServerTestClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QProcess>
#include <QTcpServer>
#include <mutex>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Four bytes, highest first, as WSJT-X writes its numbers: 3 becomes 00 00 00 03.
QByteArray field32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Builds a WSJT-X message: magic number, schema 3, message type, then the sender's id as a length
// (6) and its text. The header takes 22 bytes and the type sits at offset 8, which the reply check
// below relies on.
QByteArray datagram(quint32 type, const QByteArray &data)
{
    return field32(0xADBCCBDAu) + field32(3) + field32(type) + field32(6) + "WSJT-X" + data;
}

// A radio with its port open on 14.074 MHz that notes what the command
// server's facade sends it (from the server's queue).
struct ListenerTestRig : NullRigControl
{
    bool portIsOpen() const override { return true; }
    bool canTune(double megahertz) const override { return megahertz >= 0.1 && megahertz <= 500.0; }
    double getRxFrequency() const override { return 14.074; }
    double getTxFrequency() const override { return 14.074; }
    QString currentRadioMode() const override { return QStringLiteral("USB"); }
    int radioInSplit() const override { return 0; }
    void setHertzQueued(quint64 hertz) override { note(QStringLiteral("hertz %1").arg(hertz)); }
    void setPTTQueued(const QString &state) override { note(QStringLiteral("ptt %1").arg(state)); }
    QStringList sent() const
    {
        // The server's queue may be adding a note while the test reads, so a copy is taken under
        // the lock.
        std::lock_guard lock(mutex);
        return calls;
    }
    void note(const QString &call)
    {
        std::lock_guard lock(mutex);
        calls.append(call);
    }
    mutable std::mutex mutex;
    QStringList calls;
};

} // namespace

// The program's command server and wake-up listener: the box starts the
// server on the stored port, a client gets its answers from the rig and
// tunes it, the box stops it again; "FlexRadio Wakeup" sent to the wake-up
// port (a free one here: a running program may hold 9930) brings the main
// window forward.
TEST(AppWsjtListener, CommandServerServesTheRigAndAWakeupRaisesTheMainWindow)
{
    // Port 0 makes the system choose a free port; the real number is asked for once the listener
    // is open.
    WakeupListener::setProgramPortForTests(0);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    Preferences().setInt(QStringLiteral("commander_emulation_port"), port);
    {
        LogCapture log;
        AppController controller;
        controller.setTerminateHandler([](int) {});
        // Declared after the controller and so destroyed before it, which is why the pointer has
        // to be cleared at the end of this block.
        ListenerTestRig rig;
        controller.controllers().rig = &rig;
        QCheckBox *box = controller.prefsWindow()->controls().DXLabTCPServerCheckbox;
        ASSERT_FALSE(box->isChecked());
        box->click();
        EXPECT_EQ(box->toolTip(), QStringLiteral("Enable TCP Control of Vellumar Radio on port %1").arg(port));
        {
            DXLabServerTestClient client(port);
            ASSERT_TRUE(client.started());
            // Two commands in one write, so the server has to part them by their lengths. The 23
            // covers the tag of 13 characters and its value of 10. The value is in kilohertz:
            // 14,075.500 reaches the radio as 14075500 hertz.
            ASSERT_TRUE(client.send("<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,075.500"
                                    "<command:10>CmdGetFreq<parameters:0>"));
            // The 22 characters are the tag (12) and the value with its leading blank (10). The
            // answer stays at 14074.000 after the set command because the fake radio reports a
            // fixed frequency.
            EXPECT_EQ(client.read(22), QStringLiteral("got:<CmdFreq:10> 14074.000"));
            EXPECT_EQ(rig.sent(), QStringList{QStringLiteral("hertz 14075500")});
            box->click();
            EXPECT_EQ(client.waitClose(), QStringLiteral("closed"));
            // Stopping the server with a client connected also sends the radio back to receive.
            // The note is read without a wait, so it has to be there by the time the client sees
            // the close.
            EXPECT_EQ(rig.sent().last(), QStringLiteral("ptt OFF"));
        }

        ListenersController &listeners = controller.wsjtListener()->controller();
        listeners.startListeningForWakeup();
        ASSERT_TRUE(listeners.wakeupListener().listening());
        const quint16 wakeupPort = listeners.wakeupListener().localPort();
        // Needs the socat program on the machine; it sends its standard input as a datagram from
        // another process.
        QProcess socat;
        socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("STDIN"),
                                              QStringLiteral("UDP-SENDTO:127.0.0.1:%1").arg(wakeupPort)});
        ASSERT_TRUE(socat.waitForStarted(TestWait::limitMs));
        // The wake-up phrase is not at the start of the text, so the listener has to find it
        // inside the message.
        socat.write("radio says FlexRadio Wakeup");
        // Ends socat's input. Without this it would go on waiting for more, and waitForFinished
        // would run into its limit.
        socat.closeWriteChannel();
        ASSERT_TRUE(socat.waitForFinished(TestWait::limitMs));
        ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("bringUsFront")); }));
        EXPECT_TRUE(controller.mainWindow()->isVisible());
        listeners.stopListeningForWakeup();
        DispatchQueue::main()->drain();
        // Cleared after the listeners have stopped and the main queue is empty, while the radio
        // still exists.
        controller.controllers().rig = nullptr;
    }
    WakeupListener::setProgramPortForTests(std::nullopt);
    Preferences().remove(QStringLiteral("commander_emulation_port"));
    Preferences().remove(QStringLiteral("dxlab_tcp_server"));
}

// The program's own listener: the listen box opens and closes it on the
// stored port, a Heartbeat is heard, and the tracker's Reply for a WSJT-X
// spot reaches the instance that sent its Decode.
TEST(AppWsjtListener, ListenBoxOpensListeningAndTheTrackersReplyReachesWsjtx)
{
    // This one socket plays WSJT-X: it sends the heartbeat, and the reply must come back to the
    // same port.
    QUdpSocket wsjtx;
    ASSERT_TRUE(wsjtx.bind(QHostAddress::LocalHost, 0));
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 port = probe.localPort();
    probe.close();
    Preferences().setInt(QStringLiteral("wsjtx_udp_port"), port);
    {
        LogCapture log;
        AppController controller;
        AppWsjtListener *part = controller.wsjtListener();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(controller.controllers().listeners, static_cast<ListenersControl *>(&part->controller()));

        QCheckBox *box = controller.prefsWindow()->controls().UDPWSJTBroadcastsCheckbox;
        ASSERT_FALSE(box->isChecked());
        box->click();
        ASSERT_TRUE(part->controller().wsjtListenerStatus().listening);
        EXPECT_EQ(box->toolTip(), QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port %1").arg(port));

        // A Heartbeat (type 0) with the highest schema and a version string of length 5. The spot
        // below holds no network address, so this datagram is what tells the listener where the
        // reply has to go.
        wsjtx.writeDatagram(datagram(0, field32(3) + field32(5) + "2.6.1"), QHostAddress::LocalHost, port);
        ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("1st heard")); }));

        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("K1ABC");
        spot->origin = DXSpotObject::OriginWSJTX;
        // The spot keeps the whole Decode (type 2) it came from: the 22-byte header, one flag
        // byte, 20 bytes of numbers, then a length and the 13 characters of the message, 60 bytes
        // in all.
        spot->reply = datagram(2, QByteArray(1, '\1') + QByteArray(20, '\0') + field32(13) + "CQ K1ABC FN42");
        static_cast<WatchedCallsHost *>(controller.watchedCallsPart())->wsjtxReply(spot);
        ASSERT_TRUE(TestWait::until([&] { return wsjtx.hasPendingDatagrams(); }));
        const QByteArray reply = wsjtx.receiveDatagram().data();
        // A Reply (type 4) repeats the Decode without its flag byte, so 60 bytes become 59, and
        // the type at offset 8 changes from 2 to 4.
        EXPECT_EQ(reply.size(), spot->reply.size() - 1);
        EXPECT_EQ(reply.mid(8, 4), field32(4));

        box->click();
        EXPECT_FALSE(part->controller().wsjtListenerStatus().listening);
    }
    Preferences().remove(QStringLiteral("wsjtx_udp_port"));
    Preferences().remove(QStringLiteral("listen_for_wsjt_udp_broadcasts"));
}
