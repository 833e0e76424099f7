#include "rig/serial/YaesuTextCommandSet.h"

// The Yaesu text family's transmit command: every model of it takes one.
bool YaesuTextCommandSet::setRadioPTT(bool transmit)
{
    if (!model().known())
        return false;
    send(transmit ? "TX1;" : "TX0;");
    return true;
}
