#include "rig/serial/TenTecCommandSet.h"

// The Ten-Tec transceivers that key on a command: the Argonaut VI, Orion
// and Eagle.
bool TenTecCommandSet::setRadioPTT(bool transmit)
{
    const Kind radio = kind();
    if (radio != Kind::ArgonautVI && radio != Kind::Orion && radio != Kind::Eagle)
        return false;
    send(transmit ? "*TK\r" : "*TU\r");
    return true;
}
