#include "rig/serial/IcomCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

// The CI-V transmit command of the Icom transceivers that take one.

namespace {

constexpr int pttReplyLength = 6;

bool takesTransmitCommand(int type)
{
    return (type >= 25 && type <= 29) || (type >= 35 && type <= 63) || type == IcomModel::xieguG90
        || type == IcomModel::xieguX6100;
}

} // namespace

bool IcomCommandSet::setRadioPTT(bool transmit)
{
    if (!m_icom.load() || !takesTransmitCommand(model().radioType))
        return false;
    send(QByteArray::fromHex(transmit ? "1C0001" : "1C0000"));
    readAcknowledgement(pttReplyLength);
    return true;
}
