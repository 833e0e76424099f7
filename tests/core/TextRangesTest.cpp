/*
 * Checks how the TextRanges helpers find, cut and widen ranges in a QString, where a range is a
 * location counted from 0 and a length. A search that fails gives the not-found range, and the
 * cutting helpers take that range and answer with an empty string, so calls can be chained without
 * a test in between. The two substringWithRange helpers also log a range they refuse or clip, so
 * their tests start a LogCapture before the first call, check that a good range stays silent, and
 * count the lines at the end.
 */
#include "core/TextRanges.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(TextRanges, QuoteRangeIncludesBothQuotes)
{
    // The quotes are characters 4 and 7, so the range that holds both is 7 - 4 + 1 = 4 long.
    EXPECT_EQ(TextRanges::rangeOfQuoteInString(u"say \"73\" now"_qs), (TextRange{4, 4}));
    EXPECT_TRUE(TextRanges::rangeOfQuoteInString(u"one \" only"_qs).isNotFound());
    EXPECT_TRUE(TextRanges::rangeOfQuoteInString(QString()).isNotFound());
}

TEST(TextRanges, SubstringBetweenMarkers)
{
    // Empty and null QStrings compare equal, so the QString() rows cover both "nothing between"
    // and "marker missing". In x]y[ the only end marker stands before the start marker and does
    // not count.
    const struct {
        QString text;
        QString start;
        QString end;
        QString between;
    } cases[] = {
        {u"x[ab]y"_qs, u"["_qs, u"]"_qs, u"ab"_qs},
        {u"x[]y"_qs, u"["_qs, u"]"_qs, QString()},
        {u"x]y["_qs, u"["_qs, u"]"_qs, QString()},
        {u"<b>bold</b>"_qs, u"<b>"_qs, u"</b>"_qs, u"bold"_qs},
        {u"x[ab"_qs, u"["_qs, u"]"_qs, QString()},
        {u"x[ab]"_qs, QString(), u"]"_qs, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextRanges::subStringBetweenString(c.text, c.start, c.end), c.between) << c.text.toStdString();
}

TEST(TextRanges, BeforeAndAfterARange)
{
    // {3, 1} is the colon: the text before it ends at 3, the text after it starts at 3 + 1 = 4.
    EXPECT_EQ(TextRanges::substringBeforeRange(u"abc:def"_qs, TextRange{3, 1}), u"abc"_qs);
    EXPECT_EQ(TextRanges::substringAfterRange(u"abc:def"_qs, TextRange{3, 1}), u"def"_qs);
    EXPECT_EQ(TextRanges::substringBeforeRange(u"abc"_qs, TextRange::notFoundRange()), QString());
    EXPECT_EQ(TextRanges::substringAfterRange(u"abc"_qs, TextRange::notFoundRange()), QString());
    EXPECT_EQ(TextRanges::substringAfterRange(u"abc"_qs, TextRange{2, 5}), QString());
}

TEST(TextRanges, WhitespaceWordAroundARange)
{
    // Words start at 0, 3, 6, 9 and 15. {11, 1} is the A inside K1ABC and grows to {9, 5}; a tab
    // and a line feed end a word as a space does.
    const QString text = u"CQ DX de\tK1ABC\n599"_qs;
    EXPECT_EQ(TextRanges::whitespaceRangeForRange(text, TextRange{11, 1}), (TextRange{9, 5}));
    EXPECT_EQ(TextRanges::whitespaceRangeForRange(text, TextRange{0, 0}), (TextRange{0, 2}));
    EXPECT_EQ(TextRanges::whitespaceRangeForRange(text, TextRange{16, 0}), (TextRange{15, 3}));
    EXPECT_EQ(TextRanges::whitespaceRangeForRange(QString(), TextRange{3, 2}), (TextRange{0, 0}));
}

TEST(TextRanges, TrimmedSubstringRefusesBadRanges)
{
    LogCapture log;
    // Characters 1 to 5 are two blanks and "b c"; only the outer blanks go.
    EXPECT_EQ(TextRanges::substringWithRangeAndTrim(u"a  b c  d"_qs, TextRange{1, 5}), u"b c"_qs);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(TextRanges::substringWithRangeAndTrim(u"abcd"_qs, TextRange{1, 0}), QString());
    EXPECT_TRUE(log.contains(u"substringWithRangeAndTrim:length:[4] location:[1] length:[0]"_qs));
    EXPECT_EQ(TextRanges::substringWithRangeAndTrim(u"abcd"_qs, TextRange{2, 3}), QString());
    EXPECT_EQ(TextRanges::substringWithRangeAndTrim(u"abcd"_qs, TextRange::notFoundRange()), QString());
    EXPECT_EQ(log.count(u"substringWithRangeAndTrim:"_qs), 3);
}

TEST(TextRanges, SafeSubstringClipsAndLogs)
{
    LogCapture log;
    EXPECT_EQ(TextRanges::substringWithRangeSafe(u"ABCD"_qs, TextRange{1, 2}), u"BC"_qs);
    EXPECT_TRUE(log.lines().isEmpty());

    // {2, 3} ends at 5 in a string of 4 and is cut to the two characters left, with a log line.
    // {0, 5} is longer than the whole string and gives nothing.
    EXPECT_EQ(TextRanges::substringWithRangeSafe(u"ABCD"_qs, TextRange{2, 3}), u"CD"_qs);
    EXPECT_TRUE(log.contains(u"substringWithRangeSafe:stringlength:[4] location:[2] length:[3]"_qs));
    EXPECT_EQ(TextRanges::substringWithRangeSafe(u"ABCD"_qs, TextRange{0, 5}), QString());
    EXPECT_EQ(TextRanges::substringWithRangeSafe(u"ABCD"_qs, TextRange{4, 1}), QString());
    EXPECT_EQ(TextRanges::substringWithRangeSafe(u"ABCD"_qs, TextRange{1, 0}), QString());
    EXPECT_EQ(TextRanges::substringWithRangeSafe(u"ABCD"_qs, TextRange::notFoundRange()), QString());
    EXPECT_EQ(log.count(u"substringWithRangeSafe:"_qs), 5);
}

TEST(TextRanges, LastChar)
{
    EXPECT_EQ(TextRanges::lastChar(u"K1ABC"_qs), u"C"_qs);
    EXPECT_EQ(TextRanges::lastChar(QString()), QString());
}
