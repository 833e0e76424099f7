/*
 * Converts text to and from bytes in numbered encodings. encode and decode are the core: each
 * picks Qt, the EncodingTables functions or iconv by number, and answers nothing when the
 * conversion fails. The iconv route passes through UTF-8 in both directions. The Pascal string
 * functions, translateStringFromEncoding and decodeTrying build on these two and turn a failure
 * into their own result, such as 0, an empty text or the unchanged input. decodeStringData is
 * decodeTrying with a fixed order of candidates.
 */
#include "core/TextEncodings.h"

#include "core/AsciiTransliteration.h"
#include "core/EncodingTables.h"
#include "platform/DebugLog.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <iconv.h>

namespace {

// The length prefix is a single byte.
constexpr int longestPascalString = 255;
// Enough of a failed buffer to recognise it in the log without flooding it.
constexpr qsizetype loggedBytesLimit = 256;
// Moves "A" (65) to 127462, which is U+1F1E6, the first regional indicator.
constexpr char32_t regionalIndicatorOffset = 127397;

// Covers only the encodings left to iconv. A null answer makes encode and decode give up, so a new
// encoding needs an entry here or its own case in both of them, and a name in encodingString.
const char *iconvName(StringEncoding encoding)
{
    switch (encoding) {
    case TextEncodings::JapaneseEUC: return "EUC-JP";
    case TextEncodings::ShiftJIS: return "SHIFT_JIS";
    case TextEncodings::ISOLatin2: return "ISO-8859-2";
    case TextEncodings::WindowsCP1251: return "CP1251";
    case TextEncodings::WindowsCP1252: return "CP1252";
    case TextEncodings::WindowsCP1253: return "CP1253";
    case TextEncodings::WindowsCP1254: return "CP1254";
    case TextEncodings::WindowsCP1250: return "CP1250";
    case TextEncodings::ISO2022JP: return "ISO-2022-JP";
    case TextEncodings::MacOSRoman: return "MACINTOSH";
    default: return nullptr;
    }
}

// Whole-buffer conversion; nothing on any byte the converter cannot take or an
// incomplete sequence at the end.
std::optional<QByteArray> iconvConvert(const QByteArray &input, const char *to, const char *from)
{
    iconv_t converter = iconv_open(to, from);
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray output;
    char chunk[4096];
    // iconv asks for a non-const pointer, though it only moves the pointer and does not write to
    // the input.
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    bool flushing = false;
    bool converted = true;
    for (;;) {
        char *out = chunk;
        size_t outLeft = sizeof chunk;
        // The final call without input lets stateful encodings (ISO-2022-JP)
        // return to their initial state.
        const size_t status = flushing ? iconv(converter, nullptr, nullptr, &out, &outLeft)
                                       : iconv(converter, &in, &inLeft, &out, &outLeft);
        // Appended before the status is looked at, because a full chunk (E2BIG) still holds good
        // output. iconv has advanced in and inLeft by then, so the next round resumes where this
        // one stopped, in the flushing call as well. Other errors end the conversion and discard
        // the output.
        output.append(chunk, out - chunk);
        if (status == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            converted = false;
            break;
        }
        if (flushing)
            break;
        flushing = true;
    }
    iconv_close(converter);
    return converted ? std::optional(output) : std::nullopt;
}

bool allBytesAscii(const QByteArray &bytes)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

template<typename Limit>
bool allUnitsBelow(const QString &text, Limit limit)
{
    // Compares UTF-16 units. Surrogates start at 0xD800, so characters outside the basic plane
    // fail both limits in use.
    return std::all_of(text.cbegin(), text.cend(), [limit](QChar c) { return c.unicode() < limit; });
}

std::optional<QString> decodeWithQt(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // decode returns a lazy object, and the conversion happens when it is stored as a QString.
    // With auto here, hasError would be asked before any byte had been read. Stateless makes a
    // sequence cut off at the end an error instead of saving it for a further call.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeWithQt(const QString &text, QStringConverter::Encoding encoding,
                                       QStringConverter::Flags flags = QStringConverter::Flag::Stateless)
{
    QStringEncoder encoder(encoding, flags);
    // As in decodeWithQt, the explicit type forces the conversion before hasError. An unpaired
    // surrogate counts as an error.
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString boundedHex(const QByteArray &bytes)
{
    QString hex = QString::fromLatin1(bytes.left(loggedBytesLimit).toHex(' '));
    // 300 bytes appear as the first 256 followed by " ... (300 bytes)".
    if (bytes.size() > loggedBytesLimit)
        hex += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    return hex;
}

const QList<StringEncoding> &decodingOrder()
{
    static const QList<StringEncoding> order = [] {
        // UTF-8 must stay ahead of ISO Latin 1, which accepts any byte and so ends the search: C3
        // A9 reads as one "é", not as "Ã©".
        QList<StringEncoding> encodings{TextEncodings::UTF8,          TextEncodings::ASCII,
                                        TextEncodings::ISOLatin1,     TextEncodings::ISOLatin2,
                                        TextEncodings::WindowsCP1251, TextEncodings::WindowsCP1252,
                                        TextEncodings::WindowsCP1253, TextEncodings::WindowsCP1250};
        // Repeats the encodings above and passes over unassigned numbers, for which decode gives
        // nothing. The type is unsigned, so the loop has to stop at 1; a test for >= 0 would never
        // end.
        for (StringEncoding encoding = 30; encoding >= 1; --encoding)
            encodings.append(encoding);
        return encodings;
    }();
    return order;
}

} // namespace

std::optional<QByteArray> TextEncodings::encode(const QString &text, StringEncoding encoding)
{
    switch (encoding) {
    case ASCII:
        // toLatin1 does not report characters it cannot represent, so the range must be checked
        // first.
        return allUnitsBelow(text, 0x80) ? std::optional(text.toLatin1()) : std::nullopt;
    case ISOLatin1:
        return allUnitsBelow(text, 0x100) ? std::optional(text.toLatin1()) : std::nullopt;
    case UTF8:
        return encodeWithQt(text, QStringConverter::Utf8);
    case Unicode:
        // The byte-order mark tells a reader which byte order follows.
        return encodeWithQt(text, QStringConverter::Utf16,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::WriteBom);
    case NEXTSTEP:
        return EncodingTables::encodeNextStep(text);
    case Symbol:
        return EncodingTables::encodeSymbol(text);
    case NonLossyASCII:
        return EncodingTables::encodeNonLossyAscii(text);
    default:
        break;
    }
    const char *name = iconvName(encoding);
    if (!name)
        return std::nullopt;
    const std::optional<QByteArray> utf8 = encodeWithQt(text, QStringConverter::Utf8);
    if (!utf8)
        return std::nullopt;
    return iconvConvert(*utf8, name, "UTF-8");
}

std::optional<QString> TextEncodings::decode(const QByteArray &bytes, StringEncoding encoding)
{
    switch (encoding) {
    case ASCII:
        return allBytesAscii(bytes) ? std::optional(QString::fromLatin1(bytes)) : std::nullopt;
    case ISOLatin1:
        // Cannot fail: each byte is the character of the same number.
        return QString::fromLatin1(bytes);
    case UTF8:
        return decodeWithQt(bytes, QStringConverter::Utf8);
    case Unicode:
        // UTF-16 units take two bytes, so an odd count cannot be whole text.
        if (bytes.size() % 2 != 0)
            return std::nullopt;
        return decodeWithQt(bytes, QStringConverter::Utf16);
    case NEXTSTEP:
        return EncodingTables::decodeNextStep(bytes);
    case Symbol:
        return EncodingTables::decodeSymbol(bytes);
    case NonLossyASCII:
        return EncodingTables::decodeNonLossyAscii(bytes);
    default:
        break;
    }
    const char *name = iconvName(encoding);
    if (!name)
        return std::nullopt;
    const std::optional<QByteArray> utf8 = iconvConvert(bytes, "UTF-8", name);
    if (!utf8)
        return std::nullopt;
    return decodeWithQt(*utf8, QStringConverter::Utf8);
}

int TextEncodings::convertToPascalStringInBuffer(const QString &text, unsigned char *buffer, qsizetype size,
                                                 StringEncoding encoding)
{
    if (!buffer)
        return 0;
    const std::optional<QByteArray> bytes = encode(text, encoding);
    // Everything is checked before the first write, so a failure leaves the buffer untouched.
    // "Hello" in ASCII needs a size of 6 and returns 6; an empty text writes a single zero byte
    // and returns 1, which sets it apart from the failure value 0.
    if (!bytes || bytes->size() > longestPascalString || bytes->size() + 1 > size)
        return 0;
    buffer[0] = static_cast<unsigned char>(bytes->size());
    std::copy(bytes->cbegin(), bytes->cend(), buffer + 1);
    return static_cast<int>(bytes->size()) + 1;
}

std::optional<QString> TextEncodings::stringWithPascalString(const QByteArray &pascalString, StringEncoding encoding)
{
    if (pascalString.isEmpty())
        return std::nullopt;
    // Without the cast, a length of 128 or more could turn negative where char is signed.
    const qsizetype length = static_cast<unsigned char>(pascalString.at(0));
    // Bytes after the stated length are ignored: 03 41 42 43 44 gives "ABC" in ASCII, while 03 41
    // 42 gives nothing.
    if (pascalString.size() < length + 1)
        return std::nullopt;
    return decode(pascalString.mid(1, length), encoding);
}

QString TextEncodings::translateStringFromEncoding(const QString &text, StringEncoding from, StringEncoding to)
{
    // Going from ISO Latin 1 to UTF-8 repairs UTF-8 that was misread as Latin 1: "Ã©" becomes the
    // bytes C3 A9 and then "é".
    const std::optional<QByteArray> bytes = encode(text, from);
    if (!bytes) {
        debugLog(QStringLiteral("translateStringFromEncoding:Error converting string to data with %1 source encoding")
                     .arg(encodingString(from)));
        // A failure on the source side hands back the input, whereas one on the target side below
        // gives an empty text.
        return text;
    }
    const QString result = decode(*bytes, to).value_or(QString());
    // An empty input ends up here too, since its result is empty.
    if (result.isEmpty()) {
        debugLog(QStringLiteral("translateStringFromEncoding:Error converting data to string with %1. Some characters "
                                "might be unrepresentable")
                     .arg(encodingString(to)));
        return QString();
    }
    debugLog(QStringLiteral("translateStringFromEncoding:Original string:   [%1] %2").arg(text, encodingString(from)));
    debugLog(QStringLiteral("translateStringFromEncoding:Transcoded string: [%1] %2").arg(result, encodingString(to)));
    return result;
}

QString TextEncodings::convertUTF8ToAscii(const QString &text)
{
    const QString ascii = AsciiTransliteration::asciiStringWithPlaceholder(text, QStringLiteral("?"));
    // Whatever the transliteration leaves outside 7 bits still must not pass.
    QString result;
    result.reserve(ascii.size());
    // Works on UTF-16 units, so a surrogate pair that got through would become two question marks.
    for (const QChar c : ascii)
        result.append(c.unicode() < 0x80 ? c : QChar(u'?'));
    return result;
}

// Gives the same result as convertUTF8ToAscii, except that a standard exception is logged and
// answered with an empty text instead of reaching the caller.
QString TextEncodings::convertUTF8ToAsciiOld(const QString &text)
{
    try {
        return convertUTF8ToAscii(text);
    } catch (const std::exception &exception) {
        debugLog(QStringLiteral("convertUTF8ToAscii:inStr:[%1] Exception:[%2]")
                     .arg(text, QString::fromLocal8Bit(exception.what())));
        return QString();
    }
}

QString TextEncodings::emojiFlagForISOCountryCode(const QString &code)
{
    if (code.size() != 2) {
        debugLog(QStringLiteral("emojiFlagForISOCountryCode:Expecting ISO country code %1").arg(code));
        return QString();
    }
    // "DE" gives U+1F1E9 and U+1F1EA. Only the length is checked and case is not folded, so
    // callers must pass capitals: "d" would become 127497, past the last indicator at 127487.
    const char32_t indicators[] = {code.at(0).unicode() + regionalIndicatorOffset,
                                   code.at(1).unicode() + regionalIndicatorOffset};
    // Each indicator takes a surrogate pair, so the result is four QChars long.
    return QString::fromUcs4(indicators, 2);
}

QString TextEncodings::decodeTrying(const QByteArray &bytes, const QList<StringEncoding> &encodings)
{
    if (bytes.isEmpty())
        return QString();
    for (const StringEncoding encoding : encodings) {
        const std::optional<QString> text = decode(bytes, encoding);
        // Bytes that decode to an empty text count as a miss, and the next encoding is tried.
        if (text && !text->isEmpty())
            return *text;
    }
    // Reached only when every candidate has failed; empty input returned earlier without a log
    // entry.
    debugLog(QStringLiteral("decodeStringData:unable to decode c string:[%1]").arg(boundedHex(bytes)));
    return QString();
}

QString encodingString(StringEncoding encoding)
{
    switch (encoding) {
    case TextEncodings::ASCII: return QStringLiteral("NSASCIIStringEncoding");
    case TextEncodings::NEXTSTEP: return QStringLiteral("NSNEXTSTEPStringEncoding");
    case TextEncodings::JapaneseEUC: return QStringLiteral("NSJapaneseEUCStringEncoding");
    case TextEncodings::UTF8: return QStringLiteral("NSUTF8StringEncoding");
    case TextEncodings::ISOLatin1: return QStringLiteral("NSISOLatin1StringEncoding");
    case TextEncodings::Symbol: return QStringLiteral("NSSymbolStringEncoding");
    case TextEncodings::NonLossyASCII: return QStringLiteral("NSNonLossyASCIIStringEncoding");
    case TextEncodings::ShiftJIS: return QStringLiteral("NSShiftJISStringEncoding");
    case TextEncodings::ISOLatin2: return QStringLiteral("NSISOLatin2StringEncoding");
    case TextEncodings::Unicode: return QStringLiteral("NSUnicodeStringEncoding");
    case TextEncodings::WindowsCP1251: return QStringLiteral("NSWindowsCP1251StringEncoding");
    case TextEncodings::WindowsCP1252: return QStringLiteral("NSWindowsCP1252StringEncoding");
    case TextEncodings::WindowsCP1253: return QStringLiteral("NSWindowsCP1253StringEncoding");
    case TextEncodings::WindowsCP1254: return QStringLiteral("NSWindowsCP1254StringEncoding");
    case TextEncodings::WindowsCP1250: return QStringLiteral("NSWindowsCP1250StringEncoding");
    case TextEncodings::ISO2022JP: return QStringLiteral("NSISO2022JPStringEncoding");
    case TextEncodings::MacOSRoman: return QStringLiteral("NSMacOSRomanStringEncoding");
    // Any number is accepted, so log messages can name an encoding that encode and decode reject:
    // 17 gives "Unknown:17".
    default: return QStringLiteral("Unknown:%1").arg(encoding);
    }
}

QString decodeStringData(const QByteArray &bytes)
{
    return TextEncodings::decodeTrying(bytes, decodingOrder());
}
