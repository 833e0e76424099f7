// packetwatch and socat, started as an operator starts them, hear the log and
// lookup reports the broadcasts send to 127.255.255.255 (an injected
// interface list aims the channel there).

#include "integration/broadcast/BroadcastReports.h"
#include "platform/desktop/NetworkReachability.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "tests/tools/ToolProcess.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <net/if.h>

TEST(PacketWatchProgram, ReceivesTheLogAndLookupReportsBesideSocat)
{
    ToolProcess packetwatch(QStringLiteral(PACKETWATCH_PROGRAM), {});
    ASSERT_TRUE(packetwatch.started());
    ASSERT_TRUE(packetwatch.logged("UDP Packet Listener started")) << packetwatch.log().constData();
    ToolProcess socat(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("UDP-RECV:9932,reuseaddr"),
                                                QStringLiteral("-")});
    ASSERT_TRUE(socat.started());

    NetworkReachability::setInterfaceLister([] {
        return std::optional(QList<NetInterfaceEntry>{{QStringLiteral("test0"), IFF_UP | IFF_RUNNING | IFF_BROADCAST,
                                                       QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"),
                                                       QStringLiteral("127.255.255.255")}});
    });
    NetInterfaceAddresses addresses;
    ASSERT_TRUE(NetworkReachability::getNetInterface(&addresses));
    NetworkReachability::setInterfaceLister({});

    BroadcastReports reports{{{}, {}, {}, [] { return QStringLiteral("shack pc"); }}};
    reports.setBroadcastIp(addresses.broadcast);
    reports.setPorts(9932, 12060);
    reports.setTextSwitch(true);
    // socat tells no one when it listens: rotor status reports go out until
    // it has heard one. Other tests on this computer may share the port, so
    // the reports carry a mark of this run.
    const QString mark = QStringLiteral("T%1").arg(QRandomGenerator::global()->generate());
    ASSERT_TRUE(TestWait::until([&] {
        reports.udpRotorStatusReport(mark);
        return socat.hasPrinted(mark.toUtf8());
    }));

    QSOObject qso;
    qso.setCall(mark);
    qso.setRx_frequency(14.074);
    reports.udpLogReport(qso);
    DXSpotObject spot;
    spot.combinedCallsign = mark + QStringLiteral("/P");
    spot.spotBearing = 42;
    reports.udpLookupReport(spot);

    const QByteArray logReport = QStringLiteral("shack pc [Log Report:Call:%1, RxMHz:14.07400").arg(mark).toUtf8();
    const QByteArray lookupReport = QStringLiteral("shack pc [Lookup Report:Call:%1/P").arg(mark).toUtf8();
    EXPECT_TRUE(socat.printed(logReport)) << socat.output().constData();
    EXPECT_TRUE(socat.printed(lookupReport));
    EXPECT_TRUE(packetwatch.logged("socketCallback:127.0.0.1:9932 msg:")) << packetwatch.log().constData();
    EXPECT_TRUE(packetwatch.logged(logReport)) << packetwatch.log().constData();
    EXPECT_TRUE(packetwatch.logged(lookupReport));
}
