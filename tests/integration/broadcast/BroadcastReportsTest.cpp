// The two broadcast channels over real UDP: the interface choice aims them at
// 127.255.255.255 through an injected interface list, and a socket on this
// computer receives what they send.

#include "integration/broadcast/BroadcastAddress.h"
#include "integration/broadcast/BroadcastReports.h"
#include "platform/desktop/NetworkReachability.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <net/if.h>
#include <thread>

namespace {

// Flags of an interface the choice accepts. Tests spoil an entry by adding IFF_LOOPBACK or by
// leaving out IFF_RUNNING.
constexpr unsigned int broadcastFlags = IFF_UP | IFF_RUNNING | IFF_BROADCAST;

NetInterfaceEntry entry(const char *name, unsigned int flags, const char *address, const char *broadcast)
{
    return NetInterfaceEntry{QString::fromLatin1(name), flags, QString::fromLatin1(address),
                             QStringLiteral("255.0.0.0"), QString::fromLatin1(broadcast)};
}

// Runs the interface choice over the given list.
struct InjectedInterfaces
{
    // Takes effect for the whole process, because the lister is set through a static function.
    // Keep the object alive until getNetInterface has been called.
    explicit InjectedInterfaces(QList<NetInterfaceEntry> entries)
    {
        // The lambda holds its own copy of the list, so it stays valid after the constructor's
        // argument is gone.
        NetworkReachability::setInterfaceLister([entries] { return std::optional(entries); });
    }
    // An empty function takes the injected list out again, so that it does not leak into the tests
    // that run next in this process.
    ~InjectedInterfaces() { NetworkReachability::setInterfaceLister({}); }
};

// The city is a parameter so that a test can make the report as long as it likes; the other fields
// are fixed because the expected texts name them.
QSOObject loggedContact(const QString &city = QStringLiteral("Boston"))
{
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC"));
    qso.setRx_frequency(14.074);
    qso.setCity(city);
    return qso;
}

} // namespace

// Gives each test two fresh listeners and a reports object already aimed at them. A test turns a
// switch on, sends a report and reads it back with next().
class BroadcastChannels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port. The number is known only after the bind, so
        // this must come before setPorts.
        for (QUdpSocket *socket : {&textListener, &xmlListener})
            ASSERT_TRUE(socket->bind(QHostAddress::AnyIPv4, 0));
        reports.setPorts(textListener.localPort(), xmlListener.localPort());
        InjectedInterfaces loopback({entry("test0", broadcastFlags, "127.0.0.1", "127.255.255.255")});
        NetInterfaceAddresses addresses;
        ASSERT_TRUE(NetworkReachability::getNetInterface(&addresses));
        reports.setBroadcastIp(addresses.broadcast);
    }

    // Waits for one datagram and takes it off the socket. If none comes in time the result is
    // empty, so the caller's comparison fails instead of the test hanging.
    static QByteArray next(QUdpSocket &socket)
    {
        if (!TestWait::until([&] { return socket.hasPendingDatagrams(); }))
            return QByteArray();
        return socket.receiveDatagram().data();
    }

    QUdpSocket textListener;
    QUdpSocket xmlListener;
    // The third function supplies the OpCall and the fourth the station name, which also follows
    // the number in every text datagram checked here. The first two are left empty.
    BroadcastReports reports{{{}, {}, [] { return QStringLiteral("N0CALL"); }, [] { return QStringLiteral("shack pc"); }}};
};

TEST_F(BroadcastChannels, NumbersStartAtOneAgainAfterTheSwitchWentOffAndOn)
{
    reports.setTextSwitch(true);
    reports.udpRotorStatusReport(QStringLiteral("Immediate Stop"));
    // The number is padded with zeros to eight digits, and one space separates it from the station
    // name.
    EXPECT_EQ(next(textListener), QByteArray("00000001 shack pc [Rotor Report:Status:Immediate Stop]"));
    reports.udpLogReport(loggedContact());
    EXPECT_TRUE(next(textListener).startsWith("00000002 shack pc [Log Report:Call:K1ABC, RxMHz:14.07400"));

    LogCapture log;
    reports.setTextSwitch(false);
    // Nothing is read here, but a datagram sent by mistake would wait in the listener and be
    // returned by the last next() in place of "again".
    reports.udpRotorStatusReport(QStringLiteral("ignored while off"));
    // The first switch-off closed the socket, so this second one finds nothing open and takes the
    // "port not open" path.
    reports.setTextSwitch(false);
    EXPECT_TRUE(log.contains(QStringLiteral("closeUdpPort:udp_socket:[")));
    EXPECT_TRUE(log.contains(QStringLiteral("closeUdpPort:port not open")));
    reports.setTextSwitch(true);
    reports.udpRotorStatusReport(QStringLiteral("again"));
    // Two numbers were used before the switch went off; going on from there would give 00000003.
    EXPECT_EQ(next(textListener), QByteArray("00000001 shack pc [Rotor Report:Status:again]"));
}

// A receiver can take a gap in the numbers for a lost datagram, so a number counts as used only
// when its datagram went out.
TEST_F(BroadcastChannels, AFailedSendKeepsItsNumberForTheNextDatagram)
{
    reports.setTextSwitch(true);
    reports.udpLogReport(loggedContact());
    EXPECT_TRUE(next(textListener).startsWith("00000001 "));
    // An IPv4 UDP datagram carries at most 65507 bytes (65535 less 20 for the IP header and 8 for
    // the UDP header), so a city of 70000 characters makes the send fail.
    LogCapture log;
    // Larger than any UDP datagram can be.
    reports.udpLogReport(loggedContact(QString(70000, QLatin1Char('x'))));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("sendBroadcastPacket:Could not send broadcast to port: ")));
    reports.udpRotorReport(10, false, 20);
    // The failed report would have been number 2, and this one gets it. The false argument shows
    // up as LongPath:0.
    EXPECT_EQ(next(textListener), QByteArray("00000002 shack pc [Rotor Report:Bearing:10.0, LongPath:0, Distance:20.0]"));
}

// The counter and the socket are shared by all callers. Two threads reading the same counter value
// would send a number twice, and the set below would come out smaller than 100.
TEST_F(BroadcastChannels, ReportsFromManyThreadsGetEveryNumberOnce)
{
    reports.setTextSwitch(true);
    constexpr int threads = 4;
    // Being constexpr, this can be read inside the lambda without being captured.
    constexpr int each = 25;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([this] {
            for (int i = 0; i < each; ++i)
                reports.udpAzElRotorReport(1, 2);
        });
    // Reading starts only after all senders have ended, so the 100 datagrams wait in the
    // listener's receive buffer and must fit there.
    for (std::thread &sender : senders)
        sender.join();
    QSet<int> numbers;
    // The first eight characters are the number, and toInt reads them as decimal despite the
    // leading zeros: "00000025" gives 25. Order of arrival does not matter to the set.
    for (int i = 0; i < threads * each; ++i)
        numbers.insert(next(textListener).left(8).toInt());
    EXPECT_EQ(numbers.size(), threads * each);
    EXPECT_TRUE(numbers.contains(1) && numbers.contains(threads * each));
}

TEST_F(BroadcastChannels, EachSwitchSendsItsOwnChannelAlone)
{
    reports.setXmlSwitch(true);
    DXSpotObject spot;
    spot.megahertz = 14.074;
    spot.mode = QStringLiteral("FT8");
    reports.spotTuneReport(spot);
    const QByteArray info = next(xmlListener);
    // The frequency goes out in units of 10 Hz: 14.074 MHz is 14074000 Hz, written as 1407400. The
    // spot sets no transmit frequency, and TXFreq repeats the same value.
    EXPECT_TRUE(info.contains("<Freq>1407400</Freq>")) << info.constData();
    EXPECT_TRUE(info.contains("<TXFreq>1407400</TXFreq>"));
    EXPECT_TRUE(info.contains("<OpCall>N0CALL</OpCall>"));
    EXPECT_TRUE(info.contains("<StationName>shack pc</StationName>"));
    reports.udpLogReport(loggedContact());
    EXPECT_TRUE(next(xmlListener).contains("<contactinfo>"));
    // Were this to send something, the next read would return it and the dxcall check would fail.
    reports.udpLookupReport(spot); // no contest-logger twin
    reports.udpSpotReport(14.074, 14.074, QStringLiteral("20m"), QStringLiteral("FT8"), QStringLiteral("K1ABC"),
                          QStringLiteral("W3LPL"), QString(), QString(), QDateTime());
    EXPECT_TRUE(next(xmlListener).contains("<dxcall>K1ABC</dxcall>"));
    // This check does not wait. It comes after the XML datagrams of the same reports were
    // received, so a text twin would have had time to arrive.
    EXPECT_FALSE(textListener.hasPendingDatagrams());

    reports.setXmlSwitch(false);
    reports.setTextSwitch(true);
    reports.udpRadioReport(14.074, 14.074, QStringLiteral("20m"), QStringLiteral("FT8"), 100, false);
    EXPECT_TRUE(next(textListener).contains("[Radio Report:RxMHz:14.07400"));
    EXPECT_FALSE(xmlListener.hasPendingDatagrams());
}

// Uses no fixture, because the fixture's SetUp would already have set a broadcast address.
TEST(BroadcastDestination, BeforeAnyInterfaceWasChosenNothingIsSent)
{
    BroadcastReports reports{{}};
    reports.setTextSwitch(true);
    reports.setXmlSwitch(true);
    LogCapture log;
    reports.udpRadioReport(14.074, 14.074, QStringLiteral("20m"), QStringLiteral("FT8"), 100, false);
    reports.udpRadioReport(14.074, 14.074, QStringLiteral("20m"), QStringLiteral("FT8"), 100, false);
    // Two lines for two reports: the opening is tried again for each report, not just once when
    // the switch goes on.
    EXPECT_EQ(log.count(QStringLiteral("openQB_UDPPort:Invalid broadcast address: []")), 2);
    EXPECT_EQ(log.count(QStringLiteral("openN1MMUDPPort:Invalid broadcast address: []")), 2);
}

TEST(BroadcastDestination, AnIpv6UserAddressPassesTheTestButCannotBeOpened)
{
    const QString user = BroadcastAddress::userBroadcastAddress(true, QStringLiteral("ff02::1"));
    EXPECT_EQ(user, QStringLiteral("ff02::1"));
    InjectedInterfaces interfaces({entry("eth0", broadcastFlags, "192.168.1.20", "192.168.1.255")});
    NetInterfaceAddresses addresses;
    ASSERT_TRUE(NetworkReachability::getNetInterface(&addresses, user));
    BroadcastReports reports{{}};
    reports.setBroadcastIp(addresses.broadcast);
    reports.setTextSwitch(true);
    reports.setXmlSwitch(true);
    LogCapture log;
    reports.udpLogReport(loggedContact());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("openQB_UDPPort:Could not set ip address: ")));
    // No setPorts call was made, so 12060 is the port this channel has by default.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("openN1MMUDPPort:Could not set ip address on port 12060,error ")));
}

TEST(BroadcastDestination, ValidAddresses)
{
    // Only a complete IPv4 or IPv6 address passes. Three octets, an octet above 255, a host name
    // and a trailing space are all refused.
    for (const char *good : {"192.168.1.255", "255.255.255.255", "::1", "fe80::1"})
        EXPECT_TRUE(BroadcastAddress::isValidIpAddress(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "192.168.1", "300.1.1.1", "host.example", "192.168.1.255 "})
        EXPECT_FALSE(BroadcastAddress::isValidIpAddress(QString::fromLatin1(bad))) << bad;
    LogCapture log;
    EXPECT_EQ(BroadcastAddress::userBroadcastAddress(true, QStringLiteral("10.0.0")), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("getNetInterface:invalid user supplied broadcast_ip_address: [10.0.0]")));
    // With the first argument false even a valid address is ignored, and the result is empty.
    EXPECT_EQ(BroadcastAddress::userBroadcastAddress(false, QStringLiteral("10.0.0.255")), QString());
}

// lo is passed over for its loopback flag and wlan0 because it is not running. eth0 comes before
// eth1 in the list, so it is chosen though both qualify.
TEST(InterfaceChoice, TheFirstRunningBroadcastInterfaceWinsAndEachIsLogged)
{
    InjectedInterfaces interfaces({
        entry("lo", broadcastFlags | IFF_LOOPBACK, "127.0.0.1", "127.255.255.255"),
        entry("wlan0", IFF_UP | IFF_BROADCAST, "10.0.0.2", "10.255.255.255"),
        entry("eth0", broadcastFlags, "169.254.3.4", "169.254.255.255"),
        entry("eth1", broadcastFlags, "192.168.1.20", "192.168.1.255"),
    });
    LogCapture log;
    NetInterfaceAddresses addresses;
    ASSERT_TRUE(NetworkReachability::getNetInterface(&addresses, QStringLiteral("169.254.0.255"), true));
    EXPECT_EQ(addresses.address, QStringLiteral("169.254.3.4"));
    // Only the broadcast address is replaced by the user's; the interface's own address stays as
    // listed.
    EXPECT_EQ(addresses.broadcast, QStringLiteral("169.254.0.255"));
    // The check mark ends the line of the chosen interface; eth1 qualifies too but its line has no
    // mark.
    EXPECT_TRUE(log.contains(QStringLiteral("getNetInterface:eth0  ip: 169.254.3.4, subnet mask: 255.0.0.0, "
                                            "broadcast: 169.254.255.255 \u2713")));
    EXPECT_TRUE(log.contains(QStringLiteral("getNetInterface:eth1  ip: 192.168.1.20, subnet mask: 255.0.0.0, "
                                            "broadcast: 192.168.1.255 ")));
    EXPECT_FALSE(log.contains(QStringLiteral("wlan0")));
    // 169.254.x.x is the link-local range a computer falls back on when it gets no address. This
    // line gives the broadcast address in use, not the one listed for eth0.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("getNetInterface:APIPA:[eth0] [169.254.3.4] [255.0.0.0] "
                                                       "[169.254.0.255]\nThe link-local address")));
}

TEST(InterfaceChoice, NoQualifyingInterfaceLeavesTheAddressesAlone)
{
    InjectedInterfaces interfaces({entry("lo", broadcastFlags | IFF_LOOPBACK, "127.0.0.1", "127.255.255.255")});
    LogCapture log;
    // Placeholder values make any write to the struct visible after the failed call.
    NetInterfaceAddresses addresses{QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("b")};
    // A user address does not stand in for an interface: with none that qualifies the call still
    // fails.
    EXPECT_FALSE(NetworkReachability::getNetInterface(&addresses, QStringLiteral("10.0.0.255"), true));
    EXPECT_EQ(addresses.broadcast, QStringLiteral("b"));
    EXPECT_TRUE(log.contains(QStringLiteral("getNetInterface:No broadcast interface found")));
    EXPECT_FALSE(NetworkReachability::getNetInterface(nullptr));
}
