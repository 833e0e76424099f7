/*
 * Checks IP address texts with the system's own parser and passes on the operator's broadcast
 * address only if it parses.
 */
#include "integration/broadcast/BroadcastAddress.h"

#include "platform/DebugLog.h"

#include <QSysInfo>

#include <arpa/inet.h>

bool BroadcastAddress::isValidIpAddress(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QByteArray bytes = text.toLatin1();
    // Sized for IPv6, the larger of the two results, since both attempts write into this buffer.
    unsigned char parsed[sizeof(in6_addr)] = {};
    return inet_pton(AF_INET, bytes.constData(), parsed) == 1 || inet_pton(AF_INET6, bytes.constData(), parsed) == 1;
}

QString BroadcastAddress::macName()
{
    return QSysInfo::machineHostName();
}

QString BroadcastAddress::userBroadcastAddress(bool stored, const QString &text)
{
    // An address that is not stored returns without a log line, unlike an invalid one.
    if (!stored)
        return QString();
    if (isValidIpAddress(text)) {
        debugLog(QStringLiteral("getNetInterface:user supplied broadcast_ip_address: %1").arg(text));
        return text;
    }
    debugLog(QStringLiteral("getNetInterface:invalid user supplied broadcast_ip_address: [%1]").arg(text));
    return QString();
}
