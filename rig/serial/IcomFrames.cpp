/*
 * Builds the command bodies for frequency, mode, VFO, clock and split offset, and decodes the BCD
 * numbers in replies. Where radios differ, the builder reads the IcomModel passed in; frame() then
 * adds the address and the framing bytes to a finished body. No value, an empty list or an empty
 * body means there is nothing to send. No state is kept between calls.
 */
#include "rig/serial/IcomFrames.h"

#include "rig/serial/ByteStrings.h"

#include <algorithm>
#include <cmath>

namespace {

// Packs two decimal digits into one byte, 59 as 0x59. A hundreds digit is dropped, so larger
// numbers are split first.
std::uint8_t bcd(int twoDigits) { return std::uint8_t(((twoDigits / 10) % 10) << 4 | (twoDigits % 10)); }

int fromBcd(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

template <std::size_t N> QByteArray bytesOf(const std::array<std::uint8_t, N> &packed)
{
    return QByteArray(reinterpret_cast<const char *>(packed.data()), int(N));
}

// CI-V mode bytes and the native modes they stand for.
struct ModeByte
{
    std::uint8_t byte;
    std::uint32_t mode;
};
constexpr ModeByte modeBytes[] = {{0x00, 7},  {0x01, 12}, {0x02, 24}, {0x03, 1},  {0x04, 34}, {0x05, 18},
                                  {0x06, 22}, {0x07, 2},  {0x08, 35}, {0x12, 48}, {0x13, 49}, {0x17, 50}};

} // namespace

namespace IcomFrames {

PString frame(std::uint8_t address, const QByteArray &body)
{
    QByteArray bytes;
    bytes.append(char(preamble)).append(char(preamble)).append(char(address)).append(char(controller));
    bytes.append(body).append(char(endOfMessage));
    return PString::fromBytes(bytes);
}

std::optional<QByteArray> setFrequency(const IcomModel &model, std::uint64_t hertz)
{
    // Checked before packing: a four-byte radio ends at 99,999,999 Hz, so 144,200,000 gives no
    // value instead of losing its leading 1.
    if (hertz > model.highestHertz())
        return std::nullopt;
    QByteArray body(1, char(0x05));
    if (model.isIC905() && hertz > 9'999'999'999ULL)
        return body + bytesOf(ByteStrings::IcomBCD6(hertz));
    if (model.frequencyBytes == 4)
        return body + bytesOf(ByteStrings::IcomBCD4(hertz));
    return body + bytesOf(ByteStrings::IcomBCD5(hertz));
}

std::uint64_t frequencyAt(const PString &reply, int from, int count)
{
    std::uint64_t hertz = 0;
    // Starts at the last byte, which holds the highest digits. Bytes 00 40 07 14 00 build up as 0,
    // 14, 1407, 140740 and 14074000 Hz.
    for (int i = from + count - 1; i >= from; --i)
        hertz = hertz * 100 + std::uint64_t(fromBcd(reply.at(i)));
    return hertz;
}

QByteArray levelBytes(int level)
{
    const int value = std::clamp(level, 0, 255);
    // Hundreds go in the first byte and the rest in the second: 255 becomes 02 55, 7 becomes 00
    // 07.
    return QByteArray(1, char(bcd(value / 100))) + char(bcd(value % 100));
}

int levelAt(const PString &reply, int from) { return fromBcd(reply.at(from)) * 100 + fromBcd(reply.at(from + 1)); }

std::uint32_t modeOfByte(std::uint8_t modeByte, std::uint32_t fallback)
{
    // The byte alone does not show data mode: 00 gives mode 7 here, though setMode sends it for
    // mode 8 too and tells the two apart by the data frame.
    for (const ModeByte &entry : modeBytes) {
        if (entry.byte == modeByte)
            return entry.mode;
    }
    return fallback;
}

QList<QByteArray> setMode(const IcomModel &model, int mode, const std::function<bool(int)> &hasMode,
                          const FilterNumbers &filters, bool sendFilterWithMode)
{
    const std::uint8_t filter = mode >= 0 && mode < filterSlots ? filters[std::size_t(mode)] : 2;
    auto modeFrame = [&](std::uint8_t modeByte) {
        QByteArray body(1, char(0x06));
        body.append(char(modeByte));
        if (sendFilterWithMode)
            body.append(char(filter));
        return body;
    };
    auto dataFrame = [&](bool on) {
        QByteArray body(1, char(0x1A));
        body.append(char(model.dataSubCommand));
        // The two-byte form carries the filter whenever data is on, whatever sendFilterWithMode
        // says: with sub-command 06 and filter 2 it is 1A 06 01 02 for on and 1A 06 00 00 for off.
        if (model.dataBytes == 2)
            body.append(on ? char(0x01) : char(0x00)).append(on ? char(filter) : char(0x00));
        else
            body.append(on ? char(0x01) : char(0x00));
        return body;
    };
    // A sideband mode sets the data switch too where the radio has one.
    auto sideband = [&](std::uint8_t modeByte, int dataMode, bool dataOn) -> QList<QByteArray> {
        // dataMode serves just to ask whether the radio has the switch. Mode 7 on a radio with
        // mode 8 sends data off as well, or a switch left on by mode 8 would stay on.
        if (!hasMode(dataMode))
            return {modeFrame(modeByte)};
        return {modeFrame(modeByte), dataFrame(dataOn)};
    };
    switch (mode) {
    case 1: case 3: case 4: case 5: case 6:
        return {modeFrame(0x03)};
    case 2:
        return {modeFrame(hasMode(2) ? 0x07 : 0x03)};
    case 7: case 11:
        return sideband(0x00, 8, false);
    case 8: case 41:
        return sideband(0x00, 8, true);
    case 12: case 16: case 31: case 38: case 42:
        return sideband(0x01, 13, false);
    case 13: case 40:
        return sideband(0x01, 13, true);
    case 18: case 23: case 39:
        return {modeFrame(hasMode(18) ? 0x05 : 0x01)};
    // Falls back step by step: 06 if the radio has mode 22, else 05 if it has mode 18, else 01.
    case 22:
        return {modeFrame(hasMode(22) ? 0x06 : hasMode(18) ? 0x05 : 0x01)};
    case 24: case 29:
        return {modeFrame(0x02)};
    case 30:
        return {modeFrame(hasMode(30) ? 0x11 : 0x02)};
    case 32: case 34:
        return {modeFrame(0x04)};
    case 33: case 35:
        return {modeFrame(0x08)};
    case 48:
        return {modeFrame(hasMode(48) ? 0x12 : 0x01)};
    case 49:
        return {modeFrame(hasMode(48) ? 0x13 : 0x01)};
    case 50:
        if (hasMode(50))
            return {modeFrame(0x17)};
        return {};
    default:
        return {};
    }
}

QByteArray selectVfo(const IcomModel &model, char vfo)
{
    QByteArray body(1, char(0x07));
    // This form has a single command, so it is returned before vfo is looked at.
    if (model.vfoForm == IcomModel::VfoForm::B0Only)
        return body + char(0xB0);
    if (vfo != '0' && vfo != '1')
        return {};
    const bool mainSub = model.vfoForm == IcomModel::VfoForm::MainSub;
    if (vfo == '0')
        return body + char(mainSub ? 0xD0 : 0x00);
    return body + char(mainSub ? 0xD1 : 0x01);
}

QDateTime clockMoment(const QDateTime &now)
{
    const QTime time = now.time();
    QDateTime minute = now;
    // Dropping the seconds first makes the added 60 land on a whole minute, and QDateTime carries
    // it into hour and date: 23:59:52 on 31 December becomes 00:00 on 1 January.
    minute.setTime(QTime(time.hour(), time.minute()));
    return time.second() >= 51 ? minute.addSecs(60) : minute;
}

QByteArray setTime(IcomModel::Setting setting, const QTime &time)
{
    QByteArray body(1, char(0x1A));
    // The setting bytes go out unchanged, while the time is packed as BCD: setting 00 95 at 14:30
    // gives 1A 05 00 95 14 30.
    body.append(char(0x05)).append(char(setting.upper)).append(char(setting.lower));
    return body.append(char(bcd(time.hour()))).append(char(bcd(time.minute())));
}

QByteArray setDate(IcomModel::Setting setting, const QDate &date)
{
    QByteArray body(1, char(0x1A));
    body.append(char(0x05)).append(char(setting.upper)).append(char(setting.lower));
    body.append(char(bcd(date.year() / 100))).append(char(bcd(date.year() % 100)));
    return body.append(char(bcd(date.month()))).append(char(bcd(date.day())));
}

QByteArray splitOffset(double kilohertz)
{
    // The fraction is cut and the sign is sent apart from the digits, so -12.7 kHz ends in 12 00
    // 00 01.
    const auto k = std::uint64_t(std::trunc(std::fabs(kilohertz)));
    QByteArray body(1, char(0x1A));
    body.append(char(0x05)).append(char(0x00)).append(char(0x44));
    body.append(char(bcd(int(k % 100)))).append(char(bcd(int((k / 100) % 100)))).append(char(bcd(int((k / 10000) % 100))));
    return body.append(kilohertz < 0 ? char(0x01) : char(0x00));
}

} // namespace IcomFrames
