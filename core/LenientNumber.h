#pragma once

#include <QByteArrayView>
#include <QStringView>

// Reads the number at the start of a text the forgiving way outside data and
// the operator's typing need: leading blanks are skipped, reading stops at the
// first character that does not belong to the number, and a text with no
// number reads as 0. In bytes the ASCII blanks count as blanks, in text every
// character QChar::isSpace() accepts; digits are ASCII unless said otherwise.
//
// The readers differ where their callers have always differed (range, what a
// number past it becomes, decimals): pick the one whose rules the stored data
// or the field already follows, not the one that reads best.
class LenientNumber
{
public:
    // Sign and digits; the magnitude saturates at 2147483647 on either side.
    static qint64 leadingInteger(QByteArrayView text);
    static qint64 leadingInteger(QStringView text);

    // Sign and digits; the magnitude saturates at 2^63 - 1 on either side, for
    // the record ids of online logbooks that outgrow 32 bits.
    static qint64 leadingInteger64(QByteArrayView text);
    static qint64 leadingInteger64(QStringView text);

    // Sign, digits, decimal point and exponent; never infinite or NaN (a
    // number past the double range reads as 0).
    static double leadingDouble(QByteArrayView text);

    // As a typed table cell is read: sign, digits, decimal point, and an
    // exponent only when a digit follows its "e". *found says whether any
    // digit was there. A number past the double range reads as infinity.
    static double leadingNumber(QStringView text, bool *found = nullptr);
    // The whole-number part of leadingNumber(), truncated and clamped to the
    // full int range.
    static int leadingWholeNumber(QStringView text, bool *found = nullptr);

    // As a typed serial-number field is read: the trimmed text's sign and
    // digits, no more than ten characters of them; 0 when those do not make an
    // int (no digit, a number past the int range, or among them a digit of
    // another script, which QString::toInt() refuses).
    static int leadingFieldInteger(QStringView text);
};
