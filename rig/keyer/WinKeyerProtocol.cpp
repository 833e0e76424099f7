/*
 * Translates between the program's text and speeds and the keyer's bytes, holding no state.
 * encodeText() and bufferedSpeed() build what is written; decode() sorts each received byte by its
 * top two bits, then by printable range.
 */
#include "rig/keyer/WinKeyerProtocol.h"

#include <algorithm>

namespace {

constexpr char mergeProsign = '\x1B';
constexpr char speedCommand = '\x1C';
constexpr std::uint8_t statusBits = 0xC0;
constexpr std::uint8_t speedBits = 0x80;
constexpr int statusBusy = 0x04;
constexpr int statusIdle = 0x00;

} // namespace

QByteArray WinKeyerProtocol::bufferedSpeed(int wordsPerMinute)
{
    QByteArray bytes(1, speedCommand);
    // The speed must fit one byte: 300 is sent as 255, -5 as 0.
    bytes.append(char(std::clamp(wordsPerMinute, 0, 255)));
    return bytes;
}

WinKeyerProtocol::EncodedText WinKeyerProtocol::encodeText(const QString &text)
{
    if (text.isEmpty())
        return {{}, TextError::Empty};
    if (text.size() > maxTextLength)
        return {{}, TextError::TooLong};
    QString merged = text;
    // Only the first "[" is looked at, and only with exactly two characters before the first "]".
    // "[AR]" becomes 0x1B, A, R; "[SOS]" keeps its "[" and loses the "]".
    const qsizetype open = merged.indexOf(QLatin1Char('['));
    if (open >= 0 && merged.indexOf(QLatin1Char(']')) == open + 3)
        merged[open] = QChar(mergeProsign);
    merged.remove(QLatin1Char(']'));
    return {merged.toUtf8(), TextError::None};
}

QString WinKeyerProtocol::hexDump(const QByteArray &bytes)
{
    QString dump;
    dump.reserve(bytes.size() * 3);
    for (char byte : bytes)
        dump += QString::asprintf("%02x ", unsigned(std::uint8_t(byte)));
    return dump;
}

WinKeyerProtocol::Decoded WinKeyerProtocol::decode(std::uint8_t byte)
{
    if ((byte & statusBits) == statusBits) {
        // 0xC4 gives 4, busy; 0xC0 gives 0, idle. Bit 0x20 is ignored.
        const int status = byte & 0x1F;
        if (status == statusBusy)
            return {Kind::Busy, status};
        if (status == statusIdle)
            return {Kind::Idle, status};
        return {Kind::OtherStatus, status};
    }
    if ((byte & statusBits) == speedBits)
        return {Kind::Speed, (byte & 0x3F) + speedPotMinimum};
    // The echo of a keyed character is printable ASCII; anything else is
    // noise on the line or a keyer out of step with us.
    if (byte >= 0x20 && byte < 0x7F)
        return {Kind::Echo, byte};
    return {Kind::Unexpected, byte};
}
