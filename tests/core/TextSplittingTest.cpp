/*
 * Checks the TextSplitting helpers, which count matches in a text or cut it into a QStringList.
 * They differ in what they do with empty pieces, and callers depend on it: the token and word
 * splitters drop them, while the separator and fixed-size splitters keep them, so joining the
 * pieces again loses nothing but separators. The last test runs the same helpers over a megabyte
 * of text and over unpaired surrogates.
 */
#include "core/TextSplitting.h"

#include <gtest/gtest.h>

TEST(TextSplitting, CountsNonOverlappingOccurrences)
{
    // Ignoring case, matches start at 0 and 2; the one at 1 overlaps the first and is not counted.
    // With case, only the one at 2 is left.
    EXPECT_EQ(TextSplitting::occurencesOfSubstring(u"aAaa"_qs, u"aa"_qs), 2);
    EXPECT_EQ(TextSplitting::occurencesOfSubstring(u"aAaa"_qs, u"aa"_qs, Qt::CaseSensitive), 1);
    EXPECT_EQ(TextSplitting::occurencesOfSubstring(u"aAaa"_qs, QString()), 0);
    EXPECT_EQ(TextSplitting::occurencesOfSubstring(QString(), u"a"_qs), 0);
}

TEST(TextSplitting, TokensSkipEmptyRuns)
{
    const CharacterSet spaceOrComma = CharacterSet::fromCharacters(u" ,");
    EXPECT_EQ(TextSplitting::tokensSeparatedByCharactersFromSet(u"  a,,b, "_qs, spaceOrComma),
              (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_TRUE(TextSplitting::tokensSeparatedByCharactersFromSet(u" ,, "_qs, spaceOrComma).isEmpty());
    EXPECT_TRUE(TextSplitting::tokensSeparatedByCharactersFromSet(QString(), spaceOrComma).isEmpty());

    // Colon and underscore belong to a token; brackets, blanks, @, quotes and the semicolon end
    // one.
    EXPECT_EQ(TextSplitting::objCTokens(u"[self setValue:x forKey:@\"k_1\"];"_qs),
              (QStringList{u"self"_qs, u"setValue:x"_qs, u"forKey:"_qs, u"k_1"_qs}));
    // Digits are no part of a word, so 59 vanishes, while the hyphen and letters beyond ASCII
    // stay.
    EXPECT_EQ(TextSplitting::words(u"well-known DX, 59 Ærø!"_qs),
              (QStringList{u"well-known"_qs, u"DX"_qs, u"Ærø"_qs}));
}

TEST(TextSplitting, SplitByTokenAtTheFirstOccurrence)
{
    EXPECT_EQ(TextSplitting::splitByToken(u"key:value:more"_qs, u':'), (QStringList{u"key"_qs, u"value:more"_qs}));
    EXPECT_EQ(TextSplitting::splitByToken(u":x"_qs, u':'), (QStringList{QString(), u"x"_qs}));
    // Without the token the list is empty and does not hold the whole text, so a caller can tell
    // "not found" from an empty half.
    EXPECT_TRUE(TextSplitting::splitByToken(u"novalue"_qs, u':').isEmpty());
}

TEST(TextSplitting, SplitToSizeEndsWithTheRemainder)
{
    EXPECT_EQ(TextSplitting::splitToSize(u"ABCDEFG"_qs, 3), (QStringList{u"ABC"_qs, u"DEF"_qs, u"G"_qs}));
    // Six characters divide evenly by 3, so the remainder at the end is an empty string.
    EXPECT_EQ(TextSplitting::splitToSize(u"ABCDEF"_qs, 3), (QStringList{u"ABC"_qs, u"DEF"_qs, QString()}));
    EXPECT_EQ(TextSplitting::splitToSize(QString(), 3), QStringList{QString()});
    EXPECT_EQ(TextSplitting::splitToSize(u"AB"_qs, 0), QStringList{u"AB"_qs});
}

TEST(TextSplitting, SeparatesIgnoringCase)
{
    const struct {
        QString text;
        QString separator;
        QStringList components;
    } cases[] = {
        {u"1and2AND3"_qs, u"AND"_qs, {u"1"_qs, u"2"_qs, u"3"_qs}},
        {u"1and"_qs, u"AND"_qs, {u"1"_qs, QString()}},
        {u"and1"_qs, u"AND"_qs, {QString(), u"1"_qs}},
        {u"plain"_qs, u"AND"_qs, {u"plain"_qs}},
        {u"plain"_qs, QString(), {u"plain"_qs}},
        {QString(), u"AND"_qs, {QString()}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextSplitting::componentsSeparatedByCaseInsensitiveString(c.text, c.separator), c.components)
            << c.text.toStdString();
}

TEST(TextSplitting, MegabyteTextsAndLoneSurrogates)
{
    // The phrase is 18 characters long and is added whole, so size / 18 is the exact number of
    // copies.
    QString big;
    while (big.size() < 1024 * 1024)
        big += u"K1ABC and DL1XYZ, "_qs;
    EXPECT_EQ(TextSplitting::occurencesOfSubstring(big, u"AND"_qs), big.size() / 18);
    EXPECT_EQ(TextSplitting::componentsSeparatedByCaseInsensitiveString(big, u" AND "_qs).size(), big.size() / 18 + 1);
    // Digits split the call signs, so a copy gives K, ABC, and, DL, XYZ.
    EXPECT_EQ(TextSplitting::words(big).size(), 5 * (big.size() / 18));
    EXPECT_EQ(TextSplitting::splitToSize(big, 1000).size(), big.size() / 1000 + 1);

    // Six UTF-16 units, two of them surrogates without a partner. They separate tokens, count as
    // one unit each for the size, and can serve as the split token.
    const QString lone = u"ab"_qs + QChar(0xD800) + u"cd"_qs + QChar(0xDC00);
    EXPECT_EQ(TextSplitting::objCTokens(lone), (QStringList{u"ab"_qs, u"cd"_qs}));
    EXPECT_EQ(TextSplitting::splitToSize(lone, 4).size(), 2);
    EXPECT_EQ(TextSplitting::splitByToken(lone, QChar(0xD800)), (QStringList{u"ab"_qs, u"cd"_qs + QChar(0xDC00)}));
}
