#include "rig/hamlib/RigctldCommandSet.h"

// The daemon keys the radio only when it was started with a PTT type that
// reaches it (-P RIG); it answers the request either way.
bool RigctldCommandSet::setRadioPTT(bool transmit)
{
    if (!m_selected.load())
        return false;
    setPTT(transmit);
    return true;
}
