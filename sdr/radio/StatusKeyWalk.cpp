/*
 * Splits a status line into key=value pairs and converts the words found there. The walk turns
 * each key into a code through the caller's table, asks the caller which reader fits, and hands
 * the value to its apply function before moving on. The scanner's position is the only state
 * carried from one pair to the next, so each branch must leave it at the end of the current value.
 */
#include "sdr/radio/StatusKeyWalk.h"

#include "platform/DebugLog.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"

#include <algorithm>
#include <limits>

namespace {

const QString valueEnds = QStringLiteral(" \n");

// Reads one value; false when a numeric reader found no number.
bool readValue(StatusScanner &scanner, StatusValueReader reader, StatusValue &value)
{
    // Numeric readers break out of the switch to drop trailing characters, so "25.5" read as an
    // integer gives 25 and the ".5" does not start the next key. Text readers return at once.
    switch (reader) {
    case StatusValueReader::Integer:
        if (!scanner.scanInteger(value.integer))
            return false;
        break;
    case StatusValueReader::Double:
        if (!scanner.scanDouble(value.number))
            return false;
        break;
    case StatusValueReader::Word:
        value.text = scanner.scanUpTo(QLatin1Char(' '));
        return true;
    case StatusValueReader::WordOrNewline:
        value.text = scanner.scanUpToAnyOf(valueEnds);
        return true;
    case StatusValueReader::RestOfLine:
        value.text = scanner.scanUpTo(QLatin1Char('\n'));
        return true;
    }
    // Whatever trails the number belongs to this value, not to the next key.
    scanner.scanUpToAnyOf(valueEnds);
    return true;
}

QStringView afterSpacesAndSign(QStringView word)
{
    qsizetype at = 0;
    while (at < word.size() && word.at(at).isSpace())
        ++at;
    if (at < word.size() && (word.at(at) == QLatin1Char('+') || word.at(at) == QLatin1Char('-')))
        ++at;
    return word.mid(at);
}

} // namespace

void StatusKeyWalk::walk(StatusScanner &scanner, const StatusTokenTable &table, const ReaderFor &readerFor,
                         const Apply &apply, const QString &parserName)
{
    while (!scanner.atEnd()) {
        const QString key = scanner.scanUpTo(QLatin1Char('='));
        scanner.scanCharacter(QLatin1Char('='));
        const int code = table.code(key);
        // Code 0 stands for a name the table does not hold, so no real key may use it.
        if (code == 0) {
            scanner.scanUpToAnyOf(valueEnds);
        } else {
            // Remembered so that the log line can quote the value from its beginning after a
            // failed read.
            const qsizetype valueStart = scanner.position();
            const StatusValueReader reader = readerFor(code);
            StatusValue value;
            if (readValue(scanner, reader, value)) {
                apply(code, value);
            } else {
                scanner.scanUpToAnyOf(valueEnds);
                const QString given = scanner.text().mid(valueStart, scanner.position() - valueStart);
                debugLog(QStringLiteral("Radio:%1:value [%2] of key [%3] is not a number, key skipped")
                             .arg(parserName, given, key));
            }
        }
        scanner.skipAnyOf(valueEnds);
    }
}

bool StatusKeyWalk::boolValue(QStringView word)
{
    QStringView rest = afterSpacesAndSign(word);
    // Leading zeros do not decide the result: "-01" comes down to "1" and is true, while "000"
    // comes down to nothing and is false.
    while (rest.startsWith(QLatin1Char('0')))
        rest = rest.mid(1);
    if (rest.isEmpty())
        return false;
    const QChar first = rest.at(0);
    return first == QLatin1Char('Y') || first == QLatin1Char('y') || first == QLatin1Char('T')
        || first == QLatin1Char('t') || (first >= QLatin1Char('1') && first <= QLatin1Char('9'));
}

qint64 StatusKeyWalk::integerValue(QStringView word)
{
    qsizetype at = 0;
    while (at < word.size() && word.at(at).isSpace())
        ++at;
    // Spaces are skipped beforehand and the scan runs on a copy, so the caller's own scanner does
    // not move.
    StatusScanner scanner(word.mid(at).toString());
    qint64 value = 0;
    return scanner.scanInteger(value) ? value : 0;
}

double StatusKeyWalk::doubleValue(QStringView word)
{
    qsizetype at = 0;
    while (at < word.size() && word.at(at).isSpace())
        ++at;
    StatusScanner scanner(word.mid(at).toString());
    double value = 0.0;
    return scanner.scanDouble(value) ? value : 0.0;
}

qint64 StatusKeyWalk::integerFromText(QStringView word)
{
    // Out-of-range numbers stop at the nearest limit instead of wrapping: -3000000000 becomes
    // -2147483648.
    return std::clamp<qint64>(integerValue(word), std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max());
}

std::optional<int> StatusKeyWalk::codeValue(const StatusTokenTable &table, QStringView word)
{
    const int code = table.code(word);
    return code == 0 ? std::nullopt : std::optional<int>(code);
}

QString StatusKeyWalk::iambicModeChoice(qint64 value)
{
    return value == 0 ? QStringLiteral("A") : QStringLiteral("B");
}
