#include "rig/core/MyRadioController.h"

#include <QColor>

// The CW keyer: its queue, the fetch tick, the batches of each method, DTR
// keying, cancel and repeat.

void MyRadioController::sendCWMacro(const QString &) {}
void MyRadioController::cwSending(bool sending) { m_pollingDisabled = sending; }
void MyRadioController::cancelCW() {}
void MyRadioController::cancelRepeat() {}
bool MyRadioController::cwTypeAhead() const { return false; }
int MyRadioController::cwSpeedWPM() const { return 24; }
void MyRadioController::appendStatusString(const QString &, const QColor &, bool) {}
bool MyRadioController::wkusbKeying() const { return false; }
bool MyRadioController::dtrRtsKeying() const { return false; }
bool MyRadioController::routerKeying() const { return false; }
bool MyRadioController::radioKeying() const { return false; }
