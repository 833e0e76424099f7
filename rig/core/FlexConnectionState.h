#pragma once

#include <QString>

// The SDR connection's states as the logs name them; 2 is connected.
namespace FlexConnectionState {

constexpr int connected = 2;

inline QString name(int state)
{
    switch (state) {
    case 0:
    case 6: return QStringLiteral("disconnected");
    case 1: return QStringLiteral("connecting");
    case 2: return QStringLiteral("connected");
    case 4: return QStringLiteral("connected as gui");
    case 5: return QStringLiteral("disconnecting");
    case 7: return QStringLiteral("timed out");
    case 8: return QStringLiteral("too many gui clients");
    default: return QStringLiteral("unknown");
    }
}

} // namespace FlexConnectionState
