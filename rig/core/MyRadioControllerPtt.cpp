#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"

// Keying the transmitter: PTT by the radio set's method, the modem lines,
// the PTT/keyer port, VOX and the FlexRadio tuner.

void MyRadioController::setPTT(const QString &) {}
void MyRadioController::setPTTQueued(const QString &) {}
void MyRadioController::setRadioPTT(bool) {}
void MyRadioController::setDTR(int, bool) {}
void MyRadioController::setRTS(int, bool) {}
bool MyRadioController::openPTTPort() { return false; }
bool MyRadioController::samePorts(const QString &first, const QString &second)
{
    return !first.isEmpty() && first.compare(second, Qt::CaseInsensitive) == 0;
}
bool MyRadioController::getVox() { return false; }
void MyRadioController::setVox(bool) {}
void MyRadioController::restoreVox() {}
void MyRadioController::voxStatusDisplay(bool) {}
void MyRadioController::startAutoTune() {}

// The separate PTT and keyer port belongs to the keyer, which opens none yet.
void MyRadioController::closePTTPort()
{
    if (ptt_fd < 0)
        debugLog(QStringLiteral("closePTTPort:port %1 not open").arg(m_prefs.text(QStringLiteral("radio_ptt_port_name"))));
}
