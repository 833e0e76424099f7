/*
 * Checks the escapers for XML, ADIF, URLs, form data and TCI against exact results. For XML and
 * ADIF the rule that matters most is that unescaping undoes escaping, even for text that already
 * looks escaped; fixed samples and then random texts check it. The URL, form and TCI encoders are
 * tested one way.
 */
#include "core/TextEscaping.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using TE = TextEscaping;

QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

TEST(TextEscaping, XmlSafeTextReplacesEverySpecialCharacter)
{
    EXPECT_EQ(TE::stringSafeForXML(u"a&b<c>d\"e'f&<>\"'"_qs),
              u"a&amp;b&lt;c&gt;d&quot;e&apos;f&amp;&lt;&gt;&quot;&apos;"_qs);
    // Escaping does not recognise earlier escaping: each ampersand is replaced again. That is what
    // lets unescaping restore text that held an entity from the start.
    EXPECT_EQ(TE::stringSafeForXML(u"&amp;"_qs), u"&amp;amp;"_qs);
}

TEST(TextEscaping, XmlAsciiEscaping)
{
    // Characters outside ASCII, and U+007F, become decimal references, while the tab stays. Beyond
    // U+FFFF there is one reference per UTF-16 unit, so U+1F600 gives D83D (55357) and DE00
    // (56832), which the unescaper must join again.
    EXPECT_EQ(TE::xmlEscapedASCIIString(u"\u00e9"_qs), u"&#233;"_qs);
    EXPECT_EQ(TE::xmlEscapedASCIIString(u"\u007f"_qs), u"&#127;"_qs);
    EXPECT_EQ(TE::xmlEscapedASCIIString(u"a\tb"_qs), u"a\tb"_qs);
    EXPECT_EQ(TE::xmlEscapedASCIIString(u"<\"&'>"_qs), u"&lt;&quot;&amp;&apos;&gt;"_qs);
    EXPECT_EQ(TE::xmlEscapedASCIIString(q(u"\U0001F600")), u"&#55357;&#56832;"_qs);
}

TEST(TextEscaping, XmlUnescaping)
{
    struct Case
    {
        const char16_t *input;
        const char16_t *expected;
    };
    // A reference that cannot be read stays in the text exactly as written, and entity names are
    // case-sensitive. Digits count up to the first character that is none, so 65abc gives 65.
    // Output is never scanned again, hence the double-escaped lt loses just one layer.
    const Case cases[] = {
        {u"&#65;", u"A"},
        {u"&#x41;", u"A"},
        {u"&#X41;", u"A"},
        {u"&#0;", u"&#0;"},
        {u"&#zz;", u"&#zz;"},
        {u"&#x;", u"&#x;"},
        {u"&#-5;", u"&#-5;"},
        {u"&copy;", u"&copy;"},
        {u"&AMP;", u"&AMP;"},
        {u"a & b", u"a & b"},
        {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
        {u"&amp;lt;", u"&lt;"},                 // one pass
        {u"&&amp;;", u"&&;"},
        {u"x & y &amp; z", u"x & y & z"},
        {u"&#128512;", u"\U0001F600"},          // the whole code point
        {u"&#x1F600;", u"\U0001F600"},
        {u"&#x110000;", u"&#x110000;"},         // past the last code point
        {u"&#99999999999999999999;", u"&#99999999999999999999;"},
        {u"&#55357;&#56832;", u"\U0001F600"},   // one reference per surrogate
        {u"&#65abc;", u"A"},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TE::xmlUnescapedString(q(c.input)), q(c.expected)) << q(c.input).toStdString();
}

TEST(TextEscaping, AdifEscapingRoundTrips)
{
    // ADIF escaping touches just the ampersand and the opening bracket, so the way back must leave
    // the gt entity alone, along with an lt that lacks its semicolon.
    EXPECT_EQ(TE::adifEscapedUTF8String(u"R&D <5W>"_qs), u"R&amp;D &lt;5W>"_qs);
    EXPECT_EQ(TE::adifUnescapedUTF8String(u"R&amp;D &lt;5W>"_qs), u"R&D <5W>"_qs);
    EXPECT_EQ(TE::adifUnescapedUTF8String(u"&amp;lt;"_qs), u"&lt;"_qs);
    EXPECT_EQ(TE::adifPostProcess(u"&amp;amp;"_qs), u"&amp;"_qs);
    EXPECT_EQ(TE::adifUnescapedUTF8String(u"&gt; & &lt"_qs), u"&gt; & &lt"_qs);

    const QString samples[] = {u"&lt;"_qs, u"&amp;lt;"_qs, u"a&&<<b"_qs, u"&amp;amp;&lt;&"_qs, QString(), u"<&>"_qs};
    for (const QString &text : samples) {
        // For the sample that is already an lt entity, the escaped form is &amp;lt; and one pass
        // brings back &lt;. Had its ampersand not been escaped, the result would be a bare
        // bracket.
        EXPECT_EQ(TE::adifUnescapedUTF8String(TE::adifEscapedUTF8String(text)), text) << text.toStdString();
        EXPECT_EQ(TE::xmlUnescapedString(TE::stringSafeForXML(text)), text) << text.toStdString();
        EXPECT_EQ(TE::xmlUnescapedString(TE::xmlEscapedASCIIString(text)), text) << text.toStdString();
    }
}

TEST(TextEscaping, UnescapeUndoesEscapeForRandomTexts)
{
    // Texts built from the characters that matter to the escapers.
    const QString alphabet = u"&<>\"';#x0123ampltgquos \u00e9\u4e2d"_qs;
    // The fixed seed gives the same texts on each run with the same standard library. Both ends of
    // the distribution are inclusive, hence the size less one, and a length of 0 also tries the
    // empty text.
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1), length(0, 24);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (qsizetype n = length(random); n > 0; --n)
            text.append(alphabet.at(pick(random)));
        // An assertion rather than an expectation, so the first failing text ends the test instead
        // of up to 3000 being reported.
        ASSERT_EQ(TE::adifUnescapedUTF8String(TE::adifEscapedUTF8String(text)), text) << text.toStdString();
        ASSERT_EQ(TE::xmlUnescapedString(TE::stringSafeForXML(text)), text) << text.toStdString();
        ASSERT_EQ(TE::xmlUnescapedString(TE::xmlEscapedASCIIString(text)), text) << text.toStdString();
    }
}

TEST(TextEscaping, UrlAndFormEncoding)
{
    EXPECT_EQ(TE::stringByUrlEncoding(QString()), QString());
    EXPECT_EQ(TE::stringByUrlEncoding(u"a b&c=d/e?f~g.h-i_j"_qs), u"a%20b%26c%3Dd/e?f~g.h-i_j"_qs);
    EXPECT_EQ(TE::stringByUrlEncoding(u"p@ss+w%rd"_qs), u"p%40ss%2Bw%25rd"_qs);
    EXPECT_EQ(TE::stringByUrlEncoding(u"M\u00fcller \u0416"_qs), u"M\u00fcller%20\u0416"_qs);   // letters stay
    // Neither character is a letter, so each becomes its UTF-8 bytes in percent form, three for
    // U+2122 and four for the emoji.
    EXPECT_EQ(TE::stringByUrlEncoding(q(u"\u2122\U0001F600")), u"%E2%84%A2%F0%9F%98%80"_qs);
    EXPECT_EQ(TE::stringByUrlEncodingUser(u"a b"_qs), u"a%20b"_qs);
    EXPECT_EQ(TE::stringByUrlEncodingPassword(u"a b"_qs), u"a%20b"_qs);

    // With true a space becomes a plus, so a real plus must become %2B to stay distinct. Unlike
    // the URL encoder above, this one also encodes the slash and the tilde.
    EXPECT_EQ(TE::stringByAddingPercentEncodingForFormData(u"a b+c*d/e~"_qs, true), u"a+b%2Bc*d%2Fe%7E"_qs);
    EXPECT_EQ(TE::stringByAddingPercentEncodingForFormData(u"a b+c"_qs, false), u"a%20b%2Bc"_qs);
}

TEST(TextEscaping, TciEncoding)
{
    // The three characters are replaced one for one, so two semicolons in a row give two stars.
    EXPECT_EQ(TE::stringByTCIEncoding(u"a:b,c;d"_qs), u"a^b~c*d"_qs);
    EXPECT_EQ(TE::stringByTCIEncoding(u"TU 5NN;;"_qs), u"TU 5NN**"_qs);
}

} // namespace
