/*
 * Pins how text is split into lines, how single lines are located, and how a value is cut out
 * after a marker. The edge cases carry the meaning here: mixed line endings, a last line without
 * an end, and a missing marker, which gives the empty text.
 */
#include "core/TextLines.h"

#include "tests/core/TextCaseTables.h"

#include <gtest/gtest.h>

namespace {

using namespace TextCaseTables;

TEST(TextLines, Lines)
{
    const QString sixByCr = u"1\r2\r3\r4\r5\r6"_qs;
    EXPECT_EQ(decodeLineEndings(sixByCr, 5).size(), 6);
    EXPECT_EQ(decodeLineEndings(sixByCr, 0).size(), 6);
    // With 0 the more frequent of CR and LF is the separator. The split is at a single character,
    // so in CRLF text the other half stays in the pieces: after the lines for 2, before them for
    // 3.
    EXPECT_EQ(decodeLineEndings(u"a\r\nb\r\n"_qs, 2), (QStringList{u"a\r"_qs, u"b\r"_qs, QString()}));
    EXPECT_EQ(decodeLineEndings(u"a\r\nb"_qs, 3), (QStringList{u"a"_qs, u"\nb"_qs}));
    EXPECT_EQ(decodeLineEndings(u"a\nb\rc\rd"_qs, 0), (QStringList{u"a\nb"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(decodeLineEndings(u"a\rb\nc"_qs, 0), (QStringList{u"a\rb"_qs, u"c"_qs}));   // a tie goes to LF
    EXPECT_TRUE(decodeLineEndings(QString(), 0).isEmpty());

    EXPECT_EQ(TextLines::lineCount(QString()), 0);
    EXPECT_EQ(TextLines::lineCount(u"a"_qs), 1);
    EXPECT_EQ(TextLines::lineCount(u"a\n"_qs), 1);
    // CRLF counts as one end, but U+0085 followed by LF counts as two, which makes the fifth line
    // an empty one.
    EXPECT_EQ(TextLines::lineCount(u"a\r\nb\rc\u2028d\u0085\n"_qs), 5);

    EXPECT_TRUE(TextLines::rangeOfLine(u"one line"_qs, 0).isNotFound());
    // A range includes its line ending: two letters and CRLF give length 4, so the next line
    // starts at 4. A line that reaches the end of the text is not found, even when it has a line
    // ending.
    EXPECT_EQ(TextLines::rangeOfLine(u"ab\r\ncd\nef"_qs, 0), (TextRange{0, 4}));
    EXPECT_EQ(TextLines::rangeOfLine(u"ab\r\ncd\nef"_qs, 1), (TextRange{4, 3}));
    EXPECT_TRUE(TextLines::rangeOfLine(u"ab\r\ncd\nef"_qs, 2).isNotFound());
    EXPECT_TRUE(TextLines::rangeOfLine(u"ab\ncd\n"_qs, 1).isNotFound());
    EXPECT_TRUE(TextLines::rangeOfLine(u"ab\ncd"_qs, -1).isNotFound());

    // Lines of equal length come out in alphabetical order, not in the order of the text.
    EXPECT_EQ(TextLines::linesSortedByLength(u"ccc\nb\naa\na"_qs), (QStringList{u"a"_qs, u"b"_qs, u"aa"_qs, u"ccc"_qs}));
}

TEST(TextLines, TextAfterMarkers)
{
    // The first marker counts, so later equal signs stay in the value. Without a terminator
    // stringToTerminator keeps the whole text, while the marker functions give nothing without
    // their marker.
    expectTransforms({
        {"stringToTerminator", TextLines::stringToTerminator, u"K-0001,73", u"K-0001"},
        {"stringToTerminator", TextLines::stringToTerminator, u"K-0001\r\nx", u"K-0001"},
        {"stringToTerminator", TextLines::stringToTerminator, u"K-0001", u"K-0001"},
        {"cleanTextAfterColon", TextLines::cleanTextAfterColon, u"Name:  John Doe \t", u"John Doe"},
        {"cleanTextAfterColon", TextLines::cleanTextAfterColon, u"no colon", u""},
        {"cleanTextAfterEqualSign", TextLines::cleanTextAfterEqualSign, u"a = b = c", u"b = c"},
        {"cleanTextAfterSpace", TextLines::cleanTextAfterSpace, u"CALL  W1AW ", u"W1AW"},
    });
}

TEST(TextLines, ExtractTag)
{
    const QString tag = u"POTA_REF:"_qs;
    // The tag matches in either case and its value runs to the next comma; a blank does not end
    // it, as the tnx case shows.
    EXPECT_EQ(TextLines::extractTag(u"x,POTA_REF:K-0001,73"_qs, tag), u"K-0001"_qs);
    EXPECT_EQ(TextLines::extractTag(u"nice chat,POTA_REF:K-0001,"_qs, tag), u"K-0001"_qs);
    EXPECT_EQ(TextLines::extractTag(u"pota_ref:K-0001 tnx"_qs, tag), u"K-0001 tnx"_qs);
    EXPECT_EQ(TextLines::extractTag(u"tnx POTA_REF: K-0001"_qs, tag), u" K-0001"_qs);   // not trimmed
    EXPECT_EQ(TextLines::extractTag(u"POTA_REF:"_qs, tag), QString());
    EXPECT_EQ(TextLines::extractTag(u"xPOTA_REF:K-0001"_qs, tag), QString());          // not after a blank or comma
    EXPECT_EQ(TextLines::extractTag(u"no tag here"_qs, tag), QString());
    EXPECT_EQ(TextLines::extractTag(u"POTA_REF:K-0001"_qs, QString()), QString());
}

} // namespace
