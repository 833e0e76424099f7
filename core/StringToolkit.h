#pragma once

#include "core/CharacterSet.h"

#include <QString>
#include <QStringList>

// The shared text toolkit: comparisons, character-class tests, cleaning and
// list building. Every operation takes the text it works on as its first
// argument and never changes it; bad input gives false, the empty text or the
// text unchanged. A character is one UTF-16 code unit.
class StringToolkit
{
public:
    // Comparisons and searches. An empty needle is never found.
    static bool containsString(const QString &text, const QString &needle, bool ignoringCase);
    static bool containsString(const QString &text, const QString &needle);
    static bool beginsWithString(const QString &text, const QString &needle, bool ignoringCase);
    // Two empty texts are not equal.
    static bool isEqualToString(const QString &text, const QString &other, bool ignoringCase);
    static bool hasPrefixCaseInsensitive(const QString &text, const QString &prefix);
    static bool hasSuffixCaseInsensitive(const QString &text, const QString &suffix);
    static bool equalPrefix(const QString &text, const QString &other, qsizetype length);
    static bool containsCharacterFromSet(const QString &text, const CharacterSet &set);

    // Character-class tests: true when every character is in the class (so for "").
    static bool isAllLetters(const QString &text);
    static bool isAllPotaRef(const QString &text);
    static bool isAllCW(const QString &text);
    static bool isAllDigits(const QString &text);
    static bool isAllDecimalDigits(const QString &text);
    static bool isAllDigitsOrDot(const QString &text);
    static bool isAllAlphaNumeric(const QString &text);
    static bool validTrackHoursFlags(const QString &text);
    static bool containsNonAPIKeyChars(const QString &text);
    static bool containsNonAscii(const QString &text);
    // The text when something other than blanks is left after trimming, else "".
    static QString notJustWhiteSpace(const QString &text);

    // Trimming.
    static QString stripLeadingAndTrailingBlanks(const QString &text);
    static QString stripLeadingAndTrailingQuotes(const QString &text);
    static QString stripLeadingAndTrailingNewLines(const QString &text);
    static QString trimWhiteSpace(const QString &text);
    static QString sanitize(const QString &text);
    static QString stripTrailingSpaces(const QString &text);
    static QString stripTrailingNumbers(const QString &text);
    static QString stripTrailingComma(const QString &text);

    // Filters by character set.
    static QString removeCharactersInSet(const QString &text, const CharacterSet &set);
    static QString removeBadControls(const QString &text);
    static QString removeNonAscii(const QString &text);
    static QString removeNonCW(const QString &text);
    static QString removeNonDecimal(const QString &text);
    static QString removeNonDecimalNumbers(const QString &text);
    static QString removeNonHex(const QString &text);
    static QString removeNonDigits(const QString &text);
    static QString removeNonAPIKeyChars(const QString &text);
    static QString removeAllQuotes(const QString &text);
    static QString removeTabsAndReturns(const QString &text);
    static QString removeLineControls(const QString &text);
    static QString removeOutsideBraces(const QString &text);

    // Literal replacements.
    static QString removeQuotes(const QString &text);
    static QString removeString(const QString &text, const QString &unwanted);
    static QString removeAllSpaces(const QString &text);
    static QString stripAsterisk(const QString &text);
    static QString escapedFileName(const QString &text);
    static QString fixAmpersand(const QString &text);
    static QString expandMeters(const QString &text);
    static QString cutNumbers(const QString &text);
    static QString newlineToCR(const QString &text);
    static QString unixToWindowsLineEndings(const QString &text);
    static QString windowsToUnixLineEndings(const QString &text);
    static QString replaceLineControlsWith(const QString &text, const QString &replacement);
    static QString replaceCharactersInSet(const QString &text, const CharacterSet &set, const QString &replacement);
    static QString stringWithSubstitute(const QString &text, const QString &substitute, const CharacterSet &set);

    // Other cleaning.
    static QString squashSpaces(const QString &text);
    static QString collapseSpace(const QString &text);
    static QString fixDxccNameCaps(const QString &text);
    static QString removeBracketedText(const QString &text);
    static QString removeCharsBefore(const QString &text, const QString &marker);
    static QString removeCharsAfter(const QString &text, const QString &marker);
    static QString removeCharsBetween(const QString &text, const QString &startMarker, const QString &endMarker);

    // List builders: an empty argument gives the text, an empty text the argument.
    static QString addWithOptionalComma(const QString &text, const QString &item);
    // Every word's first letter upper-cased and the rest lower-cased
    // ("UNITED STATES" gives "United States").
    static QString capitalizedString(const QString &text);
    static QString addWithOptionalCommaNoSpace(const QString &text, const QString &item);
    static QString addWithOptionalSpace(const QString &text, const QString &item);
    static QString addWithOptionalBarNoSpace(const QString &text, const QString &item);
    // Unchanged when the text already contains the item, ignoring case.
    static QString addWithOptionalCommaIfNotRedundant(const QString &text, const QString &item);
    static QString insertWithCommaIfNotRedundant(const QString &text, const QString &item);
    static QString insertWithSpaceIfNotRedundant(const QString &text, const QString &item);
    static QString stringByPrependingString(const QString &text, const QString &prefix);
    static QString padTo(const QString &text, qint32 length);
    static QString maxLength(const QString &text, qsizetype length);
};

// First place in the haystack where the needle occurs, ASCII letters compared
// without case; null when either is missing, the haystack is empty or there is
// no match. An empty needle matches at the start.
const char *stristr(const char *haystack, const char *needle);

// The text when it is not empty, otherwise the empty (non-null) text.
QString safeString(const QString &text);
