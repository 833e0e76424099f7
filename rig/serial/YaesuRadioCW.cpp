/*
 * Sends one fixed command both to start and to stop, and nothing for empty text or a job already
 * stopped.
 */
#include "rig/serial/YaesuFiveByteCommandSet.h"

namespace {

// The explicit 5 keeps the leading zero bytes, at which a plain literal would end.
const QByteArray yaesuCWCwCommand("\x00\x00\x01\x1B\x70", 5);

} // namespace

QByteArray YaesuFiveByteCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    if (text.isEmpty() || (job.stop && job.stop()))
        return {};
    send(yaesuCWCwCommand);
    return text;
}

void YaesuFiveByteCommandSet::stopRadioCW() { send(yaesuCWCwCommand); }
