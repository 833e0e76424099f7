#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>

// Who may feed a UDP listener: this computer and the subnets of its own
// interfaces. A datagram can put a contact in the log, raise the window or
// offer a radio, so one from further away is dropped.
class LocalSenderFilter
{
public:
    using Subnet = QPair<QHostAddress, int>;

    LocalSenderFilter() = default;
    explicit LocalSenderFilter(QList<Subnet> subnets);
    // The subnets of the interfaces that are up now.
    static LocalSenderFilter fromLocalInterfaces();

    bool accepts(const QHostAddress &sender) const;

private:
    QList<Subnet> m_subnets;
};
