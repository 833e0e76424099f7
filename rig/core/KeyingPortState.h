#pragma once

#include "rig/core/ModemLines.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

// What the keyer window and the WinKeyer, made elsewhere, do when the
// PTT/keyer port opens and closes and when the VOX state is shown. A member
// left empty does nothing; initWKUSB left empty answers NO.
struct KeyingHooks
{
    // The WinKeyer's start-up handshake on the open PTT/keyer port.
    std::function<bool()> initWKUSB;
    // Stops the WinKeyer's read channel and closes its host link.
    std::function<void()> closeWKUSB;
    // The keyer window's VOX field: "VOX" or ""; main thread.
    std::function<void(const QString &text)> showVoxStatus;
    // The keyer window's controls and its send controls; main thread.
    std::function<void(bool enabled)> enableKeyerControls;
    std::function<void(bool enabled)> enableKeyerSendControls;
};

// The controller's PTT/keyer port: the lock every user of the descriptor
// takes, whether the descriptor is the rig's own, and the hooks above.
struct KeyingPortState
{
    std::recursive_mutex mutex;
    // The descriptor is the rig port's (under mutex): closing keying leaves
    // it open, and it is forgotten once the rig port closes.
    bool shared = false;
    // The path of a port opened for keying alone (under mutex).
    QString openedPath;
    // The port type the modem-line operations follow; -1 until read.
    std::atomic<int> portType{-1};
    KeyingHooks hooks;
    SystemModemLines systemLines;
};
