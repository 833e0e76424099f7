/*
 * Turns a driver number and an azimuth into the bytes a rotor controller is sent. The switches in
 * RotorDrivers pick a format by number, and the helpers above them round, clamp or wrap the
 * azimuth and build the frame. Nothing is sent here, and the fixed title list is the only thing
 * kept between calls. An empty PString stands for a command the driver lacks, and hasReadBack()
 * rests on that.
 */
#include "rotor/RotorDrivers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr std::uint8_t STX = 0x02;

PString text(const char *bytes) { return PString::fromBytes(QByteArray(bytes)); }

PString printed(const char *format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return text(buffer);
}

// The 13-byte frame of the Rot2Prog-style controllers: "W", four digits,
// 0x01, "0000", 0x01, the command byte and a closing blank.
PString frame13(int value, std::uint8_t command)
{
    // The value must lie in 0 to 9999, as exactly four characters are copied out of the buffer.
    // rot2progGoto() passes 3600 to 7200 for azimuths from -360 to 720; the stop and the position
    // request pass 0.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", value);
    QByteArray bytes = QByteArray("W") + QByteArray(digits, 4);
    bytes += char(0x01);
    bytes += "0000";
    bytes += char(0x01);
    bytes += char(command);
    bytes += ' ';
    return PString::fromBytes(bytes);
}

PString dcuGoto(double azimuth)
{
    // The clamp comes after the rounding: 359.6 rounds to 360 and is sent as 359, while 7.2 gives
    // "AP1007;".
    const int degrees = std::clamp<int>(RotorDrivers::roundedDegrees(azimuth), 0, 359);
    return printed("AP1%03.0f;", double(degrees));
}

PString gs232Goto(double azimuth)
{
    // Pads to three digits by length: 7 gives "M007" and 45 gives "M045". Nothing is clamped, so
    // 359.7 gives "M360".
    QByteArray digits = QByteArray::number(RotorDrivers::roundedDegrees(azimuth));
    if (digits.size() == 1)
        digits.prepend("00");
    else if (digits.size() == 2)
        digits.prepend("0");
    return PString::fromBytes("M" + digits + "\r");
}

PString onePositionByte(double azimuth)
{
    // The limits keep the position byte within 1 to 253, so a goto never forms the zero byte that
    // stopCommand() sends for this driver. The division drops the fraction: 180 * 255 / 360 gives
    // 127.
    const int position = std::clamp<int>(RotorDrivers::roundedDegrees(azimuth), 2, 358);
    return PString::fromBytes({'P', std::uint8_t(position * 255 / 360)});
}

PString rot2progGoto(double azimuth)
{
    // One turn at most is added or taken off, and exactly 360 stays 360. The frame carries tenths
    // of a degree raised by a full turn: 90.5 becomes (90.5 + 360) * 10 = 4505.
    double a = azimuth;
    if (a > 360.0)
        a -= 360.0;
    if (a < 0.0)
        a += 360.0;
    const float tenths = (float(a) + 360.0f) * 10.0f;
    return frame13(int(std::lround(tenths)), 0x2F);
}

PString tenthsGoto(double azimuth)
{
    // The upper limit is 359.9 because 359.97 would print as 360.0. The zeros are added by size
    // before the number: 45.5 gives "AP1045.5" and then the closing bytes.
    const float a = std::clamp(float(azimuth), 0.0f, 359.9f);
    QByteArray bytes("AP1");
    if (a < 100.0f)
        bytes += '0';
    if (a < 10.0f)
        bytes += '0';
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", double(a));
    bytes += number;
    bytes += "\r;";
    return PString::fromBytes(bytes);
}

} // namespace

namespace RotorDrivers {

const QStringList &driverTitles()
{
    // A title's position is its driver number in the switches below, so a changed order would give
    // a chosen title another driver's commands.
    static const QStringList titles = {
        QStringLiteral("No Rotor"),          QStringLiteral("One-Byte Position"),
        QStringLiteral("DCU-1"),             QStringLiteral("DCU-1 with Read Back"),
        QStringLiteral("Yaesu GS-232"),      QStringLiteral("Decimal Degrees"),
        QStringLiteral("A Decimal Degrees"), QStringLiteral("STX Frames"),
        QStringLiteral("GS-232 No Read Back"), QStringLiteral("Rot2Prog"),
        QStringLiteral("AP1 Tenths"),        QStringLiteral("DCU-1 Semicolon Reply"),
        QStringLiteral("DCU-1 Alternate"),   QStringLiteral("Q Decimal Degrees"),
        QStringLiteral("Bearing Text"),      QStringLiteral("Hamlib rotctld"),
    };
    return titles;
}

int driverForPortType(int portType, int chosenDriver)
{
    constexpr int rotctldPortType = 1; // RotorLink::rotctldPort
    return portType == rotctldPortType ? rotctld : chosenDriver;
}

std::int16_t roundedDegrees(double azimuth) { return std::int16_t(std::lround(azimuth)); }

PString gotoCommand(int driver, double azimuth)
{
    switch (driver) {
    case 1: return onePositionByte(azimuth);
    case 2: case 3: case 11: case 12: return dcuGoto(azimuth);
    case 4: case 8: return gs232Goto(azimuth);
    case 5: return printed("%01.1f\r", azimuth);
    case 6: return printed("A%01.1f\r", azimuth);
    // STX is joined on as an array of its own: written as one literal, "\x02AG" would take the A
    // as a further hex digit of the escape.
    case 7: return PString::fromBytes(QByteArray(1, char(STX)) + "AG" + QByteArray::number(roundedDegrees(azimuth)) + "\r");
    case 9: return rot2progGoto(azimuth);
    case 10: return tenthsGoto(azimuth);
    case 13: return printed("Q%01.2f\r", azimuth);
    case rotctld: return {};
    default: return printed("Bearing: %8.1f\r\n", azimuth);
    }
}

std::optional<PString> gotoFollowUp(int driver)
{
    switch (driver) {
    // These are the drivers whose goto comes from dcuGoto(); the two case lists have to stay in
    // step.
    case 2: case 3: case 11: case 12: return text("AM1;");
    default: return std::nullopt;
    }
}

PString stopCommand(int driver)
{
    switch (driver) {
    // Built from a byte list because text() takes a C string, which would end before the zero
    // byte.
    case 1: return PString::fromBytes({'P', 0x00});
    case 2: case 3: case 10: case 11: case 12: return text(";");
    case 4: case 5: case 6: case 8: case 13: return text("S\r");
    case 7: return PString::fromBytes(QByteArray(1, char(STX)) + "G999\r");
    case 9: return frame13(0, 0x0F);
    default: return {};
    }
}

PString driverStopCommand(int driver)
{
    return driver == stxFrames ? PString::fromBytes(QByteArray(1, char(STX)) + "AM\r") : PString();
}

PString startUpCommand(int driver)
{
    switch (driver) {
    case 6: return text("A\r");
    case 7: return PString::fromBytes(QByteArray(1, char(STX)) + "AS\r");
    default: return {};
    }
}

PString readBackRequest(int driver)
{
    switch (driver) {
    case 3: case 11: case 12: return text("AI1;");
    case 4: return text("C2\r");
    case 5: case 6: return text("?\r");
    case 7: return PString::fromBytes(QByteArray(1, char(STX)) + "A?\r");
    case 9: return frame13(0, 0x1F);
    case 10: return text("BI1;");
    case 13: return text("Y\r");
    default: return {};
    }
}

// Derived from the request itself, so a driver gains read-back by getting a case above. Driver 8
// shares the goto and stop of driver 4 but has no request.
bool hasReadBack(int driver) { return !readBackRequest(driver).isEmpty(); }

double pauseAfterPortOpen(int driver) { return driver == gs232 ? 3.0 : 0.1; }

} // namespace RotorDrivers
