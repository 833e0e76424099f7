/*
 * Decides whether a sender's address is loopback or lies in one of a fixed list of subnets, which
 * fromLocalInterfaces can collect from the running interfaces.
 */
#include "platform/LocalSenderFilter.h"

#include <QNetworkInterface>

LocalSenderFilter::LocalSenderFilter(QList<Subnet> subnets)
    : m_subnets(std::move(subnets))
{
}

LocalSenderFilter LocalSenderFilter::fromLocalInterfaces()
{
    // A snapshot: an interface that comes up later is not covered until a new filter is made.
    QList<Subnet> subnets;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.prefixLength() >= 0)
                subnets.append({entry.ip(), entry.prefixLength()});
        }
    }
    return LocalSenderFilter(subnets);
}

bool LocalSenderFilter::accepts(const QHostAddress &sender) const
{
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    // A sender on an IPv6 socket may arrive as an IPv4-mapped address.
    const QHostAddress address = isV4 ? QHostAddress(v4) : sender;
    if (address.isLoopback())
        return true;
    for (const Subnet &subnet : m_subnets) {
        // Only the leading prefix bits are compared, so the interface's own address serves as the
        // subnet.
        if (address.isInSubnet(subnet.first, subnet.second))
            return true;
    }
    return false;
}
