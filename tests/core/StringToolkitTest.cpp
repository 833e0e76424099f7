/*
 * Checks the string helpers of StringToolkit, together with a wildcard prefix test and two free
 * functions, by comparing their results with literal texts. Helpers that take one text go as rows
 * of name, function, input and expected result into expectPredicates or expectTransforms; those
 * with further arguments are called directly. The tests share no state, so they can run in any
 * order. Many rows fix behaviour that differs from the QString method one might swap in, above all
 * for empty text, so read the rows before simplifying a helper.
 */
#include "core/StringToolkit.h"

#include "core/TextWildcards.h"
#include "tests/core/TextCaseTables.h"

#include <gtest/gtest.h>

namespace {

using ST = StringToolkit;
using namespace TextCaseTables;

// Empty text does not match here: an empty or null operand gives false in these rows, even against
// another empty one.
TEST(StringToolkit, ComparisonsAndSearches)
{
    // QString's own == would call two null strings equal, so this helper cannot be replaced by the
    // operator.
    EXPECT_FALSE(ST::isEqualToString(QString(), QString(), false));
    EXPECT_TRUE(ST::isEqualToString(u"abc"_qs, u"ABC"_qs, true));
    EXPECT_FALSE(ST::isEqualToString(u"abc"_qs, u"ABC"_qs, false));
    // Unequal lengths are tried both ways round, so a comparison that stops at the end of either
    // text would fail one of the two.
    EXPECT_FALSE(ST::isEqualToString(u"abc"_qs, u"abcd"_qs, true));
    EXPECT_FALSE(ST::isEqualToString(u"abcd"_qs, u"abc"_qs, true));

    // QString::contains answers true for an empty needle; callers of this helper get false
    // instead.
    EXPECT_FALSE(ST::containsString(u"abc"_qs, QString()));
    EXPECT_FALSE(ST::containsString(QString(), QString(), true));
    EXPECT_TRUE(ST::containsString(u"abc"_qs, u"B"_qs, true));
    // Leaving out the third argument means a case-sensitive search: the same needle was found one
    // line up with true.
    EXPECT_FALSE(ST::containsString(u"abc"_qs, u"B"_qs));

    EXPECT_TRUE(ST::beginsWithString(u"Hello"_qs, u"he"_qs, true));
    EXPECT_FALSE(ST::beginsWithString(u"Hello"_qs, u"he"_qs, false));
    EXPECT_FALSE(ST::beginsWithString(u"Hello"_qs, QString(), true));

    // The needle occurs at both ends of "abab", so a suffix test that looks only at the first
    // occurrence, index 0, would wrongly say no.
    EXPECT_TRUE(ST::hasSuffixCaseInsensitive(u"abab"_qs, u"AB"_qs));
    EXPECT_FALSE(ST::hasSuffixCaseInsensitive(u"abab"_qs, QString()));
    EXPECT_TRUE(ST::hasPrefixCaseInsensitive(u"abab"_qs, u"AB"_qs));
    EXPECT_FALSE(ST::hasPrefixCaseInsensitive(QString(), u"AB"_qs));

    // The pattern has to cover only the start of the text: A*C takes "ABC" and leaves the D over.
    // A text shorter than the pattern fails, and letters are compared with their case.
    EXPECT_TRUE(TextWildcards::hasPrefixWildCard(u"ABCD"_qs, u"A*C"_qs));
    EXPECT_TRUE(TextWildcards::hasPrefixWildCard(u"AXC"_qs, u"A*C"_qs));
    EXPECT_FALSE(TextWildcards::hasPrefixWildCard(u"AB"_qs, u"A*C"_qs));
    EXPECT_FALSE(TextWildcards::hasPrefixWildCard(u"abc"_qs, u"A*C"_qs));

    // The first three characters, "FN4", agree and the fourth is not looked at. In the next row
    // "FN" is shorter than the asked length, which counts as different even though its two
    // characters agree.
    EXPECT_TRUE(ST::equalPrefix(u"FN42"_qs, u"FN43"_qs, 3));
    EXPECT_FALSE(ST::equalPrefix(u"FN42"_qs, u"FN"_qs, 3));
    EXPECT_FALSE(ST::equalPrefix(u"fn42"_qs, u"FN42"_qs, 2));

    // One character from the set is enough; the text need not consist of them.
    EXPECT_TRUE(ST::containsCharacterFromSet(u"ab1"_qs, CharacterSet::decimalDigits()));
    EXPECT_FALSE(ST::containsCharacterFromSet(u"abc"_qs, CharacterSet::decimalDigits()));
}

TEST(StringToolkit, CharacterClassTestsAcceptTheEmptyText)
{
    // These predicates look for a character that breaks the rule, and empty text has none, so they
    // answer true. A caller that needs content must check for emptiness itself.
    const Predicate classTests[] = {ST::isAllLetters, ST::isAllPotaRef, ST::isAllCW, ST::isAllDigits,
                                    ST::isAllDecimalDigits, ST::isAllDigitsOrDot, ST::isAllAlphaNumeric,
                                    ST::validTrackHoursFlags};
    for (const auto &test : classTests)
        EXPECT_TRUE(test(QString()));

    // The rows sit on the edges of the accepted sets. U+0663 is a digit to Unicode but not to
    // isAllDigits, and containsNonAscii already reports U+007F, although that is an ASCII control,
    // while "~" just below it passes. API key characters are hex digits of either case and the
    // hyphen, so "abg" fails on its g.
    expectPredicates({
        {"isAllLetters", ST::isAllLetters, u"abcXYZ", true},
        {"isAllLetters", ST::isAllLetters, u"ab\u00e9", false},
        {"isAllPotaRef", ST::isAllPotaRef, u"K-0001", true},
        {"isAllPotaRef", ST::isAllPotaRef, u"K 0001", false},
        {"isAllCW", ST::isAllCW, u"CQ DE W1AW ~", true},
        {"isAllCW", ST::isAllCW, u"CQ\t", false},
        {"isAllDigits", ST::isAllDigits, u"0123", true},
        {"isAllDigits", ST::isAllDigits, u"\u0663", false},   // Arabic-Indic three
        {"isAllDecimalDigits", ST::isAllDecimalDigits, u"-14.074+", true},
        {"isAllDigitsOrDot", ST::isAllDigitsOrDot, u"14.074", true},
        {"isAllDigitsOrDot", ST::isAllDigitsOrDot, u"-14", false},
        {"isAllAlphaNumeric", ST::isAllAlphaNumeric, u"W1AW", true},
        {"isAllAlphaNumeric", ST::isAllAlphaNumeric, u"W1AW/P", false},
        {"validTrackHoursFlags", ST::validTrackHoursFlags, u"0110", true},
        {"validTrackHoursFlags", ST::validTrackHoursFlags, u"012", false},
        {"containsNonAPIKeyChars", ST::containsNonAPIKeyChars, u"ab-12F", false},
        {"containsNonAPIKeyChars", ST::containsNonAPIKeyChars, u"abg", true},
        {"containsNonAscii", ST::containsNonAscii, u"", false},
        {"containsNonAscii", ST::containsNonAscii, u"abc~", false},
        {"containsNonAscii", ST::containsNonAscii, u"abc\u007f", true},
        {"containsNonAscii", ST::containsNonAscii, u"\u00e9", true},
    });
    // The result is a text, not a bool: blank input becomes empty, and other input comes back with
    // its outer blanks still on. A null and an empty QString compare equal, so this line does not
    // tell which of them is returned.
    EXPECT_EQ(ST::notJustWhiteSpace(u" \t "_qs), QString());
    EXPECT_EQ(ST::notJustWhiteSpace(u" x "_qs), u" x "_qs);
}

TEST(StringToolkit, Trimming)
{
    // The helpers differ in what they count as trimmable. Blanks include the tab and the no-break
    // space but not the newline; newlines include U+2028 but not the space. Whole runs of quotes
    // go from the ends, so ""a"b" keeps just its inner quote, whereas stripTrailingComma takes a
    // single comma and turns "a,b,," into "a,b,".
    expectTransforms({
        {"stripLeadingAndTrailingBlanks", ST::stripLeadingAndTrailingBlanks, u" \t a b\u00a0 ", u"a b"},
        {"stripLeadingAndTrailingBlanks", ST::stripLeadingAndTrailingBlanks, u"\na\n", u"\na\n"},
        {"stripLeadingAndTrailingQuotes", ST::stripLeadingAndTrailingQuotes, u"\"\"a\"b\"", u"a\"b"},
        {"stripLeadingAndTrailingNewLines", ST::stripLeadingAndTrailingNewLines, u"\r\n a \n\u2028", u" a "},
        {"trimWhiteSpace", ST::trimWhiteSpace, u" \r\n\ta b\t\n", u"a b"},
        {"sanitize", ST::sanitize, u"  (W1AW/P) ", u"W1AW/P"},
        {"sanitize", ST::sanitize, u"-\u00e9t\u00e9.!", u"-\u00e9t\u00e9."},
        {"stripTrailingSpaces", ST::stripTrailingSpaces, u" a \t", u" a"},
        {"stripTrailingNumbers", ST::stripTrailingNumbers, u"1W1AW12", u"1W1AW"},
        {"stripTrailingComma", ST::stripTrailingComma, u"a,b,,", u"a,b,"},
        {"stripTrailingComma", ST::stripTrailingComma, u"", u""},
    });
}

TEST(StringToolkit, Filters)
{
    // Some results are narrower or wider than the names suggest. removeNonAscii keeps accented and
    // Cyrillic letters and drops "!" and the trade mark sign. removeNonDecimal loses the minus
    // sign, and removeNonDecimalNumbers drops the comma instead of reading it as a decimal point.
    // removeNonHex takes only the x out of "0x", so the leading 0 stays. removeOutsideBraces
    // strips the inner brackets too, but leaves "<a>b" alone because it does not end with a
    // bracket.
    expectTransforms({
        {"removeBadControls", ST::removeBadControls, u"a\u0001\tb\r\n\u0007c\u200b", u"a\tb\r\nc"},
        {"removeNonAscii", ST::removeNonAscii, u"Gr\u00fc\u00dfe, M\u00fcnchen!\u2122 \u0416", u"Gr\u00fc\u00dfe, M\u00fcnchen \u0416"},
        {"removeNonCW", ST::removeNonCW, u"CQ\tDE\u00e9 K1", u"CQDE K1"},
        {"removeNonDecimal", ST::removeNonDecimal, u"-14.074 MHz", u"14.074"},
        {"removeNonDecimalNumbers", ST::removeNonDecimalNumbers, u"7,050.5", u"7050.5"},
        {"removeNonHex", ST::removeNonHex, u"0xDEADbeefZ", u"0DEADbeef"},
        {"removeNonDigits", ST::removeNonDigits, u"+1 (555) 010", u"1555010"},
        {"removeNonAPIKeyChars", ST::removeNonAPIKeyChars, u" ab-CD-ez\n", u"ab-CD-e"},
        {"removeAllQuotes", ST::removeAllQuotes, u"\"it's\"", u"its"},
        {"removeTabsAndReturns", ST::removeTabsAndReturns, u"a\tb\rc\nd", u"abcd"},
        {"removeLineControls", ST::removeLineControls, u"a\tb\rc\nd", u"a\tbcd"},
        {"removeOutsideBraces", ST::removeOutsideBraces, u"<a<b>c>", u"abc"},
        {"removeOutsideBraces", ST::removeOutsideBraces, u"<a>b", u"<a>b"},
    });
    EXPECT_EQ(ST::removeCharactersInSet(u"a1b2"_qs, CharacterSet::decimalDigits()), u"ab"_qs);
}

TEST(StringToolkit, Replacements)
{
    // cutNumbers sends 9 to N and 0 to T, so 5990 becomes 5NNT. Only the pair \r\n is turned into
    // \n; a lone \r survives. squashSpaces also trims the ends, while collapseSpace leaves one
    // space there. removeBracketedText needs something between the brackets: "<<d>" goes up to the
    // first closing bracket, the second ">" is left behind, and "<>" stays.
    expectTransforms({
        {"removeQuotes", ST::removeQuotes, u"\"a\"'", u"a'"},
        {"removeAllSpaces", ST::removeAllSpaces, u" a b \t", u"ab\t"},
        {"stripAsterisk", ST::stripAsterisk, u"*DX*", u"DX"},
        {"escapedFileName", ST::escapedFileName, u"W1AW/P/M", u"W1AW_P_M"},
        {"fixAmpersand", ST::fixAmpersand, u"Trinidad & Tobago", u"Trinidad And Tobago"},
        {"expandMeters", ST::expandMeters, u"20M", u"20 Meters"},
        {"expandMeters", ST::expandMeters, u"", u""},
        {"cutNumbers", ST::cutNumbers, u"5990", u"5NNT"},
        {"newlineToCR", ST::newlineToCR, u"a\nb\n", u"a\rb\r"},
        {"unixToWindowsLineEndings", ST::unixToWindowsLineEndings, u"a\nb", u"a\r\nb"},
        {"windowsToUnixLineEndings", ST::windowsToUnixLineEndings, u"a\r\nb\r", u"a\nb\r"},
        {"squashSpaces", ST::squashSpaces, u"  a   b \t c \n", u"a b \t c"},
        {"squashSpaces", ST::squashSpaces, u"", u""},
        {"collapseSpace", ST::collapseSpace, u"  a     b ", u" a b "},
        {"fixDxccNameCaps", ST::fixDxccNameCaps, u"Cote D'ivoire", u"Cote d'Ivoire"},
        {"fixDxccNameCaps", ST::fixDxccNameCaps, u"Isle Of Man And The Uk Hq", u"Isle of Man and the UK HQ"},
        {"fixDxccNameCaps", ST::fixDxccNameCaps, u"Us Virgin Islands, Nz Subantarctic", u"US Virgin Islands, NZ Subantarctic"},
        {"removeBracketedText", ST::removeBracketedText, u"a<b>c<<d>>e<>f", u"ac>e<>f"},
    });
    // Both occurrences, at 0 and 2, are removed and the last "a" remains.
    EXPECT_EQ(ST::removeString(u"ababa"_qs, u"ab"_qs), u"a"_qs);
    EXPECT_EQ(ST::removeString(u"abc"_qs, QString()), u"abc"_qs);
    // The carriage return and the line feed are replaced one by one, so a Windows line end yields
    // two bars.
    EXPECT_EQ(ST::replaceLineControlsWith(u"a\r\nb"_qs, u"|"_qs), u"a||b"_qs);
    // A replacement holding characters of the set is written once, not replaced again.
    EXPECT_EQ(ST::replaceCharactersInSet(u"a-b"_qs, CharacterSet::fromCharacters(u"-"), u"--"_qs), u"a--b"_qs);
    EXPECT_EQ(ST::stringWithSubstitute(u"a b\tc"_qs, u"_"_qs, CharacterSet::whitespace()), u"a_b_c"_qs);
}

TEST(StringToolkit, CuttingAroundMarkers)
{
    // Both helpers cut at the first marker, but removeCharsBefore keeps the marker and
    // removeCharsAfter drops it. A missing or empty marker leaves the text whole.
    EXPECT_EQ(ST::removeCharsBefore(u"abc:def:g"_qs, u":"_qs), u":def:g"_qs);
    EXPECT_EQ(ST::removeCharsAfter(u"abc:def:g"_qs, u":"_qs), u"abc"_qs);
    EXPECT_EQ(ST::removeCharsBefore(u"abc"_qs, u"x"_qs), u"abc"_qs);
    EXPECT_EQ(ST::removeCharsAfter(u"abc"_qs, QString()), u"abc"_qs);

    // The markers are removed along with the text between them; the blanks on either side stay,
    // hence the two spaces.
    EXPECT_EQ(ST::removeCharsBetween(u"keep [drop] keep"_qs, u"["_qs, u"]"_qs), u"keep  keep"_qs);
    EXPECT_EQ(ST::removeCharsBetween(u"a]b[c"_qs, u"["_qs, u"]"_qs), u"a]b[c"_qs);   // end before start
    EXPECT_EQ(ST::removeCharsBetween(u"a[b"_qs, u"["_qs, u"]"_qs), u"a[b"_qs);
    EXPECT_EQ(ST::removeCharsBetween(u"a[b]"_qs, QString(), u"]"_qs), u"a[b]"_qs);
}

TEST(StringToolkit, ListBuilders)
{
    // A separator is written only between two non-empty parts, so a list can be built up from an
    // empty text without a leading comma.
    EXPECT_EQ(ST::addWithOptionalComma(QString(), u"X"_qs), u"X"_qs);
    EXPECT_EQ(ST::addWithOptionalComma(u"A"_qs, QString()), u"A"_qs);
    EXPECT_EQ(ST::addWithOptionalComma(u"A"_qs, u"B"_qs), u"A, B"_qs);
    EXPECT_EQ(ST::addWithOptionalCommaNoSpace(u"A"_qs, u"B"_qs), u"A,B"_qs);
    EXPECT_EQ(ST::addWithOptionalSpace(u"A"_qs, u"B"_qs), u"A B"_qs);
    EXPECT_EQ(ST::addWithOptionalBarNoSpace(u"A"_qs, u"B"_qs), u"A|B"_qs);
    // Redundant means contained anywhere, ignoring case: "bc" is found inside "ABCD", so nothing
    // is added. Short items can therefore be swallowed by longer ones.
    EXPECT_EQ(ST::addWithOptionalCommaIfNotRedundant(u"ABCD"_qs, u"bc"_qs), u"ABCD"_qs);
    EXPECT_EQ(ST::addWithOptionalCommaIfNotRedundant(u"ABCD"_qs, u"E"_qs), u"ABCD, E"_qs);
    // The insert helpers put the second argument in front, the add helpers behind.
    EXPECT_EQ(ST::insertWithCommaIfNotRedundant(u"B"_qs, u"A"_qs), u"A, B"_qs);
    EXPECT_EQ(ST::insertWithCommaIfNotRedundant(u"AB"_qs, u"a"_qs), u"AB"_qs);
    EXPECT_EQ(ST::insertWithSpaceIfNotRedundant(u"B"_qs, u"A"_qs), u"A B"_qs);
    EXPECT_EQ(ST::insertWithSpaceIfNotRedundant(QString(), u"A"_qs), u"A"_qs);
    EXPECT_EQ(ST::stringByPrependingString(u"B"_qs, u"A"_qs), u"AB"_qs);
    // Two characters plus three spaces make five. Longer text is not cut, and a negative width
    // adds nothing.
    EXPECT_EQ(ST::padTo(u"AB"_qs, 5), u"AB   "_qs);
    EXPECT_EQ(ST::padTo(u"ABCDEF"_qs, 5), u"ABCDEF"_qs);
    EXPECT_EQ(ST::padTo(u"AB"_qs, -3), u"AB"_qs);
    EXPECT_EQ(ST::maxLength(u"ABCD"_qs, 3), u"ABC"_qs);
    EXPECT_EQ(ST::maxLength(u"ABC"_qs, 3), u"ABC"_qs);
}

TEST(StringToolkit, PlainFunctions)
{
    const char *haystack = "Hello World";
    // The comparison is between pointers: the result points into the haystack, here past the six
    // characters of "Hello ", and is not a copy.
    EXPECT_EQ(stristr(haystack, "WORLD"), haystack + 6);
    EXPECT_EQ(stristr(haystack, ""), haystack);
    EXPECT_EQ(stristr(haystack, "worlds"), nullptr);
    // An empty haystack gives null even for an empty needle, unlike the row above where the needle
    // alone is empty.
    EXPECT_EQ(stristr("", ""), nullptr);
    EXPECT_EQ(stristr(nullptr, "a"), nullptr);
    EXPECT_EQ(stristr(haystack, nullptr), nullptr);
    EXPECT_EQ(stristr("\xc9t\xc9", "\xe9"), nullptr);   // only ASCII letters fold

    // Null and empty are checked separately because == treats them as the same.
    EXPECT_FALSE(safeString(QString()).isNull());
    EXPECT_TRUE(safeString(QString()).isEmpty());
    EXPECT_EQ(safeString(u"x"_qs), u"x"_qs);
}

} // namespace
