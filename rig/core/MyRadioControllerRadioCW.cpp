#include "rig/core/MyRadioController.h"

// CW sent by the radio itself over CAT: each family's text, stop and speed
// commands, and the Elecraft buffer of decoded text.

void MyRadioController::sendRadioCW(const QString &) {}
void MyRadioController::cancelRadioCW() { cwSending(false); }
void MyRadioController::sendRadioCWSpeed(int) {}
void MyRadioController::checkK3Buffer() {}
