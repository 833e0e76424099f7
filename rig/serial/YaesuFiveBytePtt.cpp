#include "rig/serial/YaesuFiveByteCommandSet.h"

#include "rig/serial/PString.h"

// The five-byte transmit commands: opcode 0F on the older radios, 08 and 88
// on the FT-817 group and the FT-847, whose one-byte answer is taken as it
// stands.

namespace {

bool yaesuUsesOpcode0F(int type)
{
    for (int listed : {80, 81, 83, 85, 86, 89, 92, 98}) {
        if (type == listed)
            return true;
    }
    return false;
}

bool yaesuUsesOpcode08(int type)
{
    for (int listed : {87, 90, 91, 93, 94}) {
        if (type == listed)
            return true;
    }
    return false;
}

constexpr int yaesuPttReplyLimit = 10;

} // namespace

bool YaesuFiveByteCommandSet::setRadioPTT(bool transmit)
{
    const int type = model().radioType;
    if (yaesuUsesOpcode0F(type)) {
        command_d4(0x0F, transmit ? 0x01 : 0x00);
        return true;
    }
    if (!yaesuUsesOpcode08(type))
        return false;
    command_d4(transmit ? 0x08 : 0x88, 0x00);
    PString reply;
    read(reply, yaesuPttReplyLimit, 0);
    return true;
}
