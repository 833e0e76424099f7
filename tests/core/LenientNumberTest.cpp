#include "core/LenientNumber.h"

#include <QString>

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One row per text, one column per reader, so that two readers drifting into
// each other's rules shows as a wrong cell. The texts are ASCII: the byte and
// text overloads of the integer readers must agree on every one.
struct EveryReader
{
    QString text;
    qint64 integer;
    qint64 integer64;
    double bytesDouble;
    double number;
    bool found;
    int wholeNumber;
    int fieldInteger;
};

const EveryReader everyReaderCases[] = {
    {u""_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    {u"  \t42"_qs, 42, 42, 42.0, 42.0, true, 42, 42},
    {u"\v\f\r\n3"_qs, 3, 3, 3.0, 3.0, true, 3, 3},
    {u"+7"_qs, 7, 7, 7.0, 7.0, true, 7, 7},
    {u"-7 "_qs, -7, -7, -7.0, -7.0, true, -7, -7},
    {u"12abc"_qs, 12, 12, 12.0, 12.0, true, 12, 12},
    {u"abc12"_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    {u"-"_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    {u"+-1"_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    {u"-3.99kg"_qs, -3, -3, -3.99, -3.99, true, -3, -3},
    {u"-.5"_qs, 0, 0, -0.5, -0.5, true, 0, 0},
    {u"."_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    {u"1e3x"_qs, 1, 1, 1000.0, 1000.0, true, 1000, 1},
    {u"1E+"_qs, 1, 1, 1.0, 1.0, true, 1, 1},
    {u"inf"_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    {u"nan"_qs, 0, 0, 0.0, 0.0, false, 0, 0},
    // Past the double range: bytes read 0, a typed cell reads infinity.
    {u"1e999"_qs, 1, 1, 0.0, infinity, true, intMax, 1},
    {u"-1e999"_qs, -1, -1, 0.0, -infinity, true, intMin, -1},
    // Past the int range: the 32-bit reader stops at +-2147483647, the whole
    // number clamps to the full int range, the field refuses the number.
    {u"2147483648"_qs, 2147483647, 2147483648, 2147483648.0, 2147483648.0, true, intMax, 0},
    {u"-2147483648"_qs, -2147483647, -2147483648, -2147483648.0, -2147483648.0, true, intMin, -214748364},
    {u"12345678901"_qs, 2147483647, 12345678901, 12345678901.0, 12345678901.0, true, intMax, 1234567890},
    {u"9223372036854775806"_qs, 2147483647, 9223372036854775806, 9223372036854775806.0, 9223372036854775806.0,
     true, intMax, 0},
    {u"-99999999999999999999"_qs, -2147483647, -9223372036854775807, -1e20, -1e20, true, intMin, -999999999},
};

// Blanks and digits outside ASCII: text readers skip every Unicode blank,
// byte readers see only the UTF-8 bytes; only ASCII digits count, and a
// digit of another script spoils a field's whole number.
struct BeyondAscii
{
    QString text;
    qint64 fromBytes;
    qint64 fromText;
    int fieldInteger;
};

const BeyondAscii beyondAsciiCases[] = {
    {u"\u00a05"_qs, 0, 5, 5},
    {u"\u3000-6"_qs, 0, -6, -6},
    {u"\u2003" u"7"_qs, 0, 7, 7},
    {u"\u0085" u"8"_qs, 0, 8, 8},
    {u"\u0663"_qs, 0, 0, 0},
    {u"1\u0663"_qs, 1, 1, 0},
    {u"\uff15"_qs, 0, 0, 0},
};

} // namespace

TEST(LenientNumber, EachReaderKeepsItsOwnRules)
{
    for (const EveryReader &c : everyReaderCases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray bytes = c.text.toLatin1();
        EXPECT_EQ(LenientNumber::leadingInteger(QByteArrayView(bytes)), c.integer);
        EXPECT_EQ(LenientNumber::leadingInteger(QStringView(c.text)), c.integer);
        EXPECT_EQ(LenientNumber::leadingInteger64(QByteArrayView(bytes)), c.integer64);
        EXPECT_EQ(LenientNumber::leadingInteger64(QStringView(c.text)), c.integer64);
        EXPECT_DOUBLE_EQ(LenientNumber::leadingDouble(bytes), c.bytesDouble);
        bool found = !c.found;
        EXPECT_DOUBLE_EQ(LenientNumber::leadingNumber(c.text, &found), c.number);
        EXPECT_EQ(found, c.found);
        found = !c.found;
        EXPECT_EQ(LenientNumber::leadingWholeNumber(c.text, &found), c.wholeNumber);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(LenientNumber::leadingFieldInteger(c.text), c.fieldInteger);
    }
}

TEST(LenientNumber, TextSkipsUnicodeBlanksWhereBytesStop)
{
    for (const BeyondAscii &c : beyondAsciiCases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray bytes = c.text.toUtf8();
        EXPECT_EQ(LenientNumber::leadingInteger(QByteArrayView(bytes)), c.fromBytes);
        EXPECT_EQ(LenientNumber::leadingInteger64(QByteArrayView(bytes)), c.fromBytes);
        EXPECT_DOUBLE_EQ(LenientNumber::leadingDouble(bytes), double(c.fromBytes));
        EXPECT_EQ(LenientNumber::leadingInteger(QStringView(c.text)), c.fromText);
        EXPECT_EQ(LenientNumber::leadingInteger64(QStringView(c.text)), c.fromText);
        EXPECT_DOUBLE_EQ(LenientNumber::leadingNumber(c.text), double(c.fromText));
        EXPECT_EQ(LenientNumber::leadingWholeNumber(c.text), int(c.fromText));
        EXPECT_EQ(LenientNumber::leadingFieldInteger(c.text), c.fieldInteger);
    }
}

// Plain decimals are read by a shortcut; it must give the very double the
// general conversion gives (no rounding step apart), and leave the rest to it.
TEST(LenientNumber, DoubleIsTheGeneralConversionsToTheLastBit)
{
    const auto general = [](const std::string &text) {
        double value = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        return result.ec == std::errc() ? value : 0.0;
    };
    std::vector<std::string> texts = {"14025.3", "5.", ".5", "0.1", "1.2.3", "123456789012345",
                                      "1234567890123456", "0.000000000000001", "12345.67890123456",
                                      "5e3", "5.e3", "2.5E-2", "7x", "9007199254740993"};
    std::mt19937_64 random(71);
    for (int i = 0; i < 20000; ++i) {
        std::string text = std::to_string(random() % 1000000000000000ULL);
        const std::size_t point = random() % (text.size() + 1);
        text.insert(point, ".");
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LenientNumber::leadingDouble(QByteArrayView(text.data(), qsizetype(text.size()))), general(text));
        const std::string negative = "-" + text;
        EXPECT_EQ(LenientNumber::leadingDouble(QByteArrayView(negative.data(), qsizetype(negative.size()))),
                  -general(text));
    }
}
