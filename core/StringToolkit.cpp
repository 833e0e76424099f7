#include "core/StringToolkit.h"

#include "core/ColumnComparators.h"
#include "core/GridSquare.h"
#include "core/ModeAndBandTables.h"
#include "core/ProcessRunner.h"
#include "core/TextEncodings.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int phoneModeType = 2;

Qt::CaseSensitivity caseSensitivity(bool ignoringCase)
{
    return ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

template<typename Test>
bool allCharactersPass(const QString &text, Test test)
{
    return std::all_of(text.cbegin(), text.cend(), test);
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isPrintableAscii(QChar c)
{
    return c >= u' ' && c <= u'~';
}

bool isOneOf(QChar c, QStringView characters)
{
    return characters.contains(c);
}

// Keeps the characters that pass; the text itself when all of them do.
template<typename Test>
QString keepOnly(const QString &text, Test keep)
{
    if (allCharactersPass(text, keep))
        return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (keep(c))
            result.append(c);
    }
    return result;
}

template<typename Test>
QString trimmed(const QString &text, Test isTrimmed, bool leading, bool trailing)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (leading && begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (trailing && end > begin && isTrimmed(text.at(end - 1)))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QString replaced(const QString &text, const QString &before, const QString &after)
{
    if (!text.contains(before))
        return text;
    QString result = text;
    return result.replace(before, after);
}

bool equalsAnyIgnoringCase(const QString &text, std::initializer_list<const char16_t *> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&](const char16_t *candidate) {
        return text.compare(QStringView(candidate), Qt::CaseInsensitive) == 0;
    });
}

// The value of an all-digit text, capped so long runs of digits cannot overflow.
qint64 cappedDigitValue(const QString &text)
{
    constexpr qint64 cap = 1'000'000'000;
    qint64 value = 0;
    for (QChar c : text) {
        value = std::min(cap, value * 10 + (c.unicode() - u'0'));
    }
    return value;
}

bool isZoneNumber(const QString &text, int highest)
{
    if (text.isEmpty() || !StringToolkit::isAllDigits(text))
        return false;
    const qint64 value = cappedDigitValue(text);
    return value >= 1 && value <= highest;
}

QString joined(const QString &first, const QString &separator, const QString &second)
{
    if (second.isEmpty())
        return first;
    if (first.isEmpty())
        return second;
    return first + separator + second;
}

bool isLineControl(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Length of the line terminator starting at position, 0 when there is none there.
qsizetype terminatorLength(const QString &text, qsizetype position)
{
    const char16_t c = text.at(position).unicode();
    if (c == u'\r')
        return position + 1 < text.size() && text.at(position + 1) == u'\n' ? 2 : 1;
    if (c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029)
        return 1;
    return 0;
}

// Start of the next line after the one starting at position (the text's size at the end).
qsizetype nextLineStart(const QString &text, qsizetype position)
{
    while (position < text.size()) {
        const qsizetype length = terminatorLength(text, position);
        if (length > 0)
            return position + length;
        ++position;
    }
    return position;
}

QString cleanTextAfter(const QString &text, QChar marker)
{
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return QString();
    return trimmed(text.mid(at + 1), CharacterSet::whitespace(), true, true);
}

// The value after the first occurrence of prefix + tag; nothing when that does
// not occur or nothing follows it.
std::optional<QString> tagValueAfter(const QString &text, const QString &prefixedTag)
{
    const qsizetype at = text.indexOf(prefixedTag, 0, Qt::CaseInsensitive);
    if (at < 0 || at + prefixedTag.size() >= text.size())
        return std::nullopt;
    return StringToolkit::stringToTerminator(text.mid(at + prefixedTag.size()));
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringAsciiCase(const char *text, const char *prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || asciiLower(*text) != asciiLower(*prefix))
            return false;
    }
    return true;
}

// Matches "*" (any run) and "?" (one character) over the whole text, going back
// to the last star on a mismatch: linear for patterns with one star.
bool wildcardMatch(QStringView text, QStringView pattern)
{
    qsizetype t = 0, p = 0;
    qsizetype starPattern = -1, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || (pattern[p] != u'*' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starText = t;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// The command's output, or the time-out text naming the command as shown.
QString runCommand(const QString &program, const QStringList &arguments, double timeLimitSeconds,
                   const QString &shownCommand)
{
    const ProcessResult result = ProcessRunner::run(program, arguments, timeLimitSeconds);
    if (result.timedOut) {
        return QStringLiteral("runAsCommand timed out after %1 seconds. [%2]")
            .arg(QString::number(result.elapsedSeconds, 'f', 1), shownCommand);
    }
    return decodeStringData(result.output);
}

const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
const QString apiKeyCharacters = QStringLiteral("0123456789abcdefABCDEF-");
const QString decimalCharacters = QStringLiteral(".0123456789");

} // namespace

bool StringToolkit::containsString(const QString &text, const QString &needle, bool ignoringCase)
{
    return !needle.isEmpty() && text.contains(needle, caseSensitivity(ignoringCase));
}

bool StringToolkit::containsString(const QString &text, const QString &needle)
{
    return containsString(text, needle, false);
}

bool StringToolkit::beginsWithString(const QString &text, const QString &needle, bool ignoringCase)
{
    return !needle.isEmpty() && text.startsWith(needle, caseSensitivity(ignoringCase));
}

bool StringToolkit::isEqualToString(const QString &text, const QString &other, bool ignoringCase)
{
    return !other.isEmpty() && text.compare(other, caseSensitivity(ignoringCase)) == 0;
}

bool StringToolkit::hasPrefixCaseInsensitive(const QString &text, const QString &prefix)
{
    return !text.isEmpty() && !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
}

bool StringToolkit::hasSuffixCaseInsensitive(const QString &text, const QString &suffix)
{
    return !text.isEmpty() && !suffix.isEmpty() && text.endsWith(suffix, Qt::CaseInsensitive);
}

bool StringToolkit::hasPrefixWildCard(const QString &text, const QString &pattern)
{
    if (text.isEmpty() || pattern.isEmpty() || pattern.size() > text.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != u'*' && pattern.at(i) != text.at(i))
            return false;
    }
    return true;
}

bool StringToolkit::matchesWildcard(const QString &text, const QString &pattern)
{
    return !pattern.isEmpty() && wildcardMatch(text, pattern);
}

bool StringToolkit::equalPrefix(const QString &text, const QString &other, qsizetype length)
{
    if (length < 0 || text.size() < length || other.size() < length)
        return false;
    return QStringView(text).left(length) == QStringView(other).left(length);
}

bool StringToolkit::containsCharacterFromSet(const QString &text, const CharacterSet &set)
{
    return std::any_of(text.cbegin(), text.cend(), set);
}

bool StringToolkit::isAllLetters(const QString &text)
{
    return allCharactersPass(text, isAsciiLetter);
}

bool StringToolkit::isAllPotaRef(const QString &text)
{
    return allCharactersPass(text, [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-'; });
}

bool StringToolkit::isAllCW(const QString &text)
{
    return allCharactersPass(text, isPrintableAscii);
}

bool StringToolkit::isAllDigits(const QString &text)
{
    return allCharactersPass(text, isAsciiDigit);
}

bool StringToolkit::isAllDecimalDigits(const QString &text)
{
    return allCharactersPass(text, [](QChar c) { return isOneOf(c, u".0123456789-+"); });
}

bool StringToolkit::isAllDigitsOrDot(const QString &text)
{
    return allCharactersPass(text, [](QChar c) { return isOneOf(c, decimalCharacters); });
}

bool StringToolkit::isAllAlphaNumeric(const QString &text)
{
    return allCharactersPass(text, [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); });
}

bool StringToolkit::validTrackHoursFlags(const QString &text)
{
    return allCharactersPass(text, [](QChar c) { return c == u'0' || c == u'1'; });
}

bool StringToolkit::containsNonAPIKeyChars(const QString &text)
{
    return !allCharactersPass(text, [](QChar c) { return isOneOf(c, apiKeyCharacters); });
}

bool StringToolkit::containsNonAscii(const QString &text)
{
    return !allCharactersPass(text, [](QChar c) { return c.unicode() < 127; });
}

QString StringToolkit::notJustWhiteSpace(const QString &text)
{
    return trimmed(text, CharacterSet::whitespace(), true, true).isEmpty() ? QString() : text;
}

bool StringToolkit::validADIFDate(const QString &text)
{
    return text.size() == 8 && isAllDigits(text);
}

bool StringToolkit::validCqZone(const QString &text)
{
    return isZoneNumber(text, 40);
}

bool StringToolkit::validItuZone(const QString &text)
{
    return isZoneNumber(text, 90);
}

bool StringToolkit::validQSLSentEnumeration(const QString &text)
{
    return equalsAnyIgnoringCase(text, {u"Y", u"N", u"R", u"Q", u"I"});
}

bool StringToolkit::validQSLReceivedEnumeration(const QString &text)
{
    return equalsAnyIgnoringCase(text, {u"Y", u"N", u"R", u"I"});
}

bool StringToolkit::qslStatus(const QString &text)
{
    return !text.isEmpty() && !equalsAnyIgnoringCase(text, {u"N", u"I", u"R"});
}

bool StringToolkit::ignoreQsl(const QString &text)
{
    return equalsAnyIgnoringCase(text, {u"I"});
}

bool StringToolkit::isRSTMode(const QString &mode)
{
    return !mode.isEmpty() && mappedModeType(mode) != phoneModeType;
}

bool StringToolkit::zeroGrid(const QString &text)
{
    if (text.size() == 4)
        return equalsAnyIgnoringCase(text, {u"AA00", u"JJ00"});
    if (text.size() == 6)
        return equalsAnyIgnoringCase(text, {u"AA00aa", u"JJ00aa"});
    return false;
}

bool StringToolkit::validGrid(const QString &text)
{
    return text.size() >= 2 && text.size() <= 8 && validLocator(text) == 0;
}

bool StringToolkit::validGrids(const QString &text)
{
    if (text.size() < 4)
        return true;
    const QStringList items = text.toUpper().split(u',');
    return std::all_of(items.cbegin(), items.cend(), [](const QString &item) {
        return validLocator(trimmed(item, CharacterSet::whitespace(), true, true)) == 0;
    });
}

bool StringToolkit::validGridsOld(const QString &text)
{
    if (text.size() < 4)
        return true;
    const QStringList items = text.toUpper().split(u',');
    return std::all_of(items.cbegin(), items.cend(), [](const QString &item) {
        const QString grid = trimmed(item, CharacterSet::whitespace(), true, true);
        return grid.size() < 4 || validateShortGrid(grid.left(4));
    });
}

bool StringToolkit::sameGrid4Chars(const QString &text, const QString &other)
{
    return equalPrefix(text, other, 4);
}

QString StringToolkit::formattedGrid(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (text.size() == 6)
        return text.left(4).toUpper() + text.right(2).toLower();
    return text.toUpper();
}

QString StringToolkit::stripLeadingAndTrailingBlanks(const QString &text)
{
    return trimmed(text, CharacterSet::whitespace(), true, true);
}

QString StringToolkit::stripLeadingAndTrailingQuotes(const QString &text)
{
    return trimmed(text, [](QChar c) { return c == u'"'; }, true, true);
}

QString StringToolkit::stripLeadingAndTrailingNewLines(const QString &text)
{
    return trimmed(text, CharacterSet::newlines(), true, true);
}

QString StringToolkit::trimWhiteSpace(const QString &text)
{
    return trimmed(text, CharacterSet::whitespaceAndNewlines(), true, true);
}

QString StringToolkit::sanitize(const QString &text)
{
    const CharacterSet kept = CharacterSet::alphanumerics().united(CharacterSet::fromCharacters(u".,/-"));
    return trimmed(text, kept.inverted(), true, true);
}

QString StringToolkit::stripTrailingSpaces(const QString &text)
{
    return trimmed(text, CharacterSet::whitespace(), false, true);
}

QString StringToolkit::stripTrailingNumbers(const QString &text)
{
    return trimmed(text, CharacterSet::decimalDigits(), false, true);
}

QString StringToolkit::stripTrailingComma(const QString &text)
{
    return text.endsWith(u',') ? text.chopped(1) : text;
}

QString StringToolkit::removeCharactersInSet(const QString &text, const CharacterSet &set)
{
    return keepOnly(text, set.inverted());
}

QString StringToolkit::removeBadControls(const QString &text)
{
    const CharacterSet controls = CharacterSet::controls();
    return keepOnly(text, [&](QChar c) { return !controls(c) || c == u'\t' || isLineControl(c); });
}

QString StringToolkit::removeNonAscii(const QString &text)
{
    return keepOnly(text, CharacterSet::alphanumerics().united(CharacterSet::fromCharacters(u" .,")));
}

QString StringToolkit::removeNonCW(const QString &text)
{
    return keepOnly(text, isPrintableAscii);
}

QString StringToolkit::removeNonDecimal(const QString &text)
{
    return keepOnly(text, [](QChar c) { return isOneOf(c, decimalCharacters); });
}

QString StringToolkit::removeNonDecimalNumbers(const QString &text)
{
    return removeNonDecimal(text);
}

QString StringToolkit::removeNonHex(const QString &text)
{
    return keepOnly(text, [](QChar c) { return isOneOf(c, hexDigits); });
}

QString StringToolkit::removeNonDigits(const QString &text)
{
    return keepOnly(text, isAsciiDigit);
}

QString StringToolkit::removeNonAPIKeyChars(const QString &text)
{
    return keepOnly(text, [](QChar c) { return isOneOf(c, apiKeyCharacters); });
}

QString StringToolkit::removeAllQuotes(const QString &text)
{
    return keepOnly(text, [](QChar c) { return c != u'"' && c != u'\''; });
}

QString StringToolkit::removeTabsAndReturns(const QString &text)
{
    return keepOnly(text, [](QChar c) { return c != u'\t' && !isLineControl(c); });
}

QString StringToolkit::removeLineControls(const QString &text)
{
    return keepOnly(text, [](QChar c) { return !isLineControl(c); });
}

QString StringToolkit::removeOutsideBraces(const QString &text)
{
    if (!text.startsWith(u'<') || !text.endsWith(u'>'))
        return text;
    return keepOnly(text, [](QChar c) { return c != u'<' && c != u'>'; });
}

QString StringToolkit::removeQuotes(const QString &text)
{
    return replaced(text, QStringLiteral("\""), QString());
}

QString StringToolkit::removeString(const QString &text, const QString &unwanted)
{
    if (unwanted.isEmpty())
        return text;
    return replaced(text, unwanted, QString());
}

QString StringToolkit::removeAllSpaces(const QString &text)
{
    return replaced(text, QStringLiteral(" "), QString());
}

QString StringToolkit::stripAsterisk(const QString &text)
{
    return replaced(text, QStringLiteral("*"), QString());
}

QString StringToolkit::escapedFileName(const QString &text)
{
    return replaced(text, QStringLiteral("/"), QStringLiteral("_"));
}

QString StringToolkit::fixAmpersand(const QString &text)
{
    return replaced(text, QStringLiteral("&"), QStringLiteral("And"));
}

QString StringToolkit::expandMeters(const QString &text)
{
    return replaced(text, QStringLiteral("M"), QStringLiteral(" Meters"));
}

QString StringToolkit::cutNumbers(const QString &text)
{
    return replaced(replaced(text, QStringLiteral("9"), QStringLiteral("N")), QStringLiteral("0"), QStringLiteral("T"));
}

QString StringToolkit::newlineToCR(const QString &text)
{
    return replaced(text, QStringLiteral("\n"), QStringLiteral("\r"));
}

QString StringToolkit::unixToWindowsLineEndings(const QString &text)
{
    return replaced(text, QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QString StringToolkit::windowsToUnixLineEndings(const QString &text)
{
    return replaced(text, QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString StringToolkit::replaceLineControlsWith(const QString &text, const QString &replacement)
{
    return replaceCharactersInSet(text, CharacterSet(isLineControl), replacement);
}

// One pass from left to right, so a replacement that holds characters of the
// set is not replaced again.
QString StringToolkit::replaceCharactersInSet(const QString &text, const CharacterSet &set, const QString &replacement)
{
    if (!containsCharacterFromSet(text, set))
        return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (set(c))
            result.append(replacement);
        else
            result.append(c);
    }
    return result;
}

QString StringToolkit::stringWithSubstitute(const QString &text, const QString &substitute, const CharacterSet &set)
{
    return replaceCharactersInSet(text, set, substitute);
}

QString StringToolkit::squashSpaces(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return trimWhiteSpace(collapseSpace(text));
}

QString StringToolkit::collapseSpace(const QString &text)
{
    if (!text.contains(QStringLiteral("  ")))
        return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == u' ' && result.endsWith(u' '))
            continue;
        result.append(c);
    }
    return result;
}

QString StringToolkit::fixDxccNameCaps(const QString &text)
{
    static const std::pair<QString, QString> replacements[] = {
        {QStringLiteral(" D'ivoire"), QStringLiteral(" d'Ivoire")},
        {QStringLiteral(" The "), QStringLiteral(" the ")},
        {QStringLiteral(" And "), QStringLiteral(" and ")},
        {QStringLiteral(" Of "), QStringLiteral(" of ")},
        {QStringLiteral(" De "), QStringLiteral(" de ")},
        {QStringLiteral(" On "), QStringLiteral(" on ")},
        {QStringLiteral("Uk "), QStringLiteral("UK ")},
        {QStringLiteral(" Hq"), QStringLiteral(" HQ")},
        {QStringLiteral("Us "), QStringLiteral("US ")},
        {QStringLiteral(" Nz"), QStringLiteral(" NZ")},
    };
    QString result = text;
    for (const auto &[find, replacement] : replacements)
        result.replace(find, replacement);
    return result;
}

// Removes every "<...>" holding at least one character. One sweep gives the
// same text as removing the first such bracket over and over: a removal cannot
// join two pieces into a new one. Written out rather than as a regular
// expression, which would rescan to the end from every unclosed "<".
QString StringToolkit::removeBracketedText(const QString &text)
{
    if (!text.contains(u'<'))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'<' && i + 1 < text.size() && text.at(i + 1) != u'>') {
            const qsizetype close = text.indexOf(u'>', i + 1);
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        result.append(text.at(i));
        ++i;
    }
    result.append(QStringView(text).mid(i));
    return result;
}

QString StringToolkit::removeCharsBefore(const QString &text, const QString &marker)
{
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    return at < 0 ? text : text.mid(at);
}

QString StringToolkit::removeCharsAfter(const QString &text, const QString &marker)
{
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    return at < 0 ? text : text.left(at);
}

QString StringToolkit::removeCharsBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return text;
    const qsizetype start = text.indexOf(startMarker);
    const qsizetype end = text.indexOf(endMarker);
    if (start < 0 || end < 0)
        return text;
    const qsizetype count = end + endMarker.size() - start;
    if (count <= 0)
        return text;
    QString result = text;
    return result.remove(start, count);
}

QString StringToolkit::capitalizedString(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (QChar c : text) {
        if (c.isSpace()) {
            result += c;
            wordStart = true;
            continue;
        }
        result += wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return result;
}

QString StringToolkit::addWithOptionalComma(const QString &text, const QString &item)
{
    return joined(text, QStringLiteral(", "), item);
}

QString StringToolkit::addWithOptionalCommaNoSpace(const QString &text, const QString &item)
{
    return joined(text, QStringLiteral(","), item);
}

QString StringToolkit::addWithOptionalSpace(const QString &text, const QString &item)
{
    return joined(text, QStringLiteral(" "), item);
}

QString StringToolkit::addWithOptionalBarNoSpace(const QString &text, const QString &item)
{
    return joined(text, QStringLiteral("|"), item);
}

QString StringToolkit::addWithOptionalCommaIfNotRedundant(const QString &text, const QString &item)
{
    if (containsString(text, item, true))
        return text;
    return addWithOptionalComma(text, item);
}

QString StringToolkit::insertWithCommaIfNotRedundant(const QString &text, const QString &item)
{
    if (containsString(text, item, true))
        return text;
    return joined(item, QStringLiteral(", "), text);
}

QString StringToolkit::insertWithSpaceIfNotRedundant(const QString &text, const QString &item)
{
    if (containsString(text, item, true))
        return text;
    return joined(item, QStringLiteral(" "), text);
}

QString StringToolkit::stringByPrependingString(const QString &text, const QString &prefix)
{
    return prefix.isEmpty() ? text : prefix + text;
}

QString StringToolkit::padTo(const QString &text, qint32 length)
{
    if (text.size() >= length)
        return text;
    return text.leftJustified(length, u' ');
}

QString StringToolkit::maxLength(const QString &text, qsizetype length)
{
    if (length < 0 || text.size() <= length)
        return text;
    return text.left(length);
}

qsizetype StringToolkit::lineCount(const QString &text)
{
    qsizetype lines = 0;
    for (qsizetype start = 0; start < text.size(); start = nextLineStart(text, start))
        ++lines;
    return lines;
}

TextRange StringToolkit::rangeOfLine(const QString &text, qsizetype lineNumber)
{
    if (lineNumber < 0)
        return TextRange::notFoundRange();
    qsizetype start = 0;
    for (qsizetype line = 0; start < text.size(); ++line) {
        const qsizetype next = nextLineStart(text, start);
        if (line == lineNumber)
            return next >= text.size() ? TextRange::notFoundRange() : TextRange{start, next - start};
        start = next;
    }
    return TextRange::notFoundRange();
}

QStringList StringToolkit::linesSortedByLength(const QString &text)
{
    QStringList lines = text.split(u'\n');
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return ColumnComparators::compareLength(a, b) < 0;
    });
    return lines;
}

QString StringToolkit::stringToTerminator(const QString &text)
{
    const CharacterSet newlines = CharacterSet::newlines();
    const auto end = std::find_if(text.cbegin(), text.cend(), [&](QChar c) { return c == u',' || newlines(c); });
    return end == text.cend() ? text : text.left(end - text.cbegin());
}

QString StringToolkit::cleanTextAfterColon(const QString &text)
{
    return cleanTextAfter(text, u':');
}

QString StringToolkit::cleanTextAfterEqualSign(const QString &text)
{
    return cleanTextAfter(text, u'=');
}

QString StringToolkit::cleanTextAfterSpace(const QString &text)
{
    return cleanTextAfter(text, u' ');
}

QString StringToolkit::extractTag(const QString &text, const QString &tag)
{
    if (tag.isEmpty() || !containsString(text, tag, true))
        return QString();
    if (text.startsWith(tag, Qt::CaseInsensitive))
        return stringToTerminator(text.mid(tag.size()));
    for (const QChar separator : {u' ', u','}) {
        if (const std::optional<QString> value = tagValueAfter(text, separator + tag))
            return *value;
    }
    return QString();
}

QString StringToolkit::runAsCommand(const QString &program, const QStringList &arguments, double timeLimitSeconds)
{
    return runCommand(program, arguments, timeLimitSeconds, ProcessRunner::displayCommand(program, arguments));
}

QString StringToolkit::runAsCommand(const QString &fixedCommandLine, double timeLimitSeconds)
{
    return runCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), fixedCommandLine}, timeLimitSeconds,
                      fixedCommandLine);
}

const char *stristr(const char *haystack, const char *needle)
{
    if (!haystack || !needle || *haystack == '\0')
        return nullptr;
    for (const char *start = haystack; *start != '\0'; ++start) {
        if (startsWithIgnoringAsciiCase(start, needle))
            return start;
    }
    return nullptr;
}

QString safeString(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("") : text;
}

QStringList decodeLineEndings(const QString &text, int minimumLines)
{
    if (text.isEmpty())
        return QStringList();
    const QStringList byLineFeed = text.split(u'\n');
    if (minimumLines > 0) {
        if (byLineFeed.size() >= minimumLines)
            return byLineFeed;
        const QStringList byCrLf = text.split(QStringLiteral("\r\n"));
        if (byCrLf.size() >= minimumLines)
            return byCrLf;
        return text.split(u'\r');
    }
    QStringList best = byLineFeed;
    for (QStringList candidate : {text.split(u'\r'), text.split(QStringLiteral("\r\n"))}) {
        if (candidate.size() > best.size())
            best = std::move(candidate);
    }
    return best;
}
