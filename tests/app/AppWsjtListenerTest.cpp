#include "app/AppController.h"
#include "app/AppWatchedCalls.h"
#include "app/AppWsjtListener.h"
#include "app/ControllerSet.h"
#include "app/PrefsWindowController.h"
#include "integration/wsjtx/ListenersController.h"
#include "platform/Preferences.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray field32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray datagram(quint32 type, const QByteArray &data)
{
    return field32(0xADBCCBDAu) + field32(3) + field32(type) + field32(6) + "WSJT-X" + data;
}

} // namespace

// The program's own listener: the listen box opens and closes it on the
// stored port, a Heartbeat is heard, and the tracker's Reply for a WSJT-X
// spot reaches the instance that sent its Decode.
TEST(AppWsjtListener, ListenBoxOpensListeningAndTheTrackersReplyReachesWsjtx)
{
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

        wsjtx.writeDatagram(datagram(0, field32(3) + field32(5) + "2.6.1"), QHostAddress::LocalHost, port);
        ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("1st heard")); }));

        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("K1ABC");
        spot->origin = DXSpotObject::OriginWSJTX;
        spot->reply = datagram(2, QByteArray(1, '\1') + QByteArray(20, '\0') + field32(13) + "CQ K1ABC FN42");
        static_cast<WatchedCallsHost *>(controller.watchedCallsPart())->wsjtxReply(spot);
        ASSERT_TRUE(TestWait::until([&] { return wsjtx.hasPendingDatagrams(); }));
        const QByteArray reply = wsjtx.receiveDatagram().data();
        EXPECT_EQ(reply.size(), spot->reply.size() - 1);
        EXPECT_EQ(reply.mid(8, 4), field32(4));

        box->click();
        EXPECT_FALSE(part->controller().wsjtListenerStatus().listening);
    }
    Preferences().remove(QStringLiteral("wsjtx_udp_port"));
    Preferences().remove(QStringLiteral("listen_for_wsjt_udp_broadcasts"));
}
