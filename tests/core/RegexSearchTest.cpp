/*
 * Checks a regular expression search that returns the first match as a list, or nothing when there
 * is no match. Entry 0 is the whole match and entry n is group n. findRegularExpression throws on
 * a malformed pattern, while tryFindRegularExpression returns nothing and fills an error text. The
 * remaining tests cover text that is awkward to hand to a C library: embedded NULs, non-ASCII
 * letters, lone surrogates and a megabyte of input.
 */
#include "core/RegexSearch.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(RegexSearch, AnswersTheMatchAndEveryGroup)
{
    const auto groups = RegexSearch::findRegularExpression(u"DX de K1ABC: 14025.0 DL1XYZ"_qs,
                                                           u"([0-9]+)\\.([0-9]+) +([A-Z0-9/]+)"_qs, false);
    ASSERT_TRUE(groups);
    EXPECT_EQ(*groups, (QStringList{u"14025.0 DL1XYZ"_qs, u"14025"_qs, u"0"_qs, u"DL1XYZ"_qs}));
}

TEST(RegexSearch, GroupOutsideTheMatchIsNull)
{
    const auto groups = RegexSearch::findRegularExpression(u"abc"_qs, u"a(x)?(b)"_qs, false);
    ASSERT_TRUE(groups);
    // The unused group keeps its place in the list, so (b) is still entry 2.
    ASSERT_EQ(groups->size(), 3);
    EXPECT_TRUE(groups->at(1).isNull());
    EXPECT_EQ(groups->at(2), u"b"_qs);
    // An empty group that did take part is empty, not null.
    const auto empty = RegexSearch::findRegularExpression(u"ab"_qs, u"a(x*)b"_qs, false);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->at(1).isNull());
    EXPECT_TRUE(empty->at(1).isEmpty());
}

TEST(RegexSearch, CaseAndNoMatch)
{
    EXPECT_FALSE(RegexSearch::findRegularExpression(u"cq dx"_qs, u"CQ"_qs, false));
    EXPECT_TRUE(RegexSearch::findRegularExpression(u"cq dx"_qs, u"CQ"_qs, true));
    // A null text is searched as an empty one: "x" finds nothing in it, while ".*" matches with
    // zero length.
    EXPECT_FALSE(RegexSearch::findRegularExpression(QString(), u"x"_qs, false));
    const auto all = RegexSearch::findRegularExpression(QString(), u".*"_qs, false);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->at(0), QString());
}

TEST(RegexSearch, UnicodeTextIsMatchedWhole)
{
    static const char bytes[] = "Grüße aus Köln\0 K1ABC";
    // The explicit length keeps the NUL in the middle; the 1 taken off is the terminating NUL of
    // the literal.
    const QString text = QString::fromUtf8(bytes, sizeof bytes - 1);
    const auto groups = RegexSearch::findRegularExpression(text, u"K[0-9][A-Z]+"_qs, false);
    ASSERT_TRUE(groups) << "text after an embedded NUL is searched too";
    EXPECT_EQ(groups->at(0), u"K1ABC"_qs);
    // The dot has to cover the whole ö, which is two bytes in UTF-8.
    const auto umlaut = RegexSearch::findRegularExpression(text, QString::fromUtf8("(K.ln)"), false);
    ASSERT_TRUE(umlaut);
    EXPECT_TRUE(umlaut->at(0).startsWith(u'K'));
}

TEST(RegexSearch, MalformedProgramPatternThrows)
{
    try {
        RegexSearch::findRegularExpression(u"abc"_qs, u"a(b"_qs, false);
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(u"regcomp: "_qs)) << e.what();
    }
}

TEST(RegexSearch, MalformedOutsidePatternGivesAnError)
{
    for (const QString &pattern : {u"a(b"_qs, u"[z-a]"_qs, u"a{2,1}"_qs, u"\\"_qs}) {
        QString error;
        EXPECT_FALSE(RegexSearch::tryFindRegularExpression(u"abc"_qs, pattern, false, &error));
        EXPECT_TRUE(error.startsWith(u"regcomp: "_qs)) << pattern.toStdString() << " " << error.toStdString();
        // "regcomp: " alone is 9 characters, so a reason must follow it.
        EXPECT_GT(error.size(), 9);
    }
    EXPECT_FALSE(RegexSearch::tryFindRegularExpression(u"abc"_qs, u"(("_qs, true, nullptr));

    // Starts with old text to show that a successful call clears it. A search without a match
    // leaves it empty too, which is how callers tell "not found" from a bad pattern.
    QString error = u"stale"_qs;
    const auto groups = RegexSearch::tryFindRegularExpression(u"abc"_qs, u"(b)"_qs, false, &error);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->at(1), u"b"_qs);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(RegexSearch::tryFindRegularExpression(u"abc"_qs, u"x"_qs, false, &error));
    EXPECT_TRUE(error.isEmpty());
    // A lone surrogate has no UTF-8 form, so it comes back as U+FFFD, the replacement character.
    const auto marked = RegexSearch::findRegularExpression(u"x"_qs + QChar(0xDC00) + u"y"_qs, u"x(.+)y"_qs, false);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->at(1), QString(QChar::ReplacementCharacter));
}

TEST(RegexSearch, MegabyteTextAndLoneSurrogates)
{
    QString text(1024 * 1024, u'a');
    text += u"K1ABC"_qs + QChar(0xD800);
    const auto groups = RegexSearch::findRegularExpression(text, u"(K[0-9]+)([A-Z]+)"_qs, false);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->at(2), u"ABC"_qs);
    QString error;
    // A lone surrogate in the pattern is no syntax error: the search simply finds nothing, and the
    // error stays empty.
    EXPECT_FALSE(RegexSearch::tryFindRegularExpression(text, u"K"_qs + QChar(0xDC00) + u"1"_qs, false, &error));
    EXPECT_TRUE(error.isEmpty());
    const auto marked = RegexSearch::findRegularExpression(u"x"_qs + QChar(0xDC00) + u"y"_qs, u"x(.+)y"_qs, false);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->at(1), QString(QChar::ReplacementCharacter));
}
