#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Our own converters for the numbered encodings the C library has no
// converter for: NEXTSTEP (ASCII below 0x80, NeXT's Latin letters and
// typography above), Adobe Symbol (Greek letters and mathematical signs
// on the ASCII positions and above 0xA0), and non-lossy ASCII (ASCII with
// backslash escapes: "\\" for a backslash, "\ooo" in octal for 0x80 to 0xFF,
// "\uxxxx" in hex for every other UTF-16 unit). Conversions are lossless:
// nothing when a character has no place in the encoding, or a byte or an
// escape means no character.
namespace EncodingTables {

std::optional<QString> decodeNextStep(const QByteArray &bytes);
std::optional<QByteArray> encodeNextStep(const QString &text);

std::optional<QString> decodeSymbol(const QByteArray &bytes);
std::optional<QByteArray> encodeSymbol(const QString &text);

std::optional<QString> decodeNonLossyAscii(const QByteArray &bytes);
QByteArray encodeNonLossyAscii(const QString &text);

} // namespace EncodingTables
