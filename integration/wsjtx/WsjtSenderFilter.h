#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>

// Who may feed the listener: this computer and the subnets of its own
// interfaces. A datagram can put a contact in the log, so one from further
// away is dropped.
class WsjtSenderFilter
{
public:
    using Subnet = QPair<QHostAddress, int>;

    WsjtSenderFilter() = default;
    explicit WsjtSenderFilter(QList<Subnet> subnets);
    // The subnets of the interfaces that are up now.
    static WsjtSenderFilter fromLocalInterfaces();

    bool accepts(const QHostAddress &sender) const;

private:
    QList<Subnet> m_subnets;
};
