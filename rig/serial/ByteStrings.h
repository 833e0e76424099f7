#pragma once

#include "rig/serial/PString.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Conversions between length-prefixed byte strings and numbers, hexadecimal
// and printable text, and the packed-BCD frequencies of Icom CI-V radios.
// Each returns its result and keeps no state, so the radio, keyer and rotor
// queues may call them at once.
namespace ByteStrings {

// The leading decimal number of the text, as strtol reads it; 0 for none.
std::int32_t pStringToSInt32(const PString &string);
std::int64_t pStringToSInt64(const PString &string);
PString SInt32ToPString(std::int32_t value);
PString SInt64ToPString(std::int64_t value);
PString UInt64ToEightDigitsPString(std::uint64_t value);
PString UInt64ToNineDigitsPString(std::uint64_t value);
// Precision is taken as its absolute value p; a width w other than 0 makes a
// right-aligned field of w + p + 1 characters. Always with a decimal point.
PString floatToString(std::int16_t width, std::int16_t precision, double value);
PString floatToFString(double value);
// The text's leading decimal number (as strtod reads it in the C locale).
double stringToFloat(const PString &string);

// Upper case, at least two digits: 5 is "05", 300 is "12C".
PString numToHex(std::uint32_t value);
// The first eight characters read as hexadecimal; an empty string is 0.
// Anything but 0-9, a-f and A-F is refused.
std::optional<std::uint32_t> hexToNum(const PString &string);

// Each data byte as two upper-case digits and a space.
QByteArray hexPString(const PString &string);
QByteArray hexCString(const std::uint8_t *bytes, int count);
// Printable bytes as they are, every other byte as "<XX>".
QByteArray asciiPString(const PString &string);
// Every byte printable, NUL, line feed or carriage return.
bool isPrintPString(const PString &string);
// The needle's text occurs in the haystack's text (both end at a zero byte).
bool findIPString(const PString &haystack, const PString &needle);
// How the serial debug lines show a byte string: as text when printable,
// else in hexadecimal.
QByteArray logForm(const PString &string);

// The radio's text as the radios send it, in Mac OS Roman: every byte is a
// character, so no reply is lost to an encoding error.
QString stringFromStr255(const PString &string);

// Packed BCD, least significant digit pair first: the last 8 decimal digits
// in 4 bytes, the last 10 in 5, and in 6 the value / 10^10 as the sixth.
std::array<std::uint8_t, 4> IcomBCD4(std::uint64_t value);
std::array<std::uint8_t, 5> IcomBCD5(std::uint64_t value);
std::array<std::uint8_t, 6> IcomBCD6(std::uint64_t value);

} // namespace ByteStrings
