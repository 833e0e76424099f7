#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// How the audio objects read the values of the radio's status lines: numbers
// leniently (blanks skipped, reading stops at the first character that does
// not fit, no digits read as 0), flags as the radio writes them.
class StatusValueText
{
public:
    static qint64 integer(QStringView text);
    // True when the text begins (after blanks, a sign and zeros) with "Y",
    // "y", "T", "t" or a digit 1 to 9.
    static bool flag(QStringView text);
    // The status text split at every single space; the line ends at the
    // first line feed.
    static QStringList tokens(QStringView rest);
};
