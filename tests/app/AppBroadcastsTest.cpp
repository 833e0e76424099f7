// The delegate's broadcast switches: the preferences' check boxes open and
// close the channels, set their tool tips and restart the packet numbers; a
// spot tune goes out on both channels. An injected interface list aims them
// at 127.255.255.255.

#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/PrefsWindowController.h"
#include "platform/desktop/NetworkReachability.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "rig/core/NullRigControl.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <net/if.h>

namespace {

// Waits within TestWait's limit for a datagram and returns its bytes. If none arrives the result
// is an empty array, so a check for certain text fails instead of the test hanging. Each call
// takes one datagram off the socket, so the order of calls follows the order of sending.
QByteArray next(QUdpSocket &socket)
{
    if (!TestWait::until([&] { return socket.hasPendingDatagrams(); }))
        return QByteArray();
    return socket.receiveDatagram().data();
}

// Records the tunes the delegate hands to the rig.
class AppBroadcastsTuneRig : public NullRigControl
{
public:
    // Keeps the shared pointer itself, so the test can check that the rig got the very same spot
    // object and not a copy.
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override { tunedSpots << spot; }
    void queueTuneWithFrequency(double megahertz) override { tunedFrequencies << megahertz; }
    QList<std::shared_ptr<DXSpotObject>> tunedSpots;
    QList<double> tunedFrequencies;
};

} // namespace

TEST(AppBroadcasts, ASpotTuneIsAnnouncedWithItsQsxThenHandedToTheRig)
{
    // The lister is static and outlives the test, so the last line takes it away again. The one
    // interface it reports is up, running and able to broadcast, and its broadcast address lies in
    // the loopback range, so the datagrams stay on this machine.
    NetworkReachability::setInterfaceLister([] {
        return std::optional(QList<NetInterfaceEntry>{{QStringLiteral("test0"), IFF_UP | IFF_RUNNING | IFF_BROADCAST,
                                                       QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"),
                                                       QStringLiteral("127.255.255.255")}});
    });
    QUdpSocket text;
    QUdpSocket xml;
    ASSERT_TRUE(text.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_TRUE(xml.bind(QHostAddress::AnyIPv4, 0));
    AppController controller;
    AppBroadcastsTuneRig rig;
    // The rig on the stack is declared after the controller and so is destroyed before it. The
    // controller's own rig is kept here and put back at the end, so the controller never holds a
    // dangling pointer while it is torn down.
    RigControl *own = controller.controllers().rig;
    controller.controllers().rig = &rig;
    GeneralSettings &general = controller.settings().general;
    // The ports are set before the boxes are clicked, so the channels are aimed at these sockets
    // when they open.
    general.vlmrUdpPort.set(text.localPort());
    general.n1mmRadioPort.set(xml.localPort());
    auto spot = std::make_shared<DXSpotObject>();
    spot->megahertz = 14.195;
    // Transmit differs from receive here, so swapped frequencies in a message would show.
    spot->qsx_megahertz = 14.205;
    spot->mode = QStringLiteral("USB");
    spot->band = QStringLiteral("20m");

    // Both switches off: only the tune.
    controller.queueTuneWithSpot(spot);
    ASSERT_EQ(rig.tunedSpots.size(), 1);
    EXPECT_EQ(rig.tunedSpots.first(), spot);
    EXPECT_FALSE(text.hasPendingDatagrams());
    EXPECT_FALSE(xml.hasPendingDatagrams());

    const PrefsWindowController::Controls &boxes = controller.prefsWindow()->controls();
    boxes.UDPBroadcastsCheckbox->click();
    boxes.UDPN1mmBroadcastsCheckbox->click();
    controller.queueTuneWithSpot(spot);
    // Only the end is compared because the text starts with a packet number.
    EXPECT_TRUE(next(text).endsWith("[SpotTune:RxMHz:14.19500, TxMHz:14.20500, Band:20m, Mode:USB]"));
    const QByteArray info = next(xml);
    // The XML gives frequencies in units of 10 Hz: 14.195 MHz is 14195000 Hz, written as 1419500.
    EXPECT_TRUE(info.contains("<Freq>1419500</Freq>")) << info.constData();
    EXPECT_TRUE(info.contains("<TXFreq>1420500</TXFreq>")) << info.constData();
    EXPECT_EQ(rig.tunedSpots.size(), 2);

    // A tune to a frequency is not announced.
    controller.queueTuneWithFrequency(7.05);
    EXPECT_EQ(rig.tunedFrequencies, QList<double>{7.05});
    // The next datagram is the contact logged after it.
    QSOObject qso;
    // Logging a contact puts a known datagram behind any tune message, so a wrongly announced tune
    // would be read first.
    qso.setCall(QStringLiteral("K1ABC"));
    controller.broadcasts().udpLogReport(qso);
    EXPECT_FALSE(next(text).contains("SpotTune"));

    controller.controllers().rig = own;
    // Puts the switches and ports back, so the values set here do not carry over into later tests.
    for (Setting<bool> *box : {&general.udpBroadcasts, &general.n1mmBroadcasts})
        box->reset();
    general.vlmrUdpPort.reset();
    general.n1mmRadioPort.reset();
    NetworkReachability::setInterfaceLister({});
}

TEST(AppBroadcasts, TheCheckBoxesSwitchTheChannelsAndRestartTheNumbers)
{
    NetworkReachability::setInterfaceLister([] {
        return std::optional(QList<NetInterfaceEntry>{{QStringLiteral("test0"), IFF_UP | IFF_RUNNING | IFF_BROADCAST,
                                                       QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"),
                                                       QStringLiteral("127.255.255.255")}});
    });
    QUdpSocket text;
    QUdpSocket xml;
    ASSERT_TRUE(text.bind(QHostAddress::AnyIPv4, 0));
    ASSERT_TRUE(xml.bind(QHostAddress::AnyIPv4, 0));
    AppController controller;
    GeneralSettings &general = controller.settings().general;
    general.vlmrUdpPort.set(text.localPort());
    general.n1mmRadioPort.set(xml.localPort());
    const PrefsWindowController::Controls &boxes = controller.prefsWindow()->controls();

    boxes.UDPBroadcastsCheckbox->click();
    EXPECT_EQ(boxes.UDPBroadcastsCheckbox->toolTip(),
              QStringLiteral("Enable VLMR UDP Broadcasts 127.255.255.255 on port %1").arg(text.localPort()));
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC"));
    controller.broadcasts().udpLogReport(qso);
    // The number is eight digits and a space, and goes up by one with each datagram on the
    // channel.
    EXPECT_TRUE(next(text).startsWith("00000001 "));
    controller.broadcasts().udpLogReport(qso);
    EXPECT_TRUE(next(text).startsWith("00000002 "));

    LogCapture log;
    boxes.UDPBroadcastsCheckbox->click();
    EXPECT_TRUE(log.contains(QStringLiteral("closeUdpPort:udp_socket:[")));
    // This third click opens the channel again. Two numbers were used before it closed, so a tune
    // numbered 00000001 and not 00000003 shows that the count began anew.
    boxes.UDPBroadcastsCheckbox->click();
    boxes.UDPN1mmBroadcastsCheckbox->click();
    EXPECT_EQ(boxes.UDPN1mmBroadcastsCheckbox->toolTip(),
              QStringLiteral("Enable N1MM UDP Broadcasts 127.255.255.255 on port %1").arg(xml.localPort()));
    auto spot = std::make_shared<DXSpotObject>();
    spot->megahertz = 14.074;
    spot->mode = QStringLiteral("FT8");
    spot->band = QStringLiteral("20m");
    controller.queueTuneWithSpot(spot);
    // Kept in a variable because the datagram can be received only once and both its start and its
    // end are checked.
    const QByteArray tune = next(text);
    EXPECT_TRUE(tune.startsWith("00000001 ")) << tune.constData();
    // The spot has no qsx_megahertz set, so the transmit frequency repeats the receive frequency.
    EXPECT_TRUE(tune.endsWith("[SpotTune:RxMHz:14.07400, TxMHz:14.07400, Band:20m, Mode:FT8]"));
    EXPECT_TRUE(next(xml).contains("<Freq>1407400</Freq>"));

    for (Setting<bool> *box : {&general.udpBroadcasts, &general.n1mmBroadcasts})
        box->reset();
    general.vlmrUdpPort.reset();
    general.n1mmRadioPort.reset();
    NetworkReachability::setInterfaceLister({});
}
