#pragma once

#include <QString>

// The destination side of the broadcasts: which addresses pass as a
// broadcast address, the operator's own broadcast address, and the computer
// name every message carries.
class BroadcastAddress
{
public:
    // True for a dotted IPv4 address or, failing that, an IPv6 address.
    static bool isValidIpAddress(const QString &text);
    // The computer's name (its host name).
    static QString macName();
    // The operator's "broadcast_ip_address" when it is stored and valid,
    // else an empty text; either way the log says which.
    static QString userBroadcastAddress(bool stored, const QString &text);
};
