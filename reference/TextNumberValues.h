#pragma once

#include <QStringView>

// Forgiving readings of numbers and truth values in data-file text: leading
// blanks are skipped, the longest readable start is taken, and text without
// one reads as 0 or false. Data files are outside input, so nothing here
// fails or throws.
class TextNumberValues
{
public:
    // Optional sign and decimal digits; clamped to the 32-bit range.
    static qint32 intValue(QStringView text);
    // Optional sign, digits, a point and an exponent, in the C locale.
    static double doubleValue(QStringView text);
    // True when the text begins with Y, y, T, t or a digit 1 to 9.
    static bool boolValue(QStringView text);
};
