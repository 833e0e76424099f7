/*
 * Runs one table of named text-to-text operations over one table of hostile texts, so a new
 * operation or a new bad input is covered everywhere by adding a single row. The same texts then
 * go to the validators and parsers, which mostly must refuse them, and a separate set of byte
 * arrays goes to the decoders. Several results are dropped or checked loosely, because what counts
 * there is that the call returns. The tests share no changing state and can run in any order.
 */
#include "core/DateTimeHelpers.h"
#include "core/GridSquare.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "core/TextEncodings.h"
#include "core/TextEscaping.h"
#include "core/TextLines.h"
#include "core/TextWildcards.h"

#include <gtest/gtest.h>

#include <functional>

// Every text operation over input that comes from outside at its worst: empty,
// NUL characters, broken UTF-8 and UTF-16, and megabyte texts built to defeat
// naive scanning. None may crash or hang, and the empty text gives the empty
// answer.

namespace {

using ST = StringToolkit;
using TE = TextEscaping;

// One row of the operation table. The single text-in, text-out shape is what lets one loop drive
// operations with different parameters and result types.
struct NamedTransform
{
    const char *name;
    std::function<QString(const QString &)> transform;
};

const std::vector<NamedTransform> &transforms()
{
    // Built once, on the first call, and handed out by reference. Lambdas fix the extra arguments,
    // and operations that give a list are joined with newlines to fit the signature. An empty list
    // joins to the empty text, so the empty-input test covers those operations too.
    static const std::vector<NamedTransform> all = {
        {"notJustWhiteSpace", ST::notJustWhiteSpace},
        {"formattedGrid", GridSquare::formattedGrid},
        {"stripLeadingAndTrailingBlanks", ST::stripLeadingAndTrailingBlanks},
        {"stripLeadingAndTrailingQuotes", ST::stripLeadingAndTrailingQuotes},
        {"stripLeadingAndTrailingNewLines", ST::stripLeadingAndTrailingNewLines},
        {"trimWhiteSpace", ST::trimWhiteSpace},
        {"sanitize", ST::sanitize},
        {"stripTrailingSpaces", ST::stripTrailingSpaces},
        {"stripTrailingNumbers", ST::stripTrailingNumbers},
        {"stripTrailingComma", ST::stripTrailingComma},
        {"removeBadControls", ST::removeBadControls},
        {"removeNonAscii", ST::removeNonAscii},
        {"removeNonCW", ST::removeNonCW},
        {"removeNonDecimal", ST::removeNonDecimal},
        {"removeNonHex", ST::removeNonHex},
        {"removeNonDigits", ST::removeNonDigits},
        {"removeNonAPIKeyChars", ST::removeNonAPIKeyChars},
        {"removeAllQuotes", ST::removeAllQuotes},
        {"removeTabsAndReturns", ST::removeTabsAndReturns},
        {"removeLineControls", ST::removeLineControls},
        {"removeOutsideBraces", ST::removeOutsideBraces},
        {"removeQuotes", ST::removeQuotes},
        {"removeAllSpaces", ST::removeAllSpaces},
        {"stripAsterisk", ST::stripAsterisk},
        {"escapedFileName", ST::escapedFileName},
        {"fixAmpersand", ST::fixAmpersand},
        {"expandMeters", ST::expandMeters},
        {"cutNumbers", ST::cutNumbers},
        {"newlineToCR", ST::newlineToCR},
        {"unixToWindowsLineEndings", ST::unixToWindowsLineEndings},
        {"windowsToUnixLineEndings", ST::windowsToUnixLineEndings},
        {"squashSpaces", ST::squashSpaces},
        {"collapseSpace", ST::collapseSpace},
        {"fixDxccNameCaps", ST::fixDxccNameCaps},
        {"removeBracketedText", ST::removeBracketedText},
        {"stringToTerminator", TextLines::stringToTerminator},
        {"cleanTextAfterColon", TextLines::cleanTextAfterColon},
        {"cleanTextAfterEqualSign", TextLines::cleanTextAfterEqualSign},
        {"cleanTextAfterSpace", TextLines::cleanTextAfterSpace},
        {"extractTag", [](const QString &t) { return TextLines::extractTag(t, u"POTA_REF:"_qs); }},
        {"removeCharsBetween", [](const QString &t) { return ST::removeCharsBetween(t, u"<"_qs, u">"_qs); }},
        {"replaceLineControlsWith", [](const QString &t) { return ST::replaceLineControlsWith(t, u"|"_qs); }},
        {"maxLength", [](const QString &t) { return ST::maxLength(t, 10); }},
        {"linesSortedByLength", [](const QString &t) { return TextLines::linesSortedByLength(t).join(u'\n'); }},
        {"decodeLineEndings", [](const QString &t) { return decodeLineEndings(t, 0).join(u'\n'); }},
        {"stringSafeForXML", TE::stringSafeForXML},
        {"xmlEscapedASCIIString", TE::xmlEscapedASCIIString},
        {"xmlUnescapedString", TE::xmlUnescapedString},
        {"adifEscapedUTF8String", TE::adifEscapedUTF8String},
        {"adifUnescapedUTF8String", TE::adifUnescapedUTF8String},
        {"stringByUrlEncoding", TE::stringByUrlEncoding},
        {"formData", [](const QString &t) { return TE::stringByAddingPercentEncodingForFormData(t, true); }},
        {"stringByTCIEncoding", TE::stringByTCIEncoding},
        {"convertUTF8ToAscii", TextEncodings::convertUTF8ToAscii},
    };
    return all;
}

// Appends whole copies until the text is at least totalLength long, so it can overshoot by up to
// one character less than the unit: the 28-character mixed unit gives 1048600 characters for a
// request of 1048576. The unit must not be empty, or the loop would never end.
QString repeated(const QString &unit, qsizetype totalLength)
{
    QString text;
    // Leaves room for the overshoot, so appending needs no reallocation.
    text.reserve(totalLength + unit.size());
    while (text.size() < totalLength)
        text += unit;
    return text;
}

struct BadInput
{
    const char *name;
    QString text;
};

std::vector<BadInput> badInputs()
{
    // Lengths count UTF-16 units, not bytes.
    const qsizetype megabyte = 1024 * 1024;
    // Long enough that anything quadratic would never finish.
    const qsizetype quarterMegabyte = megabyte / 4;
    // The explicit 24 keeps fromUtf16 from stopping at the first NUL. It counts the 23 written
    // characters plus the literal's own terminator, so that text also ends in a NUL. In the row of
    // 131072 reference openings the lone semicolon sits at the far end, so a scanner that looks
    // ahead for it from each opening does quadratic work.
    return {
        {"NULs", QString(3, QChar(0))},
        {"NULs inside", QString::fromUtf16(u"a\0&#65;\0<b>\0POTA_REF:\0,", 24)},
        {"lone surrogates", QString(QChar(0xD800)) + u"&#xD800;x"_qs + QChar(0xDC00)},
        {"broken UTF-8", QString::fromUtf8("\xff\xfe\xc3(\xe2\x82")},
        {"megabyte mixed", repeated(u"&<a;:, \r\n\t<<\u00e9  POTA_REF:x\u2028&#"_qs, megabyte)},
        {"unclosed brackets", repeated(u"<"_qs, quarterMegabyte)},
        {"references without an end but the last", repeated(u"&#"_qs, quarterMegabyte) + u';'},
        {"ampersands", repeated(u"&"_qs, quarterMegabyte)},
        {"spaces", repeated(u" "_qs, quarterMegabyte)},
        {"carriage returns", repeated(u"\r"_qs, quarterMegabyte)},
    };
}

TEST(TextBadInput, EmptyTextGivesTheEmptyAnswer)
{
    // isEmpty accepts a null answer and a zero-length one alike.
    for (const auto &[name, transform] : transforms())
        EXPECT_TRUE(transform(QString()).isEmpty()) << name;
}

TEST(TextBadInput, TransformsSurviveHostileText)
{
    for (const auto &input : badInputs()) {
        for (const auto &[name, transform] : transforms()) {
            const QString result = transform(input.text);
            // Touch the answer so a broken one would show under the sanitizers.
            EXPECT_GE(result.size(), 0) << name << " on " << input.name;
        }
    }
}

TEST(TextBadInput, PredicatesAndParsersSurviveHostileText)
{
    for (const auto &input : badInputs()) {
        const QString &text = input.text;
        EXPECT_FALSE(LogFieldRules::validADIFDate(text)) << input.name;
        EXPECT_FALSE(LogFieldRules::validCqZone(text)) << input.name;
        EXPECT_FALSE(GridSquare::validGrid(text)) << input.name;
        // The text of three NULs is the one input shorter than four characters, and there the
        // expected answer is true; for the longer texts it is false.
        EXPECT_EQ(GridSquare::validGrids(text), text.size() < 4) << input.name;
        // The mixed text offers POTA tens of thousands of times, each a new place for the first
        // star to stop, while no input holds a Y or Z. The matcher has to give up without trying
        // every combination.
        EXPECT_FALSE(TextWildcards::matchesWildcard(text, u"*POTA*X*Y*Z"_qs)) << input.name;
        EXPECT_FALSE(validateAnyGrid(text)) << input.name;
        double longitude = 0, latitude = 0;
        EXPECT_FALSE(Grid2LatLon(text, &longitude, &latitude)) << input.name;
        EXPECT_FALSE(dateFromADIFString(text).isValid()) << input.name;
        EXPECT_FALSE(dateWithClubLogString(text).isValid()) << input.name;
        EXPECT_GE(TextLines::lineCount(text), 0);
        // From here on either answer is acceptable, such as whether Mac OS Roman can hold the
        // text, so the results are dropped.
        TextLines::rangeOfLine(text, 3);
        ST::isAllCW(text);
        ST::containsNonAscii(text);
        TextEncodings::encode(text, TextEncodings::MacOSRoman);
        TextEncodings::emojiFlagForISOCountryCode(text.left(2));
    }
}

TEST(TextBadInput, ByteDecodersSurviveHostileBytes)
{
    // The short NUL row needs its explicit length, since a QByteArray made from a bare literal
    // ends at the first NUL. In the row of 0xC3 bytes each one opens a two-byte UTF-8 sequence but
    // is never followed by a continuation byte.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("\0\0\0", 3),
        QByteArray("\xff\xfe\xc3(\xe2\x82"),
        QByteArray("\x1b$B"),                     // an unfinished ISO-2022-JP shift
        QByteArray(1024 * 1024, '\xc3'),
        QByteArray(1024 * 1024, '\0'),
    };
    for (const QByteArray &bytes : inputs) {
        const QString text = decodeStringData(bytes);
        // Bytes that are not UTF-8 must still give some text; just the empty array may decode to
        // nothing.
        EXPECT_EQ(text.isEmpty(), bytes.isEmpty());
        // Sweeps raw numbers, including 0 and 16, which name no encoding, so unknown encodings
        // meet broken bytes as well.
        for (StringEncoding encoding = 0; encoding <= 31; ++encoding)
            TextEncodings::decode(bytes, encoding);
        // The first byte is read as a length: 0xFF claims 255 bytes where five follow, and 0x1B
        // claims 27 where two follow.
        TextEncodings::stringWithPascalString(bytes, TextEncodings::ShiftJIS);
    }
}

} // namespace
