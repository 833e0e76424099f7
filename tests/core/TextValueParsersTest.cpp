/*
 * Checks the parsers that turn short texts into values: a key and value pair put into a hash, a
 * hex number, and a yes or no for a URL. Bad input is reported by the return value, and only the
 * pair parser is also checked for a log line.
 */
#include "core/TextValueParsers.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(TextValueParsers, AddsOnePairOnly)
{
    LogCapture log;
    QHash<QString, QString> dictionary;
    EXPECT_TRUE(TextValueParsers::addPairtoDictionary(u"call=K1ABC"_qs, &dictionary, u"="_qs));
    EXPECT_EQ(dictionary.value(u"call"_qs), u"K1ABC"_qs);
    EXPECT_TRUE(log.lines().isEmpty());

    // Two separators make three parts, which is no pair; the hash keeps its single entry.
    EXPECT_FALSE(TextValueParsers::addPairtoDictionary(u"a=b=c"_qs, &dictionary, u"="_qs));
    EXPECT_TRUE(log.contains(u"addPairtoDictionary:error:[a=b=c]"_qs));
    EXPECT_FALSE(TextValueParsers::addPairtoDictionary(u"novalue"_qs, &dictionary, u"="_qs));
    EXPECT_FALSE(TextValueParsers::addPairtoDictionary(u"a=b"_qs, nullptr, u"="_qs));
    EXPECT_FALSE(TextValueParsers::addPairtoDictionary(u"ab"_qs, &dictionary, QString()));
    EXPECT_EQ(dictionary.size(), 1);
    EXPECT_EQ(log.count(u"addPairtoDictionary:error:"_qs), 4);
}

TEST(TextValueParsers, HexValues)
{
    // Leading blanks and a 0x prefix are skipped and reading stops at the first non-hex character,
    // so "  0XfFz" gives 0xff = 255. Values too big for 32 bits stay at the maximum.
    const struct {
        QString text;
        quint32 value;
    } cases[] = {
        {u"0x1F"_qs, 31}, {u"1f"_qs, 31}, {u"zz"_qs, 0}, {QString(), 0}, {u"  0XfFz"_qs, 255},
        {u"0x"_qs, 0}, {u"ffffffff"_qs, 0xffffffffu}, {u"123456789abc"_qs, 0xffffffffu},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextValueParsers::hexValue(c.text), c.value) << c.text.toStdString();
}

TEST(TextValueParsers, UrlValidity)
{
    EXPECT_TRUE(TextValueParsers::isValidURL(u"https://www.example.org/path?q=1"_qs));
    EXPECT_TRUE(TextValueParsers::isValidURL(u"telnet://dx.example.net:7300"_qs));
    EXPECT_FALSE(TextValueParsers::isValidURL(u"http://exa mple.org"_qs));
    EXPECT_FALSE(TextValueParsers::isValidURL(QString()));
}
