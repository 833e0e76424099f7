#include "core/StringToolkit.h"

#include "core/ModeAndBandTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ST = StringToolkit;
using Transform = std::function<QString(const QString &)>;
using Predicate = std::function<bool(const QString &)>;

QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

struct TransformCase
{
    const char *name;
    Transform transform;
    const char16_t *input;
    const char16_t *expected;
};

void expectTransforms(std::initializer_list<TransformCase> cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(c.transform(q(c.input)), q(c.expected)) << c.name << " of [" << q(c.input).toStdString() << "]";
}

struct PredicateCase
{
    const char *name;
    Predicate predicate;
    const char16_t *input;
    bool expected;
};

void expectPredicates(std::initializer_list<PredicateCase> cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(c.predicate(q(c.input)), c.expected) << c.name << " of [" << q(c.input).toStdString() << "]";
}

TEST(StringToolkit, ComparisonsAndSearches)
{
    EXPECT_FALSE(ST::isEqualToString(QString(), QString(), false));
    EXPECT_TRUE(ST::isEqualToString(u"abc"_qs, u"ABC"_qs, true));
    EXPECT_FALSE(ST::isEqualToString(u"abc"_qs, u"ABC"_qs, false));
    EXPECT_FALSE(ST::isEqualToString(u"abc"_qs, u"abcd"_qs, true));
    EXPECT_FALSE(ST::isEqualToString(u"abcd"_qs, u"abc"_qs, true));

    EXPECT_FALSE(ST::containsString(u"abc"_qs, QString()));
    EXPECT_FALSE(ST::containsString(QString(), QString(), true));
    EXPECT_TRUE(ST::containsString(u"abc"_qs, u"B"_qs, true));
    EXPECT_FALSE(ST::containsString(u"abc"_qs, u"B"_qs));

    EXPECT_TRUE(ST::beginsWithString(u"Hello"_qs, u"he"_qs, true));
    EXPECT_FALSE(ST::beginsWithString(u"Hello"_qs, u"he"_qs, false));
    EXPECT_FALSE(ST::beginsWithString(u"Hello"_qs, QString(), true));

    EXPECT_TRUE(ST::hasSuffixCaseInsensitive(u"abab"_qs, u"AB"_qs));
    EXPECT_FALSE(ST::hasSuffixCaseInsensitive(u"abab"_qs, QString()));
    EXPECT_TRUE(ST::hasPrefixCaseInsensitive(u"abab"_qs, u"AB"_qs));
    EXPECT_FALSE(ST::hasPrefixCaseInsensitive(QString(), u"AB"_qs));

    EXPECT_TRUE(ST::hasPrefixWildCard(u"ABCD"_qs, u"A*C"_qs));
    EXPECT_TRUE(ST::hasPrefixWildCard(u"AXC"_qs, u"A*C"_qs));
    EXPECT_FALSE(ST::hasPrefixWildCard(u"AB"_qs, u"A*C"_qs));
    EXPECT_FALSE(ST::hasPrefixWildCard(u"abc"_qs, u"A*C"_qs));

    EXPECT_TRUE(ST::equalPrefix(u"FN42"_qs, u"FN43"_qs, 3));
    EXPECT_FALSE(ST::equalPrefix(u"FN42"_qs, u"FN"_qs, 3));
    EXPECT_FALSE(ST::equalPrefix(u"fn42"_qs, u"FN42"_qs, 2));

    EXPECT_TRUE(ST::containsCharacterFromSet(u"ab1"_qs, CharacterSet::decimalDigits()));
    EXPECT_FALSE(ST::containsCharacterFromSet(u"abc"_qs, CharacterSet::decimalDigits()));
}

TEST(StringToolkit, WildcardMatchesTheWholeText)
{
    expectPredicates({
        {"K*", [](const QString &t) { return ST::matchesWildcard(t, u"K*"_qs); }, u"K1ABC", true},
        {"K*", [](const QString &t) { return ST::matchesWildcard(t, u"K*"_qs); }, u"k1ABC", false},
        {"K*", [](const QString &t) { return ST::matchesWildcard(t, u"K*"_qs); }, u"K", true},
        {"*/P", [](const QString &t) { return ST::matchesWildcard(t, u"*/P"_qs); }, u"DL1ABC/P", true},
        {"*/P", [](const QString &t) { return ST::matchesWildcard(t, u"*/P"_qs); }, u"DL1ABC/PM", false},
        {"W?ABC", [](const QString &t) { return ST::matchesWildcard(t, u"W?ABC"_qs); }, u"W1ABC", true},
        {"W?ABC", [](const QString &t) { return ST::matchesWildcard(t, u"W?ABC"_qs); }, u"WABC", false},
        {"*A*B*", [](const QString &t) { return ST::matchesWildcard(t, u"*A*B*"_qs); }, u"xxAyyBzz", true},
        {"*A*B*", [](const QString &t) { return ST::matchesWildcard(t, u"*A*B*"_qs); }, u"xxByyAzz", false},
        {"*", [](const QString &t) { return ST::matchesWildcard(t, u"*"_qs); }, u"", true},
        {"empty pattern", [](const QString &t) { return ST::matchesWildcard(t, QString()); }, u"", false},
    });
}

TEST(StringToolkit, CharacterClassTestsAcceptTheEmptyText)
{
    const Predicate classTests[] = {ST::isAllLetters, ST::isAllPotaRef, ST::isAllCW, ST::isAllDigits,
                                    ST::isAllDecimalDigits, ST::isAllDigitsOrDot, ST::isAllAlphaNumeric,
                                    ST::validTrackHoursFlags};
    for (const auto &test : classTests)
        EXPECT_TRUE(test(QString()));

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
    EXPECT_EQ(ST::notJustWhiteSpace(u" \t "_qs), QString());
    EXPECT_EQ(ST::notJustWhiteSpace(u" x "_qs), u" x "_qs);
}

TEST(StringToolkit, LoggingFieldValidators)
{
    expectPredicates({
        {"validADIFDate", ST::validADIFDate, u"20240301", true},
        {"validADIFDate", ST::validADIFDate, u"2024031", false},
        {"validADIFDate", ST::validADIFDate, u"2024-3-1", false},
        {"validCqZone", ST::validCqZone, u"", false},
        {"validCqZone", ST::validCqZone, u"0", false},
        {"validCqZone", ST::validCqZone, u"41", false},
        {"validCqZone", ST::validCqZone, u"40", true},
        {"validCqZone", ST::validCqZone, u"05", true},
        {"validCqZone", ST::validCqZone, u"99999999999999999999", false},
        {"validItuZone", ST::validItuZone, u"90", true},
        {"validItuZone", ST::validItuZone, u"91", false},
        {"validQSLSentEnumeration", ST::validQSLSentEnumeration, u"q", true},
        {"validQSLSentEnumeration", ST::validQSLSentEnumeration, u"V", false},
        {"validQSLSentEnumeration", ST::validQSLSentEnumeration, u"", false},
        {"validQSLReceivedEnumeration", ST::validQSLReceivedEnumeration, u"Q", false},
        {"validQSLReceivedEnumeration", ST::validQSLReceivedEnumeration, u"y", true},
        {"qslStatus", ST::qslStatus, u"v", true},
        {"qslStatus", ST::qslStatus, u"r", false},
        {"qslStatus", ST::qslStatus, u"", false},
        {"ignoreQsl", ST::ignoreQsl, u"i", true},
        {"ignoreQsl", ST::ignoreQsl, u"", false},
        {"zeroGrid", ST::zeroGrid, u"jj00AA", true},
        {"zeroGrid", ST::zeroGrid, u"aa00", true},
        {"zeroGrid", ST::zeroGrid, u"JJ00a", false},
        {"zeroGrid", ST::zeroGrid, u"FN42", false},
        {"validGrid", ST::validGrid, u"FN", true},
        {"validGrid", ST::validGrid, u"FN42ll09", true},
        {"validGrid", ST::validGrid, u"FN42ll09xx", false},   // longer than 8
        {"validGrid", ST::validGrid, u"F", false},
        {"validGrids", ST::validGrids, u"FN", true},        // too short to judge
        {"validGrids", ST::validGrids, u"", true},
        {"validGrids", ST::validGrids, u"fn42, FN43aa", true},
        {"validGrids", ST::validGrids, u"FN42,FN43,", false},
        {"validGrids", ST::validGrids, u"FN42,ZZ43", false},
        {"validGridsOld", ST::validGridsOld, u"FN42,FN43,", true},
        {"validGridsOld", ST::validGridsOld, u"FN42aa,ZZ43", false},
    });
    EXPECT_FALSE(ST::sameGrid4Chars(u"FN42aa"_qs, u"FN4"_qs));
    EXPECT_TRUE(ST::sameGrid4Chars(u"FN42aa"_qs, u"FN42"_qs));
    EXPECT_EQ(ST::formattedGrid(u"fn42AB"_qs), u"FN42ab"_qs);
    EXPECT_EQ(ST::formattedGrid(u"fn42"_qs), u"FN42"_qs);
    EXPECT_EQ(ST::formattedGrid(QString()), QString());
}

TEST(StringToolkit, RstModesAreEveryModeButPhone)
{
    buildModeAndBandTables();
    EXPECT_TRUE(ST::isRSTMode(u"CW"_qs));
    EXPECT_TRUE(ST::isRSTMode(u"FT8"_qs));
    EXPECT_TRUE(ST::isRSTMode(u"NOSUCHMODE"_qs));
    EXPECT_FALSE(ST::isRSTMode(u"SSB"_qs));
    EXPECT_FALSE(ST::isRSTMode(u"usb"_qs));
    EXPECT_FALSE(ST::isRSTMode(QString()));
}

TEST(StringToolkit, Trimming)
{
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
    EXPECT_EQ(ST::removeString(u"ababa"_qs, u"ab"_qs), u"a"_qs);
    EXPECT_EQ(ST::removeString(u"abc"_qs, QString()), u"abc"_qs);
    EXPECT_EQ(ST::replaceLineControlsWith(u"a\r\nb"_qs, u"|"_qs), u"a||b"_qs);
    // A replacement holding characters of the set is written once, not replaced again.
    EXPECT_EQ(ST::replaceCharactersInSet(u"a-b"_qs, CharacterSet::fromCharacters(u"-"), u"--"_qs), u"a--b"_qs);
    EXPECT_EQ(ST::stringWithSubstitute(u"a b\tc"_qs, u"_"_qs, CharacterSet::whitespace()), u"a_b_c"_qs);
}

TEST(StringToolkit, CuttingAroundMarkers)
{
    EXPECT_EQ(ST::removeCharsBefore(u"abc:def:g"_qs, u":"_qs), u":def:g"_qs);
    EXPECT_EQ(ST::removeCharsAfter(u"abc:def:g"_qs, u":"_qs), u"abc"_qs);
    EXPECT_EQ(ST::removeCharsBefore(u"abc"_qs, u"x"_qs), u"abc"_qs);
    EXPECT_EQ(ST::removeCharsAfter(u"abc"_qs, QString()), u"abc"_qs);

    EXPECT_EQ(ST::removeCharsBetween(u"keep [drop] keep"_qs, u"["_qs, u"]"_qs), u"keep  keep"_qs);
    EXPECT_EQ(ST::removeCharsBetween(u"a]b[c"_qs, u"["_qs, u"]"_qs), u"a]b[c"_qs);   // end before start
    EXPECT_EQ(ST::removeCharsBetween(u"a[b"_qs, u"["_qs, u"]"_qs), u"a[b"_qs);
    EXPECT_EQ(ST::removeCharsBetween(u"a[b]"_qs, QString(), u"]"_qs), u"a[b]"_qs);
}

TEST(StringToolkit, ListBuilders)
{
    EXPECT_EQ(ST::addWithOptionalComma(QString(), u"X"_qs), u"X"_qs);
    EXPECT_EQ(ST::addWithOptionalComma(u"A"_qs, QString()), u"A"_qs);
    EXPECT_EQ(ST::addWithOptionalComma(u"A"_qs, u"B"_qs), u"A, B"_qs);
    EXPECT_EQ(ST::addWithOptionalCommaNoSpace(u"A"_qs, u"B"_qs), u"A,B"_qs);
    EXPECT_EQ(ST::addWithOptionalSpace(u"A"_qs, u"B"_qs), u"A B"_qs);
    EXPECT_EQ(ST::addWithOptionalBarNoSpace(u"A"_qs, u"B"_qs), u"A|B"_qs);
    EXPECT_EQ(ST::addWithOptionalCommaIfNotRedundant(u"ABCD"_qs, u"bc"_qs), u"ABCD"_qs);
    EXPECT_EQ(ST::addWithOptionalCommaIfNotRedundant(u"ABCD"_qs, u"E"_qs), u"ABCD, E"_qs);
    EXPECT_EQ(ST::insertWithCommaIfNotRedundant(u"B"_qs, u"A"_qs), u"A, B"_qs);
    EXPECT_EQ(ST::insertWithCommaIfNotRedundant(u"AB"_qs, u"a"_qs), u"AB"_qs);
    EXPECT_EQ(ST::insertWithSpaceIfNotRedundant(u"B"_qs, u"A"_qs), u"A B"_qs);
    EXPECT_EQ(ST::insertWithSpaceIfNotRedundant(QString(), u"A"_qs), u"A"_qs);
    EXPECT_EQ(ST::stringByPrependingString(u"B"_qs, u"A"_qs), u"AB"_qs);
    EXPECT_EQ(ST::padTo(u"AB"_qs, 5), u"AB   "_qs);
    EXPECT_EQ(ST::padTo(u"ABCDEF"_qs, 5), u"ABCDEF"_qs);
    EXPECT_EQ(ST::padTo(u"AB"_qs, -3), u"AB"_qs);
    EXPECT_EQ(ST::maxLength(u"ABCD"_qs, 3), u"ABC"_qs);
    EXPECT_EQ(ST::maxLength(u"ABC"_qs, 3), u"ABC"_qs);
}

TEST(StringToolkit, Lines)
{
    const QString sixByCr = u"1\r2\r3\r4\r5\r6"_qs;
    EXPECT_EQ(decodeLineEndings(sixByCr, 5).size(), 6);
    EXPECT_EQ(decodeLineEndings(sixByCr, 0).size(), 6);
    EXPECT_EQ(decodeLineEndings(u"a\r\nb\r\n"_qs, 2), (QStringList{u"a\r"_qs, u"b\r"_qs, QString()}));
    EXPECT_EQ(decodeLineEndings(u"a\r\nb"_qs, 3), (QStringList{u"a"_qs, u"\nb"_qs}));
    EXPECT_EQ(decodeLineEndings(u"a\nb\rc\rd"_qs, 0), (QStringList{u"a\nb"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(decodeLineEndings(u"a\rb\nc"_qs, 0), (QStringList{u"a\rb"_qs, u"c"_qs}));   // a tie goes to LF
    EXPECT_TRUE(decodeLineEndings(QString(), 0).isEmpty());

    EXPECT_EQ(ST::lineCount(QString()), 0);
    EXPECT_EQ(ST::lineCount(u"a"_qs), 1);
    EXPECT_EQ(ST::lineCount(u"a\n"_qs), 1);
    EXPECT_EQ(ST::lineCount(u"a\r\nb\rc\u2028d\u0085\n"_qs), 5);

    EXPECT_TRUE(ST::rangeOfLine(u"one line"_qs, 0).isNotFound());
    EXPECT_EQ(ST::rangeOfLine(u"ab\r\ncd\nef"_qs, 0), (TextRange{0, 4}));
    EXPECT_EQ(ST::rangeOfLine(u"ab\r\ncd\nef"_qs, 1), (TextRange{4, 3}));
    EXPECT_TRUE(ST::rangeOfLine(u"ab\r\ncd\nef"_qs, 2).isNotFound());
    EXPECT_TRUE(ST::rangeOfLine(u"ab\ncd\n"_qs, 1).isNotFound());
    EXPECT_TRUE(ST::rangeOfLine(u"ab\ncd"_qs, -1).isNotFound());

    EXPECT_EQ(ST::linesSortedByLength(u"ccc\nb\naa\na"_qs), (QStringList{u"a"_qs, u"b"_qs, u"aa"_qs, u"ccc"_qs}));
}

TEST(StringToolkit, TextAfterMarkers)
{
    expectTransforms({
        {"stringToTerminator", ST::stringToTerminator, u"K-0001,73", u"K-0001"},
        {"stringToTerminator", ST::stringToTerminator, u"K-0001\r\nx", u"K-0001"},
        {"stringToTerminator", ST::stringToTerminator, u"K-0001", u"K-0001"},
        {"cleanTextAfterColon", ST::cleanTextAfterColon, u"Name:  John Doe \t", u"John Doe"},
        {"cleanTextAfterColon", ST::cleanTextAfterColon, u"no colon", u""},
        {"cleanTextAfterEqualSign", ST::cleanTextAfterEqualSign, u"a = b = c", u"b = c"},
        {"cleanTextAfterSpace", ST::cleanTextAfterSpace, u"CALL  W1AW ", u"W1AW"},
    });
}

TEST(StringToolkit, ExtractTag)
{
    const QString tag = u"POTA_REF:"_qs;
    EXPECT_EQ(ST::extractTag(u"x,POTA_REF:K-0001,73"_qs, tag), u"K-0001"_qs);
    EXPECT_EQ(ST::extractTag(u"nice chat,POTA_REF:K-0001,"_qs, tag), u"K-0001"_qs);
    EXPECT_EQ(ST::extractTag(u"pota_ref:K-0001 tnx"_qs, tag), u"K-0001 tnx"_qs);
    EXPECT_EQ(ST::extractTag(u"tnx POTA_REF: K-0001"_qs, tag), u" K-0001"_qs);   // not trimmed
    EXPECT_EQ(ST::extractTag(u"POTA_REF:"_qs, tag), QString());
    EXPECT_EQ(ST::extractTag(u"xPOTA_REF:K-0001"_qs, tag), QString());          // not after a blank or comma
    EXPECT_EQ(ST::extractTag(u"no tag here"_qs, tag), QString());
    EXPECT_EQ(ST::extractTag(u"POTA_REF:K-0001"_qs, QString()), QString());
}

TEST(StringToolkit, PlainFunctions)
{
    const char *haystack = "Hello World";
    EXPECT_EQ(stristr(haystack, "WORLD"), haystack + 6);
    EXPECT_EQ(stristr(haystack, ""), haystack);
    EXPECT_EQ(stristr(haystack, "worlds"), nullptr);
    EXPECT_EQ(stristr("", ""), nullptr);
    EXPECT_EQ(stristr(nullptr, "a"), nullptr);
    EXPECT_EQ(stristr(haystack, nullptr), nullptr);
    EXPECT_EQ(stristr("\xc9t\xc9", "\xe9"), nullptr);   // only ASCII letters fold

    EXPECT_FALSE(safeString(QString()).isNull());
    EXPECT_TRUE(safeString(QString()).isEmpty());
    EXPECT_EQ(safeString(u"x"_qs), u"x"_qs);
}

} // namespace
