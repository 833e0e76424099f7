#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

class StatusScanner;
class StatusTokenTable;

// How a key's value is read from a status line.
enum class StatusValueReader {
    Integer,       // optional sign and decimal digits
    Double,        // a decimal number
    Word,          // up to the next space
    WordOrNewline, // up to the next space or newline
    RestOfLine,    // up to the newline, spaces included
};

// One value as its reader read it: the number for the numeric readers, the
// text for the others.
struct StatusValue
{
    qint64 integer = 0;
    double number = 0.0;
    QString text;
};

// The walk that every key=value status parser shares: the key runs up to "="
// (it may hold spaces), the value is read with the reader the parser names
// for the key's code, unknown keys are skipped up to the next space or
// newline, then spaces and newlines are skipped. A numeric value that is no
// number skips that key alone, with a log line: it never stores another
// key's number under this one. A word without "=" is a key running to the
// end of the line with an empty value.
class StatusKeyWalk
{
public:
    using ReaderFor = std::function<StatusValueReader(int code)>;
    using Apply = std::function<void(int code, const StatusValue &value)>;

    // parserName names the parser in the log line of a skipped value.
    static void walk(StatusScanner &scanner, const StatusTokenTable &table, const ReaderFor &readerFor,
                     const Apply &apply, const QString &parserName);

    // The conversions of the key tables.
    // An integer reader's value as a flag: the radio sends 0 or 1, any other number counts as set.
    static bool flagFromInteger(qint64 value) { return value != 0; }
    // A word's boolean value: YES for a leading "Y", "y", "T", "t" or a
    // non-zero digit (after spaces, a sign and leading zeros).
    static bool boolValue(QStringView word);
    // A word's leading integer, 0 when it does not begin with one.
    static qint64 integerValue(QStringView word);
    // A word's leading decimal number, 0 when it does not begin with one.
    static double doubleValue(QStringView word);
    // The values read from text (interlock and remote-access keys): the
    // leading integer held to the signed 32-bit range, and as a flag.
    static qint64 integerFromText(QStringView word);
    static bool flagFromText(QStringView word) { return flagFromInteger(integerFromText(word)); }
    // A name's code in a table; absent for a name the table does not hold.
    static std::optional<int> codeValue(const StatusTokenTable &table, QStringView word);
    // "iambic_mode": "A" for 0, "B" for any other number.
    static QString iambicModeChoice(qint64 value);
};
