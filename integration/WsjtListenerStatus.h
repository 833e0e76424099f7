#pragma once

#include <QDateTime>

// What the WSJT-X listener tells the heart beat about its silence.
struct WsjtListenerStatus
{
    bool listening = false;
    int port = 0;
    // Invalid while no datagram has come since the listener started.
    QDateTime lastDatagram;
};
