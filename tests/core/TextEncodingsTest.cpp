/*
 * Pins the conversion between text and bytes to exact byte values, in both directions, for each
 * encoding listed in the tables. Encoding and decoding are strict: text or bytes that do not fit
 * give no value rather than a substitute, and the lossy ASCII conversion is tested apart from
 * them. Guessing the encoding, Pascal strings and transcoding are checked on top of that,
 * including what they log. Where log lines matter, a LogCapture is created before the call and
 * cleared between steps, so an earlier message cannot satisfy a later check.
 */
#include "core/TextEncodings.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using TX = TextEncodings;

// Strict UTF-8 comes first and Latin 1 is the fallback for the whole array, not for single bytes.
// In the third case E9 would open a three-byte sequence, but the t after it is no continuation
// byte, so everything is read again as Latin 1.
TEST(TextEncodings, DecodesUnknownBytes)
{
    EXPECT_EQ(decodeStringData(QByteArray()), QString());
    EXPECT_EQ(decodeStringData(QByteArray("\xc3\xa9t\xc3\xa9")), u"\u00e9t\u00e9"_qs);
    EXPECT_EQ(decodeStringData(QByteArray("\xe9t\xe9")), u"\u00e9t\u00e9"_qs);   // not UTF-8: Latin 1
    EXPECT_EQ(decodeStringData(QByteArray("plain")), u"plain"_qs);
    // The explicit lengths carry the NUL through on both sides; without them both literals would
    // end after the a.
    EXPECT_EQ(decodeStringData(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
    EXPECT_EQ(decodeStringData(QByteArray("\xc3")), u"\u00c3"_qs);   // cut UTF-8 sequence
}

TEST(TextEncodings, UndecodableBytesAreLoggedInHex)
{
    LogCapture log;
    // 0xFF is valid in neither ASCII nor UTF-8, so both attempts fail. The NUL must not cut the
    // dump short, and the bytes of %s must appear as 25 73 rather than act as a format.
    EXPECT_EQ(TX::decodeTrying(QByteArray("\xff\x00%s\n", 5), {TX::ASCII, TX::UTF8}), QString());
    EXPECT_TRUE(log.contains(u"decodeStringData:unable to decode c string:[ff 00 25 73 0a]"_qs));

    log.clear();
    TX::decodeTrying(QByteArray(1000, '\xff'), {TX::UTF8});
    // Asserted, because first() on an empty list is invalid. A long array must still give one
    // line, with the dump cut and the full byte count at its end.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().endsWith(u"ff ... (1000 bytes)]"_qs));
}

TEST(TextEncodings, CodePagesRoundTrip)
{
    struct Case
    {
        StringEncoding encoding;
        const char16_t *text;
        QByteArray bytes;
    };
    // The d of the Latin 2 row is written as \x64 because a plain d after \xf3 would be read as
    // another hex digit. The last two rows show one character in two forms: ISO-2022-JP puts 46 7C
    // between shift sequences, and EUC sets the high bit of each byte, giving C6 FC. The
    // ISO-2022-JP encoder must also shift back to ASCII at the end.
    const Case cases[] = {
        {TX::ASCII, u"CQ DX", QByteArray("CQ DX")},
        {TX::UTF8, u"\u00e9", QByteArray("\xc3\xa9")},
        {TX::ISOLatin1, u"\u00e9", QByteArray("\xe9")},
        {TX::ISOLatin2, u"\u0141\u00f3d\u017a", QByteArray("\xa3\xf3\x64\xbc")},
        {TX::WindowsCP1251, u"\u0416", QByteArray("\xc6")},
        {TX::WindowsCP1252, u"\u20ac", QByteArray("\x80")},
        {TX::WindowsCP1253, u"\u03a9", QByteArray("\xd9")},
        {TX::WindowsCP1254, u"\u011e", QByteArray("\xd0")},
        {TX::WindowsCP1250, u"\u0160", QByteArray("\x8a")},
        {TX::MacOSRoman, u"\u00e9t\u00e9", QByteArray("\x8et\x8e")},
        {TX::ShiftJIS, u"\u65e5", QByteArray("\x93\xfa")},
        {TX::JapaneseEUC, u"\u65e5", QByteArray("\xc6\xfc")},
        {TX::ISO2022JP, u"\u65e5", QByteArray("\x1b$BF|\x1b(B")},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // A failed conversion holds no value and so compares unequal to the expected bytes or
        // text.
        EXPECT_EQ(TX::encode(text, c.encoding), c.bytes) << encodingString(c.encoding).toStdString();
        EXPECT_EQ(TX::decode(c.bytes, c.encoding), text) << encodingString(c.encoding).toStdString();
    }
    // Kept out of the table because the byte order is left open: the size and the way back are
    // checked, not the bytes.
    const std::optional<QByteArray> utf16 = TX::encode(u"A"_qs, TX::Unicode);
    ASSERT_TRUE(utf16);
    EXPECT_EQ(utf16->size(), 4);   // byte-order mark and one unit
    EXPECT_EQ(TX::decode(*utf16, TX::Unicode), u"A"_qs);
}

// Each call must give no value at all. C3 28 fails because 28 is no continuation byte, and abc
// because three bytes cannot be whole 16-bit units.
TEST(TextEncodings, UnrepresentableTextFails)
{
    EXPECT_FALSE(TX::encode(u"\u00e9"_qs, TX::ASCII));
    EXPECT_FALSE(TX::encode(u"\u0416"_qs, TX::ISOLatin1));
    EXPECT_FALSE(TX::encode(u"\u0416"_qs, TX::MacOSRoman));
    EXPECT_FALSE(TX::encode(QString(QChar(0xD800)), TX::UTF8));   // lone surrogate
    EXPECT_FALSE(TX::decode(QByteArray("\x80"), TX::ASCII));
    EXPECT_FALSE(TX::decode(QByteArray("\xc3\x28"), TX::UTF8));
    EXPECT_FALSE(TX::decode(QByteArray("\x81"), TX::WindowsCP1252));   // unassigned
    EXPECT_FALSE(TX::decode(QByteArray("\x93"), TX::ShiftJIS));        // half a character
    EXPECT_FALSE(TX::decode(QByteArray("abc"), TX::Unicode));
    EXPECT_FALSE(TX::encode(u"a"_qs, StringEncoding(16)));
    EXPECT_FALSE(TX::decode(QByteArray("a"), StringEncoding(16)));
}

// NEXTSTEP, Adobe Symbol and non-lossy ASCII have no C-library converter:
// our own tables, both ways, with their gaps refused.
TEST(TextEncodings, OwnTablesForNextStepSymbolAndNonLossyAscii)
{
    struct Case
    {
        StringEncoding encoding;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {TX::NEXTSTEP, u"K1ABC"_qs, QByteArray("K1ABC")},
        {TX::NEXTSTEP, u"\u00e9t\u00e9 \u00c5 \u00df \u0141 \ufb01 \u2014"_qs,
         QByteArray("\xdd" "t" "\xdd \x86 \xfb \xe8 \xae \xd0")},
        {TX::NEXTSTEP, u"\u00a0\u00ff"_qs, QByteArray("\x80\xfd")},
        {TX::Symbol, u"\u03b1\u03b2\u03b3 \u2211\u221e\u2260"_qs, QByteArray("abg \xe5\xa5\xb9")},
        {TX::Symbol, u"\u0394\u03a9 \u2200\u03be"_qs, QByteArray("DW \"x")},   // x is xi
        {TX::Symbol, u"12 + 3"_qs, QByteArray("12 + 3")},
        {TX::NonLossyASCII, u"plain text"_qs, QByteArray("plain text")},
        {TX::NonLossyASCII, u"caf\u00e9 \u20ac5 a\\b"_qs, QByteArray("caf\\351 \\u20ac5 a\\\\b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(encodingString(c.encoding).toStdString() + " " + c.text.toStdString());
        EXPECT_EQ(TX::encode(c.text, c.encoding), c.bytes);
        EXPECT_EQ(TX::decode(c.bytes, c.encoding), c.text);
    }
    // Other names of the same Symbol glyphs encode too.
    EXPECT_EQ(TX::encode(u"\u2206\u2126\u00b5"_qs, TX::Symbol), QByteArray("DWm"));

    EXPECT_FALSE(TX::encode(u"\u0416"_qs, TX::NEXTSTEP));
    EXPECT_FALSE(TX::decode(QByteArray("\xfe"), TX::NEXTSTEP));
    EXPECT_FALSE(TX::encode(u"\u00e9"_qs, TX::Symbol));
    EXPECT_FALSE(TX::decode(QByteArray("\x90"), TX::Symbol));
    EXPECT_FALSE(TX::decode(QByteArray("\xe9"), TX::NonLossyASCII));
    // Each of these breaks an escape in its own way: nothing after the backslash, an unsupported
    // letter, too few hex digits, digits that are not hex, an 8 in an octal number, and octal 777,
    // which is 511 and too large for a byte.
    for (const QByteArray &bad : {QByteArray("\\"), QByteArray("\\x41"), QByteArray("\\u12"), QByteArray("\\u12zz"),
                                  QByteArray("\\38"), QByteArray("\\777")})
        EXPECT_FALSE(TX::decode(bad, TX::NonLossyASCII)) << bad.toStdString();
}

TEST(TextEncodings, EncodingNames)
{
    // An unknown number keeps its value in the name, so a log line still tells which encoding was
    // asked for.
    EXPECT_EQ(encodingString(4), u"NSUTF8StringEncoding"_qs);
    EXPECT_EQ(encodingString(30), u"NSMacOSRomanStringEncoding"_qs);
    EXPECT_EQ(encodingString(21), u"NSISO2022JPStringEncoding"_qs);
    EXPECT_EQ(encodingString(16), u"Unknown:16"_qs);
    EXPECT_EQ(encodingString(0), u"Unknown:0"_qs);
}

// A Pascal string is one length byte followed by the text. Writing returns the bytes used, length
// byte included, and 0 means failure: three Mac OS Roman characters give 4.
TEST(TextEncodings, PascalStrings)
{
    unsigned char buffer[8] = {};
    EXPECT_EQ(TX::convertToPascalStringInBuffer(u"\u00e9t\u00e9"_qs, buffer, sizeof buffer, TX::MacOSRoman), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 4), QByteArray("\x03\x8et\x8e"));
    EXPECT_EQ(TX::stringWithPascalString(QByteArray("\x03\x8et\x8e"), TX::MacOSRoman), u"\u00e9t\u00e9"_qs);
    // Bytes beyond the stated length are ignored. The literal is split because a, b and c would
    // otherwise be taken into the hex escape.
    EXPECT_EQ(TX::stringWithPascalString(QByteArray("\x02" "abc"), TX::ASCII), u"ab"_qs);

    EXPECT_EQ(TX::convertToPascalStringInBuffer(u"12345678"_qs, buffer, sizeof buffer, TX::ASCII), 0);   // no room for the length
    EXPECT_EQ(TX::convertToPascalStringInBuffer(u"\u0416"_qs, buffer, sizeof buffer, TX::ASCII), 0);
    EXPECT_EQ(TX::convertToPascalStringInBuffer(u"a"_qs, nullptr, 8, TX::ASCII), 0);
    // The empty text is a valid Pascal string of one zero byte, so its result of 1 differs from
    // the 0 of a failure.
    EXPECT_EQ(TX::convertToPascalStringInBuffer(QString(), buffer, sizeof buffer, TX::ASCII), 1);
    unsigned char large[400] = {};
    // The buffer has room, but a length byte cannot hold 256. The longest text is 255 bytes, which
    // takes 256 in the buffer.
    EXPECT_EQ(TX::convertToPascalStringInBuffer(QString(256, u'x'), large, sizeof large, TX::ASCII), 0);
    EXPECT_EQ(TX::convertToPascalStringInBuffer(QString(255, u'x'), large, sizeof large, TX::ASCII), 256);

    EXPECT_FALSE(TX::stringWithPascalString(QByteArray("\x05" "ab"), TX::ASCII));   // shorter than it says
    EXPECT_FALSE(TX::stringWithPascalString(QByteArray(), TX::ASCII));
}

// The text is encoded with the first encoding and the bytes are decoded with the second: U+00E9
// becomes C3 A9, which Latin 1 reads as two characters.
TEST(TextEncodings, Transcoding)
{
    LogCapture log;
    // UTF-8 bytes read as Latin 1: the classic mojibake repair in reverse.
    EXPECT_EQ(TX::translateStringFromEncoding(u"\u00e9"_qs, TX::UTF8, TX::ISOLatin1), u"\u00c3\u00a9"_qs);
    EXPECT_TRUE(log.contains(u"translateStringFromEncoding:Original string:   [\u00e9] NSUTF8StringEncoding"_qs));
    EXPECT_TRUE(log.contains(u"translateStringFromEncoding:Transcoded string: [\u00c3\u00a9] NSISOLatin1StringEncoding"_qs));

    log.clear();
    // The two failures answer differently. Text that the source encoding cannot hold comes back
    // unchanged, while bytes that the target encoding cannot read give the empty text.
    EXPECT_EQ(TX::translateStringFromEncoding(u"\u0416"_qs, TX::ASCII, TX::UTF8), u"\u0416"_qs);
    EXPECT_TRUE(log.contains(u"translateStringFromEncoding:Error converting string to data with NSASCIIStringEncoding source encoding"_qs));

    log.clear();
    EXPECT_EQ(TX::translateStringFromEncoding(u"\u00e9"_qs, TX::ISOLatin1, TX::UTF8), QString());
    EXPECT_TRUE(log.contains(u"translateStringFromEncoding:Error converting data to string with NSUTF8StringEncoding. Some characters might be unrepresentable"_qs));
}

TEST(TextEncodings, LossyAscii)
{
    EXPECT_EQ(TX::convertUTF8ToAscii(u"CQ DX de W1AW"_qs), u"CQ DX de W1AW"_qs);
    // The u and its combining diaeresis must come out as one plain u. What replaces the snowman
    // and the emoji is left open, as long as it stays below 0x80.
    const QString ascii = TX::convertUTF8ToAscii(u"Mu\u0308ller \u00e9t\u00e9 \u2603 \U0001F600"_qs);
    EXPECT_TRUE(std::all_of(ascii.cbegin(), ascii.cend(), [](QChar c) { return c.unicode() < 0x80; }));
    EXPECT_TRUE(ascii.startsWith(u"Muller ete "_qs)) << ascii.toStdString();
    EXPECT_EQ(TX::convertUTF8ToAsciiOld(u"\u00e9"_qs), TX::convertUTF8ToAscii(u"\u00e9"_qs));
    EXPECT_EQ(TX::convertUTF8ToAscii(QString()), QString());
}

TEST(TextEncodings, FlagEmoji)
{
    // Each letter maps to a regional indicator counted from U+1F1E6 for A: D is 3 further on,
    // giving U+1F1E9, and E is 4, giving U+1F1EA.
    EXPECT_EQ(TX::emojiFlagForISOCountryCode(u"DE"_qs), QString::fromUtf16(u"\U0001F1E9\U0001F1EA"));
    LogCapture log;
    EXPECT_EQ(TX::emojiFlagForISOCountryCode(u"DEU"_qs), QString());
    EXPECT_TRUE(log.contains(u"emojiFlagForISOCountryCode:Expecting ISO country code DEU"_qs));
    EXPECT_EQ(TX::emojiFlagForISOCountryCode(QString()), QString());
}

} // namespace
