#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"

// The port router's channels: PTT, CW (WinKey) and the radio's own.

void MyRadioController::sendRouterCW(const QString &text)
{
    // No WinKey channel sender: the batch ends at once so the poll does not
    // stay paused for it.
    debugLog(QStringLiteral("sendRouterCW: no WinKey channel sender; %1 characters not sent").arg(text.size()));
    cwSending(false);
}
