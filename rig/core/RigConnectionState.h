#pragma once

#include "rig/core/RigDriverStart.h"

#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

// The rig controller's connection state: the ports, the open and the
// driver start, the echo, the SDR connection and the flags the main thread
// and the queues share. Made with no port and rig control off.
struct RigConnectionState
{
    int radio_serial_fd = -1;
    // Read by the keyer's thread while the port opens and closes elsewhere.
    std::atomic<int> ptt_fd{-1};
    // The VOX state the radio-CW sender keeps before it switches VOX on.
    std::atomic<bool> vox_default_state{false};
    int echo_fd = -1;
    int radioRead = -1;
    int radioWrite = -1;
    std::atomic<bool> _vfo{false};
    std::atomic<bool> _radioJustOpened{false};
    // TCI spot clearing is allowed; not until the radio has answered.
    std::atomic<bool> _sunCanClear{false};
    std::atomic<bool> quitting{false};
    // Set on the open/close queue, read by the poll and the tune requests.
    std::atomic<bool> portOpen{false};
    QString savedPort;
    RigDriverStart start;   // main thread
    RigDriverStart running; // open/close queue
    mutable std::mutex echoMutex;
    QString echoFormat;
    std::uint8_t echoIcomAddress = 0;
    QString openedPortName;
    bool microHamReady = false;
    std::atomic<int> _radioConnectionState{0};
    std::atomic<bool> _waitingFlexDiscovery{false};
    std::atomic<bool> app_running{true};
    std::atomic<bool> debug{false};
    std::atomic<bool> started{false};
    QSet<QString> _native_modes;
};
