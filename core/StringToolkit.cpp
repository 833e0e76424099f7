/*
 * Tests, trims, filters, replaces and joins text, mostly through a few private helpers that take
 * the character rule as a callable. The character-class tests go through allCharactersPass, the
 * filters through keepOnly, nearly all trimming through trimmed, fixed replacements through
 * replaced and the list builders through joined. The helpers hand back the input itself when
 * nothing has to change, so an untouched text shares its buffer with the caller's. No state is
 * kept between calls; the data outside the functions are constant character lists and one constant
 * replacement table.
 */
#include "core/StringToolkit.h"

#include <algorithm>

namespace {

Qt::CaseSensitivity caseSensitivity(bool ignoringCase)
{
    return ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Stops at the first character that fails. An empty text passes, so the callers that negate the
// result report nothing foreign in it.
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

// The range runs from space to tilde, 0x20 to 0x7E, so tabs and line ends fail.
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
    // A first pass that writes nothing lets an unchanged text keep its buffer; the price is a
    // second pass when something has to go.
    if (allCharactersPass(text, keep))
        return text;
    QString result;
    // The result cannot be longer than the text, so one allocation is enough.
    result.reserve(text.size());
    for (QChar c : text) {
        if (keep(c))
            result.append(c);
    }
    return result;
}

// Moves two indexes inward and copies once at the end. The flags choose the ends to trim, and each
// loop stops at the first character to keep, so matching characters further in stay.
template<typename Test>
QString trimmed(const QString &text, Test isTrimmed, bool leading, bool trailing)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (leading && begin < end && isTrimmed(text.at(begin)))
        ++begin;
    // The start has already moved and bounds this loop, so a text made up wholly of trimmed
    // characters ends with begin equal to end and gives an empty result.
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
    // QString::replace changes its own object, so it works on a copy and the caller's text stays
    // as it was.
    QString result = text;
    return result.replace(before, after);
}

// The separator goes in only between two non-empty parts, so a list built up from an empty text
// gets no stray separator at its front.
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

// Maps A to Z only and does not ask the locale, so bytes outside ASCII are compared as they are.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Walks both strings until the prefix ends. The test for the end of the text comes first, so a
// text shorter than the prefix fails there and is not read past its terminator.
bool startsWithIgnoringAsciiCase(const char *text, const char *prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || asciiLower(*text) != asciiLower(*prefix))
            return false;
    }
    return true;
}

const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
const QString apiKeyCharacters = QStringLiteral("0123456789abcdefABCDEF-");
const QString decimalCharacters = QStringLiteral(".0123456789");

} // namespace

bool StringToolkit::containsString(const QString &text, const QString &needle, bool ignoringCase)
{
    // QString::contains finds an empty needle in any text, so that case has to be ruled out first;
    // startsWith and endsWith behave alike in the functions below.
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

bool StringToolkit::equalPrefix(const QString &text, const QString &other, qsizetype length)
{
    // QStringView::left gives the whole view when asked for too much, so without this test "ab"
    // and "ab" would match at length 3. A length of 0 passes and compares two empty views, which
    // are equal.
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
    // Tests the characters, not the syntax of a number: "1.2.3" and "+-" pass as well.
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
    // Trimming only decides the answer; the text comes back with its outer blanks still on.
    return trimmed(text, CharacterSet::whitespace(), true, true).isEmpty() ? QString() : text;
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
    // Letters, digits and these four marks stop the trimming, so the inverse set is what goes from
    // the ends. Characters further in stay: "(A#1)" gives "A#1".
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
    // Takes off one comma at most: "A,," gives "A,". A blank after the comma keeps it in place.
    return text.endsWith(u',') ? text.chopped(1) : text;
}

QString StringToolkit::removeCharactersInSet(const QString &text, const CharacterSet &set)
{
    // keepOnly asks which characters stay, so the unwanted set is inverted.
    return keepOnly(text, set.inverted());
}

QString StringToolkit::removeBadControls(const QString &text)
{
    const CharacterSet controls = CharacterSet::controls();
    // Tab, carriage return and line feed are exempt, so the layout of a text with several lines
    // survives.
    return keepOnly(text, [&](QChar c) { return !controls(c) || c == u'\t' || isLineControl(c); });
}

QString StringToolkit::removeNonAscii(const QString &text)
{
    // Keeps by a list of wanted characters and not by code value, so punctuation other than the
    // full stop and comma goes too: "A-1!" gives "A1".
    return keepOnly(text, CharacterSet::alphanumerics().united(CharacterSet::fromCharacters(u" .,")));
}

QString StringToolkit::removeNonCW(const QString &text)
{
    return keepOnly(text, isPrintableAscii);
}

QString StringToolkit::removeNonDecimal(const QString &text)
{
    // Signs are dropped and repeated dots stay: "-1.5.2 k" gives "1.5.2".
    return keepOnly(text, [](QChar c) { return isOneOf(c, decimalCharacters); });
}

QString StringToolkit::removeNonDecimalNumbers(const QString &text)
{
    return removeNonDecimal(text);
}

QString StringToolkit::removeNonHex(const QString &text)
{
    // Judges each character alone, without regard to a prefix: "0x1F" gives "01F".
    return keepOnly(text, [](QChar c) { return isOneOf(c, hexDigits); });
}

QString StringToolkit::removeNonDigits(const QString &text)
{
    return keepOnly(text, isAsciiDigit);
}

QString StringToolkit::removeNonAPIKeyChars(const QString &text)
{
    // Uses the same list as containsNonAPIKeyChars, so the result leaves nothing for that test to
    // find.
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
    // Both outer marks must be there or nothing is removed. When they are, inner angle brackets go
    // as well: "<A><B>" gives "AB".
    if (!text.startsWith(u'<') || !text.endsWith(u'>'))
        return text;
    return keepOnly(text, [](QChar c) { return c != u'<' && c != u'>'; });
}

QString StringToolkit::removeQuotes(const QString &text)
{
    // Takes double quotes only and leaves apostrophes, unlike removeAllQuotes.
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
    // Adds no spaces of its own: "A & B" gives "A And B", but "A&B" gives "AAndB".
    return replaced(text, QStringLiteral("&"), QStringLiteral("And"));
}

QString StringToolkit::expandMeters(const QString &text)
{
    // Replaces each capital M wherever it stands: "20M" gives "20 Meters". The result holds a
    // capital M again, so a second call would expand it once more.
    return replaced(text, QStringLiteral("M"), QStringLiteral(" Meters"));
}

QString StringToolkit::cutNumbers(const QString &text)
{
    // Neither pass inserts a digit, so their order does not matter: "5990" gives "5NNT".
    return replaced(replaced(text, QStringLiteral("9"), QStringLiteral("N")), QStringLiteral("0"), QStringLiteral("T"));
}

QString StringToolkit::newlineToCR(const QString &text)
{
    // Exchanges the line feed alone, so a "\r\n" pair becomes "\r\r".
    return replaced(text, QStringLiteral("\n"), QStringLiteral("\r"));
}

QString StringToolkit::unixToWindowsLineEndings(const QString &text)
{
    // Expects bare line feeds: a "\r\n" already in the text becomes "\r\r\n".
    return replaced(text, QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QString StringToolkit::windowsToUnixLineEndings(const QString &text)
{
    // A carriage return with no line feed after it stays.
    return replaced(text, QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString StringToolkit::replaceLineControlsWith(const QString &text, const QString &replacement)
{
    // Works character by character, so a "\r\n" pair gives the replacement twice.
    return replaceCharactersInSet(text, CharacterSet(isLineControl), replacement);
}

// One pass from left to right, so a replacement that holds characters of the
// set is not replaced again.
QString StringToolkit::replaceCharactersInSet(const QString &text, const CharacterSet &set, const QString &replacement)
{
    if (!containsCharacterFromSet(text, set))
        return text;
    QString result;
    // This is a starting size only; a replacement of several characters can make the result grow
    // beyond it.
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
    // Runs of spaces shrink to one, then the ends are trimmed. Tabs and line ends inside the text
    // stay, as collapseSpace looks at the space character alone.
    return trimWhiteSpace(collapseSpace(text));
}

QString StringToolkit::collapseSpace(const QString &text)
{
    if (!text.contains(QStringLiteral("  ")))
        return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Looking at the end of the result keeps the first space of a run and skips the rest: "a
        // b" gives "a b".
        if (c == u' ' && result.endsWith(u' '))
            continue;
        result.append(c);
    }
    return result;
}

// Suits names in the form capitalizedString gives: "ISLE OF MAN" becomes "Isle Of Man" there and
// "Isle of Man" here.
QString StringToolkit::fixDxccNameCaps(const QString &text)
{
    // Matching is literal and case-sensitive. The spaces around a word protect longer words and
    // the first word of a name, so "The Gambia" stays as it is. An entry with no space on one side
    // also matches at that edge of the text, as in "Us Virgin Islands". The table is built on the
    // first call and then kept.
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
    // Each entry gets a full pass over the result of the one before, so neighbours that share a
    // space, as in " Of The ", are both found.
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
        // An empty "<>" fails the last test and is copied like ordinary text, as is a "<" that
        // ends the text.
        if (text.at(i) == u'<' && i + 1 < text.size() && text.at(i + 1) != u'>') {
            const qsizetype close = text.indexOf(u'>', i + 1);
            // With no ">" left, no later bracket can close either, so the loop ends with i still
            // on this "<".
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        result.append(text.at(i));
        ++i;
    }
    // Adds the tail from an unclosed "<", or nothing when the loop ran to the end: "a<b>c<d" gives
    // "ac<d".
    result.append(QStringView(text).mid(i));
    return result;
}

QString StringToolkit::removeCharsBefore(const QString &text, const QString &marker)
{
    // An empty marker counts as not found. The first match decides and the marker itself is kept:
    // "A/B/C" with "/" gives "/B/C".
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    return at < 0 ? text : text.mid(at);
}

QString StringToolkit::removeCharsAfter(const QString &text, const QString &marker)
{
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    // Here the marker goes with the rest: "A/B/C" with "/" gives "A".
    return at < 0 ? text : text.left(at);
}

QString StringToolkit::removeCharsBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    if (startMarker.isEmpty() || endMarker.isEmpty())
        return text;
    // Both searches start at the front, independently, so the end marker found may lie before the
    // start marker.
    const qsizetype start = text.indexOf(startMarker);
    const qsizetype end = text.indexOf(endMarker);
    if (start < 0 || end < 0)
        return text;
    // The span takes in both markers: in "x[ab]y" start is 1 and end is 4, so 4 characters go and
    // "xy" is left. For "]a[" the count is 0 + 1 - 2 = -1 and the text stays.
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
        // Only whitespace starts a new word, so a letter after a hyphen or apostrophe is
        // lower-cased: "GUINEA-BISSAU" gives "Guinea-bissau".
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
    // Looks for the item anywhere in the text, not as a whole entry, so "art" is not added to
    // "Bart". An empty item is not found here, and joined then returns the text.
    if (containsString(text, item, true))
        return text;
    return addWithOptionalComma(text, item);
}

QString StringToolkit::insertWithCommaIfNotRedundant(const QString &text, const QString &item)
{
    if (containsString(text, item, true))
        return text;
    // Passing the item as the first part puts it in front: text "B" and item "A" give "A, B".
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
    // Longer text is not cut, and a length of zero or below ends here too.
    if (text.size() >= length)
        return text;
    return text.leftJustified(length, u' ');
}

QString StringToolkit::maxLength(const QString &text, qsizetype length)
{
    // A negative length means no limit.
    if (length < 0 || text.size() <= length)
        return text;
    return text.left(length);
}

const char *stristr(const char *haystack, const char *needle)
{
    if (!haystack || !needle || *haystack == '\0')
        return nullptr;
    // Tries each start from the left, so the first match wins. The result points into the haystack
    // and is valid only as long as that buffer is.
    for (const char *start = haystack; *start != '\0'; ++start) {
        if (startsWithIgnoringAsciiCase(start, needle))
            return start;
    }
    return nullptr;
}

QString safeString(const QString &text)
{
    // isEmpty holds for a null text too, while the literal is empty but not null, so isNull is
    // false on the result.
    return text.isEmpty() ? QStringLiteral("") : text;
}
