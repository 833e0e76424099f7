#pragma once

#include <QByteArrayView>

// Reads the number at the start of a text the forgiving way outside data
// needs: leading blanks are skipped, reading stops at the first character
// that does not belong to the number, and a text with no number reads as 0.
class LenientNumber
{
public:
    // Sign and digits; values beyond the 32-bit range saturate.
    static qint64 leadingInteger(QByteArrayView text);
    // Sign, digits, decimal point and exponent; never infinite or NaN.
    static double leadingDouble(QByteArrayView text);
};
