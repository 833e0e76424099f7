/*
 * Checks string functions that count and cut by what a reader sees as one character, not by QChar.
 * Flags made of four QChars and a letter with a separate accent are the probes, because a cut at a
 * plain index would split them. Some functions take positions in characters, while the
 * safeSubstring ones take QChar positions and widen the cut to whole characters. Keep that
 * difference in mind when changing the numbers.
 */
#include "core/ComposedCharacters.h"

#include <gtest/gtest.h>

namespace {

const QString flagDE = QString::fromUtf8("🇩🇪");
const QString flagFR = QString::fromUtf8("🇫🇷");
const QString flagIT = QString::fromUtf8("🇮🇹");
const QString flagJP = QString::fromUtf8("🇯🇵");
const QString flagUS = QString::fromUtf8("🇺🇸");
// Built from the constants above, so it must stay below them: constants in one file are
// initialised in the order they are written.
const QString fiveFlags = flagDE + flagFR + flagIT + flagJP + flagUS;
const QString eAcute = QString::fromUtf8("e\xcc\x81"); // e + combining acute

} // namespace

TEST(ComposedCharacters, CountsFlagsAndMarkedLettersAsOne)
{
    EXPECT_EQ(flagDE.size(), 4);
    EXPECT_EQ(ComposedCharacters::graphemeClusterCount(flagDE), 1);
    EXPECT_EQ(ComposedCharacters::graphemeClusterCount(fiveFlags), 5);
    EXPECT_EQ(ComposedCharacters::graphemeClusterCount(u"ab"_qs + eAcute), 3);
    EXPECT_EQ(ComposedCharacters::graphemeClusterCount(QString()), 0);
    // Half of a surrogate pair, which is no valid character by itself, still counts as one.
    EXPECT_EQ(ComposedCharacters::graphemeClusterCount(QString(QChar(0xD800))), 1);
}

TEST(ComposedCharacters, TruncatesToWholeCharacters)
{
    EXPECT_EQ(ComposedCharacters::ss_truncateToCharacterCount(fiveFlags, 3, u"..."_qs),
              flagDE + flagFR + flagIT + u"..."_qs);
    // Exactly three characters fit the limit of three, so no ellipsis is added.
    const QString threeFlags = flagDE + flagFR + flagIT;
    EXPECT_EQ(ComposedCharacters::ss_truncateToCharacterCount(threeFlags, 3, u"..."_qs), threeFlags);
    EXPECT_EQ(ComposedCharacters::ss_truncateToCharacterCount(fiveFlags, 1, QString()), flagDE);
    EXPECT_EQ(ComposedCharacters::ss_truncateToCharacterCount(QString(), 3, u"..."_qs), QString());
}

TEST(ComposedCharacters, SubstringByCharacterCount)
{
    EXPECT_EQ(ComposedCharacters::ss_substringByCharacterCount(fiveFlags, 0), QString());
    EXPECT_EQ(ComposedCharacters::ss_substringByCharacterCount(fiveFlags, 2), flagDE + flagFR);
    EXPECT_EQ(ComposedCharacters::ss_substringByCharacterCount(fiveFlags, 9), fiveFlags);
    EXPECT_EQ(ComposedCharacters::ss_substringByCharacterCount(eAcute + u"x"_qs, 1), eAcute);
}

TEST(ComposedCharacters, SafeSubstringsWidenToWholeCharacters)
{
    // QChar positions: flag 0 to 3, a at 4, b at 5, e at 6, its accent at 7, c at 8, nine in all.
    const QString text = flagDE + u"ab"_qs + eAcute + u"c"_qs;
    EXPECT_EQ(ComposedCharacters::safeSubstringToIndex(text, 1), flagDE);
    EXPECT_EQ(ComposedCharacters::safeSubstringToIndex(text, 0), QString());
    EXPECT_EQ(ComposedCharacters::safeSubstringToIndex(text, 100), text);
    EXPECT_EQ(ComposedCharacters::safeSubstringToIndex(text, 7), flagDE + u"ab"_qs + eAcute);

    EXPECT_EQ(ComposedCharacters::safeSubstringFromIndex(text, 2), text);
    // Position 7 is the accent, so the start moves back to its e at 6.
    EXPECT_EQ(ComposedCharacters::safeSubstringFromIndex(text, 7), eAcute + u"c"_qs);
    EXPECT_EQ(ComposedCharacters::safeSubstringFromIndex(text, text.size()), QString());

    // Location 3 and length 4 cover positions 3 to 6. The start widens back to 0 and the end takes
    // in the accent at 7.
    EXPECT_EQ(ComposedCharacters::safeSubstringWithRange(text, TextRange{3, 4}), flagDE + u"ab"_qs + eAcute);
    EXPECT_EQ(ComposedCharacters::safeSubstringWithRange(text, TextRange{4, 2}), u"ab"_qs);
    // A range that runs past the end is refused, not shortened.
    EXPECT_FALSE(ComposedCharacters::safeSubstringWithRange(text, TextRange{5, 10}));
    EXPECT_FALSE(ComposedCharacters::safeSubstringWithRange(text, TextRange::notFoundRange()));
}

TEST(ComposedCharacters, SubstringWithComposedRange)
{
    // Here the range counts characters: only the fifth flag exists from place 4 on, so a length of
    // 5 is cut to 1. A start at the very end, as in the 5, 1 case, gives no result.
    EXPECT_EQ(ComposedCharacters::substringWithComposedRange(fiveFlags, TextRange{4, 5}), flagUS);
    EXPECT_EQ(ComposedCharacters::substringWithComposedRange(fiveFlags, TextRange{1, 2}), flagFR + flagIT);
    EXPECT_FALSE(ComposedCharacters::substringWithComposedRange(fiveFlags, TextRange{5, 1}));
    EXPECT_FALSE(ComposedCharacters::substringWithComposedRange(fiveFlags, TextRange::notFoundRange()));
    EXPECT_FALSE(ComposedCharacters::substringWithComposedRange(QString(), TextRange{0, 1}));
}

TEST(ComposedCharacters, LongTextsTruncateQuickly)
{
    const QString megabyte(1024 * 1024, u'x');
    EXPECT_EQ(ComposedCharacters::ss_truncateToCharacterCount(megabyte, 3, u"..."_qs), u"xxx..."_qs);
    EXPECT_EQ(ComposedCharacters::graphemeClusterCount(megabyte), megabyte.size());
}
