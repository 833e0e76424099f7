#pragma once

#include <QByteArray>
#include <optional>

// Position replies of the rotor drivers, read from exactly the bytes that
// arrived: a reply is never taken as text running on past its end.
namespace RotorReplies {

// A whole number at the start (after blanks), as "%d" reads it.
std::optional<int> leadingInteger(const QByteArray &bytes);
// After the given prefix ("" for none, ";" or "A=").
std::optional<int> integerAfter(const QByteArray &prefix, const QByteArray &bytes);
// "%d,%s": a number, a comma and at least one further character.
std::optional<int> integerThenField(const QByteArray &bytes);
// "OK%f".
std::optional<double> decimalAfterOK(const QByteArray &bytes);
// Every ";" removed, the rest read as a decimal number.
std::optional<double> decimalWithoutSemicolons(const QByteArray &bytes);
// The five-byte Rot2Prog reply: bytes two to four are hundreds, tens and
// units of the azimuth plus 360. Readings outside 0..360 are refused, so
// line noise is never shown as a bearing.
std::optional<double> rot2progAzimuth(const QByteArray &bytes);

} // namespace RotorReplies
