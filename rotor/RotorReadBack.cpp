/*
 * Asks a rotor for its position and reads the answer in the form its driver uses: a fixed number
 * of bytes, text up to a terminator, or two reads in a row. Each reader takes bytes from the link,
 * passes them to a parser and packs the result into an Outcome. Through fromNumber a reading
 * without a number counts as a failure; stxFrames and rot2prog bypass it for some replies, which
 * then give neither a bearing nor a failure.
 */
#include "rotor/RotorReadBack.h"

#include "platform/DebugLog.h"
#include "rig/serial/DeviceReplyParsers.h"
#include "rotor/RotorDrivers.h"
#include "rotor/RotorLink.h"
#include "rotor/RotorReplies.h"

namespace {

using RotorReadBack::Outcome;

// Read timeouts are given in ticks, 30 to the half second.
constexpr unsigned halfSecond = 30;

Outcome fromNumber(std::optional<double> azimuth, int bytesRead)
{
    Outcome outcome;
    outcome.bytesRead = bytesRead;
    outcome.azimuth = azimuth;
    outcome.failed = !azimuth;
    return outcome;
}

std::optional<double> asDouble(std::optional<int> value)
{
    return value ? std::optional<double>(double(*value)) : std::nullopt;
}

// A short reply is refused before parsing, since the first two digits of "0123" would otherwise
// read as bearing 1. With prefix ";" the reply ";123" gives 123.
Outcome fixedLength(RotorLink &link, int length, unsigned ticks, const QByteArray &prefix)
{
    PString rBuffer;
    const int got = link.readRotorResponse(rBuffer, length, ticks);
    if (got < length)
        return fromNumber(std::nullopt, got);
    return fromNumber(asDouble(RotorReplies::integerAfter(prefix, rBuffer.bytes())), got);
}

Outcome gs232(RotorLink &link)
{
    PString rBuffer;
    const int got = link.readRotorResponseToTerminator('\r', rBuffer, 45);
    if (got == 0)
        return fromNumber(std::nullopt, got);
    const auto position = DeviceReplyParsers::parseGS232AzEl(rBuffer.text().constData(), link.debug());
    return fromNumber(position ? std::optional<double>(position->azimuth) : std::nullopt, got);
}

// Reads a three-byte echo first, then seven bytes starting with "A=". The final readUnsolicited
// runs on both paths, also after a short echo.
Outcome questionMark(RotorLink &link)
{
    PString rBuffer;
    const int echo = link.readRotorResponse(rBuffer, 3, halfSecond);
    Outcome outcome;
    if (echo < 3) {
        outcome = fromNumber(std::nullopt, echo);
    } else {
        const int got = link.readRotorResponse(rBuffer, 7, halfSecond);
        outcome = got < 7 ? fromNumber(std::nullopt, got)
                          : fromNumber(asDouble(RotorReplies::integerAfter("A=", rBuffer.bytes())), got);
    }
    link.readUnsolicited();
    return outcome;
}

Outcome stxFrames(RotorLink &link)
{
    PString rBuffer;
    const int first = link.readRotorResponse(rBuffer, 5, halfSecond);
    // The first frame must be five bytes starting with STX (0x02). Otherwise there is no bearing,
    // but failed stays false; a short second frame does count as a failure.
    if (first < 5 || rBuffer.at(0) != 0x02)
        return Outcome{std::nullopt, false, false, first};
    const int got = link.readRotorResponse(rBuffer, 6, halfSecond);
    if (got < 6)
        return fromNumber(std::nullopt, got);
    return fromNumber(asDouble(RotorReplies::integerThenField(rBuffer.bytes())), got);
}

Outcome rot2prog(RotorLink &link)
{
    PString rBuffer;
    const int got = link.readRotorResponse(rBuffer, 5, 90);
    if (got < 5) {
        debugLog(QStringLiteral("rotorReadBack:received:[%1]").arg(got));
        // A short reply is logged and not counted as a failure; five bytes that give no valid
        // azimuth are.
        return Outcome{std::nullopt, false, false, got};
    }
    return fromNumber(RotorReplies::rot2progAzimuth(rBuffer.bytes()), got);
}

Outcome tenths(RotorLink &link)
{
    PString rBuffer;
    const int got = link.readRotorResponseToTerminator(';', rBuffer, 60);
    if (got < 3)
        return fromNumber(std::nullopt, got);
    return fromNumber(RotorReplies::decimalWithoutSemicolons(rBuffer.bytes()), got);
}

Outcome okDecimal(RotorLink &link)
{
    PString rBuffer;
    const int got = link.readRotorResponseToTerminator('\r', rBuffer, 90);
    if (got == 0)
        return fromNumber(std::nullopt, got);
    return fromNumber(RotorReplies::decimalAfterOK(rBuffer.bytes()), got);
}

} // namespace

namespace RotorReadBack {

Outcome rotorReadBack(RotorLink &link, int driver)
{
    // Returns before anything is sent, so a driver without read-back gets no request.
    if (!RotorDrivers::hasReadBack(driver)) {
        Outcome none;
        none.noReadBack = true;
        return none;
    }
    link.sendRotorSerialCommand(RotorDrivers::readBackRequest(driver));
    switch (driver) {
    case 3: case 12: return fixedLength(link, 4, halfSecond, QByteArray());
    case 11: return fixedLength(link, 4, halfSecond, ";");
    case 4: return gs232(link);
    case 5: case 6: return questionMark(link);
    case 7: return stxFrames(link);
    case 9: return rot2prog(link);
    case 10: return tenths(link);
    case 13: return okDecimal(link);
    default: return Outcome{std::nullopt, false, true, 0};
    }
}

} // namespace RotorReadBack
