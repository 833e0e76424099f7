#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"

// The WinKeyer on the PTT/keyer port (CW method 4).

void MyRadioController::sendWKUSBCW(const QString &text)
{
    // No WinKeyer sender: the batch ends at once so the poll does not stay
    // paused for it.
    debugLog(QStringLiteral("sendWKUSBCW: no WinKeyer sender; %1 characters not sent").arg(text.size()));
    cwSending(false);
}

void MyRadioController::clearWinKeyerBuffer() {}

bool MyRadioController::winKeyerBusy() const { return false; }
