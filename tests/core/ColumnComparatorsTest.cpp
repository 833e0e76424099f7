/*
 * Checks functions that compare two strings and return a strong ordering, each by its own rule,
 * such as length, leading number or count of comma-separated items. Most rules are checked by
 * sorting a whole list through one helper, while results of equal are asserted on single pairs.
 */
#include "core/ColumnComparators.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList sorted(QStringList list, std::strong_ordering (*compare)(const QString &, const QString &))
{
    // A stable sort keeps equal items in input order, which makes the expected lists definite
    // where a rule ranks two texts the same.
    std::stable_sort(list.begin(), list.end(), [compare](const QString &a, const QString &b) { return compare(a, b) < 0; });
    return list;
}

} // namespace

TEST(ColumnComparators, SpottersSortLookupThenLogThenCalls)
{
    const QStringList spotters{u"W1AW"_qs, u"log"_qs, u"DL1ABC"_qs, u"LOOKUP"_qs, u"K1XX"_qs};
    EXPECT_EQ(sorted(spotters, &ColumnComparators::compareDXDE),
              (QStringList{u"LOOKUP"_qs, u"log"_qs, u"DL1ABC"_qs, u"K1XX"_qs, u"W1AW"_qs}));
    EXPECT_EQ(ColumnComparators::compareDXDE(u"Lookup"_qs, u"lookup"_qs), std::strong_ordering::equal);
    // Plain text order would put Log first, since g comes before o; the special rank wins.
    EXPECT_EQ(ColumnComparators::compareDXDE(u"Log"_qs, u"Lookup"_qs), std::strong_ordering::greater);
}

TEST(ColumnComparators, LengthThenText)
{
    EXPECT_EQ(sorted({u"bb"_qs, u"a"_qs, u"ab"_qs, u"ccc"_qs}, &ColumnComparators::compareLength),
              (QStringList{u"a"_qs, u"ab"_qs, u"bb"_qs, u"ccc"_qs}));
}

TEST(ColumnComparators, NumericValues)
{
    // Text without a usable number ranks as 0, so abc and nan land between -3 and 2.5. A leading
    // blank and a trailing unit do no harm: " 1e2" counts as 100.
    EXPECT_EQ(sorted({u"14.074"_qs, u"7.1"_qs, u"abc"_qs, u" 1e2"_qs, u"-3"_qs, u"nan"_qs, u"+2.5MHz"_qs},
                     &ColumnComparators::compareNumeric),
              (QStringList{u"-3"_qs, u"abc"_qs, u"nan"_qs, u"+2.5MHz"_qs, u"7.1"_qs, u"14.074"_qs, u" 1e2"_qs}));
}

TEST(ColumnComparators, CommaSeparatedItemCount)
{
    EXPECT_EQ(ColumnComparators::compareNumberCommas(u"a,b"_qs, u"c"_qs), std::strong_ordering::greater);
    // An empty text counts as one item, just like "c".
    EXPECT_EQ(ColumnComparators::compareNumberCommas(QString(), u"c"_qs), std::strong_ordering::equal);
    EXPECT_EQ(ColumnComparators::compareNumberCommas(u"a,b"_qs, u"c,d,e"_qs), std::strong_ordering::less);
}

TEST(ColumnComparators, BandsByFrequency)
{
    EXPECT_EQ(sorted({u"20M"_qs, u"SAT"_qs, u"70CM"_qs, u"160M"_qs, u"1.25M"_qs, u"6M"_qs, u"EME"_qs},
                     &ColumnComparators::compareBand),
              (QStringList{u"160M"_qs, u"20M"_qs, u"6M"_qs, u"1.25M"_qs, u"70CM"_qs, u"SAT"_qs, u"EME"_qs}));
    EXPECT_EQ(ColumnComparators::compareBand(u"20m"_qs, u"20M"_qs), std::strong_ordering::equal);
}
