#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// How the SDR objects read a boxed value that a caller or the radio stored: a
// flag and an integer are taken alike, text is read leniently (leading blanks
// skipped, reading stops at the first character that does not fit), and an
// absent value reads as 0, false or empty text.
class BoxedValue
{
public:
    // The truth value: non-zero numbers; text beginning (after blanks, a
    // sign and zeros) with "Y", "y", "T", "t" or a digit 1 to 9.
    static bool truth(const QVariant &value);
    // The integer value: a flag is 1 or 0, a real its integer part, text its
    // leading decimal number.
    static qint64 integer(const QVariant &value);
    static float real(const QVariant &value);
    // The value as command text: a flag writes 1 or 0, a number its decimal text.
    static QString text(const QVariant &value);

    // The leading, optionally signed decimal integer of text (after blanks);
    // 0 without one. Saturates instead of overflowing.
    static qint64 leadingInteger(QStringView text, qsizetype *consumed = nullptr);
    // The leading decimal number of text (after blanks); 0 without one.
    static float leadingReal(QStringView text, qsizetype *consumed = nullptr);
    static bool flagFromText(QStringView text);
};
