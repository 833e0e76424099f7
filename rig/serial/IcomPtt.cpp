#include "rig/serial/IcomCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

// The CI-V transmit command of the Icom transceivers that take one.

namespace {

constexpr int icomPttReplyLength = 6;

bool icomTakesTransmitCommand(int type)
{
    return (type >= 25 && type <= 29) || (type >= 35 && type <= 63) || type == IcomModel::xieguG90
        || type == IcomModel::xieguX6100;
}

} // namespace

bool IcomCommandSet::setRadioPTT(bool transmit)
{
    if (!m_icom.load() || !icomTakesTransmitCommand(model().radioType))
        return false;
    send(QByteArray::fromHex(transmit ? "1C0001" : "1C0000"));
    readAcknowledgement(icomPttReplyLength);
    return true;
}
