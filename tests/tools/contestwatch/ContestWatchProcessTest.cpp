// contestwatch, started as an operator starts it, shows the contest-logger
// documents sent to 127.255.255.255 (an injected interface list aims the
// channel there).

#include "integration/broadcast/BroadcastReports.h"
#include "platform/desktop/NetworkReachability.h"
#include "records/QSOObject.h"
#include "tests/tools/ToolProcess.h"

#include <QRandomGenerator>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <net/if.h>

TEST(ContestWatchProgram, ShowsTheContactInfoOfALoggedContactAndCutsLongDocuments)
{
    ToolProcess contestwatch(QStringLiteral(CONTESTWATCH_PROGRAM), {});
    ASSERT_TRUE(contestwatch.started());
    ASSERT_TRUE(contestwatch.logged("UDP Packet Listener started")) << contestwatch.log().constData();

    NetworkReachability::setInterfaceLister([] {
        return std::optional(QList<NetInterfaceEntry>{{QStringLiteral("test0"), IFF_UP | IFF_RUNNING | IFF_BROADCAST,
                                                       QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"),
                                                       QStringLiteral("127.255.255.255")}});
    });
    NetInterfaceAddresses addresses;
    ASSERT_TRUE(NetworkReachability::getNetInterface(&addresses));
    NetworkReachability::setInterfaceLister({});

    BroadcastReports reports{{}};
    reports.setBroadcastIp(addresses.broadcast);
    reports.setPorts(9932, 12060);
    reports.setXmlSwitch(true);
    // Other tests on this computer may share the port: this run's contact
    // carries a mark of its own.
    const QString mark = QStringLiteral("T%1").arg(QRandomGenerator::global()->generate());
    QSOObject qso;
    qso.setCall(mark);
    qso.setRx_frequency(14.074);
    qso.setTx_frequency(14.074);
    reports.udpLogReport(qso);
    const QByteArray call = QStringLiteral("<call>%1</call>").arg(mark).toUtf8();
    // The listener logs the datagram before the display shows it.
    ASSERT_TRUE(TestWait::until([&] {
        contestwatch.hasLogged(call); // reads what has arrived
        const QByteArray seen = contestwatch.log();
        const qsizetype heard = seen.indexOf(call);
        const qsizetype shown = heard < 0 ? -1 : seen.indexOf("messsageReceived:[", heard);
        return shown >= 0 && seen.indexOf(call, shown) > shown;
    })) << contestwatch.log().constData();
    const QByteArray log = contestwatch.log();
    EXPECT_TRUE(log.contains("socketCallback\n"));
    EXPECT_TRUE(log.contains("<contactinfo>"));
    EXPECT_TRUE(log.contains("<rxfreq>1407400</rxfreq>"));

    QByteArray longer = mark.toUtf8() + QByteArray(1024, 'x') + "TAIL";
    QUdpSocket sender;
    sender.writeDatagram(longer, QHostAddress(QStringLiteral("127.255.255.255")), 12060);
    ASSERT_TRUE(contestwatch.logged("cut to its first 1024"));
    EXPECT_TRUE(contestwatch.logged(longer.left(1024) + "]"));
    EXPECT_FALSE(contestwatch.log().contains("xTAIL"));
}
