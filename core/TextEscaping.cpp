/*
 * Escapes text for XML, ADIF, URLs, form bodies and TCI, and undoes the escaping for XML and ADIF.
 * Percent-encoding runs through one template, percentEncoded, which is handed a test for the units
 * that may stay and turns the runs between them into UTF-8 bytes. XML unescaping finds the end of
 * a reference itself and leaves its meaning to resolvedEntity, whose empty answer means that the
 * "&" is kept as plain text. The static locals are constants, so no call affects a later one.
 */
#include "core/TextEscaping.h"

#include "core/CharacterSet.h"

#include <QByteArray>
#include <optional>

namespace {

constexpr char32_t highestCodePoint = 0x10FFFF;

// Keeping "/" and "?" lets a path and its query mark through, while "=" and "&" are encoded:
// "a/b?x=1" becomes "a/b?x%3D1". The set is static because this test runs once per character.
bool isUrlSafe(QChar c)
{
    static const CharacterSet alphanumerics = CharacterSet::alphanumerics();
    return alphanumerics(c) || QStringView(u"-._~/?").contains(c);
}

bool isFormSafe(QChar c)
{
    static const CharacterSet alphanumerics = CharacterSet::alphanumerics();
    return alphanumerics(c) || QStringView(u"*-._").contains(c);
}

// Each UTF-8 byte becomes "%" and two uppercase hex digits. A run holding the surrogate pair of
// U+1F600 has the bytes F0 9F 98 80 and gives "%F0%9F%98%80".
void appendPercentEncoded(QString &out, QStringView run)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = run.toUtf8();
    for (const char byte : bytes) {
        // Plain char may be signed. Without the cast a byte such as 0xC3 could be negative, and
        // the shift below would index outside the hex table.
        const auto value = static_cast<unsigned char>(byte);
        out.append(u'%');
        out.append(QLatin1Char(hex[value >> 4]));
        out.append(QLatin1Char(hex[value & 0x0F]));
    }
}

// Runs of unsafe units are encoded together so that a surrogate pair becomes
// the UTF-8 bytes of its one character.
template<typename Safe>
QString percentEncoded(const QString &text, Safe isSafe)
{
    QString out;
    out.reserve(text.size());
    qsizetype runStart = -1;
    // The loop goes one step past the last unit so that a run reaching the end of the text is
    // still written. That extra step counts as safe and must not read text.at(i), hence the size
    // test first.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool safe = i == text.size() || isSafe(text.at(i));
        if (safe && runStart >= 0) {
            appendPercentEncoded(out, QStringView(text).mid(runStart, i - runStart));
            runStart = -1;
        }
        if (i == text.size())
            break;
        if (safe)
            out.append(text.at(i));
        else if (runStart < 0)
            runStart = i;
    }
    return out;
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // The digit is read as hexadecimal and then held against the base. So "a" is 10 in base 16 but
    // no digit in base 10, and "#65a" is read as 65.
    return value < base ? value : -1;
}

// The code point of a numeric reference body ("#65", "#x41"): its leading digits,
// as far as they go, the way this format has always been read. Nothing for no
// digits, zero, or a value past the last code point.
std::optional<char32_t> numericReference(QStringView body)
{
    // The body must begin with "#", which resolvedEntity has checked; index 1 is then either the
    // hex mark or the first decimal digit.
    const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
    const int base = hex ? 16 : 10;
    char32_t value = 0;
    bool anyDigit = false;
    for (qsizetype i = hex ? 2 : 1; i < body.size(); ++i) {
        const int digit = digitValue(body.at(i), base);
        if (digit < 0)
            break;
        anyDigit = true;
        value = value * base + digit;
        // Testing after each digit also prevents overflow: the value before a step is at most
        // 0x10FFFF, so multiplying by 16 and adding a digit stays well within 32 bits however many
        // digits follow.
        if (value > highestCodePoint)
            return std::nullopt;
    }
    if (!anyDigit || value == 0)
        return std::nullopt;
    return value;
}

QString codePointText(char32_t codePoint)
{
    // Surrogate values are kept as single units: escaped text writes one
    // reference per surrogate of a character beyond the BMP.
    if (QChar::requiresSurrogates(codePoint)) {
        const QChar pair[] = {QChar(QChar::highSurrogate(codePoint)), QChar(QChar::lowSurrogate(codePoint))};
        return QString(pair, 2);
    }
    return QString(QChar(static_cast<char16_t>(codePoint)));
}

std::optional<QString> namedEntity(QStringView name)
{
    if (name == u"amp")
        return QStringLiteral("&");
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    if (name == u"quot")
        return QStringLiteral("\"");
    if (name == u"apos")
        return QStringLiteral("'");
    return std::nullopt;
}

std::optional<QString> resolvedEntity(QStringView body)
{
    if (body.startsWith(u'#')) {
        const std::optional<char32_t> codePoint = numericReference(body);
        if (!codePoint)
            return std::nullopt;
        return codePointText(*codePoint);
    }
    return namedEntity(body);
}

} // namespace

QString TextEscaping::stringSafeForXML(const QString &text)
{
    QString out = text;
    // "&" has to go first. Replaced later, it would also hit the entities just written, and "<"
    // would end up as "&amp;lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

QString TextEscaping::xmlEscapedASCIIString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out.append(QStringLiteral("&quot;")); break;
        case u'&': out.append(QStringLiteral("&amp;")); break;
        case u'\'': out.append(QStringLiteral("&apos;")); break;
        case u'<': out.append(QStringLiteral("&lt;")); break;
        case u'>': out.append(QStringLiteral("&gt;")); break;
        default:
            // 127 (DEL) is written as a reference too, while control characters below 32 pass
            // through unchanged. U+1F600 comes out as "&#55357;&#56832;", which xmlUnescapedString
            // turns back into the same two units.
            if (c.unicode() < 127)
                out.append(c);
            else
                out.append(QStringLiteral("&#%1;").arg(c.unicode()));
        }
    }
    return out;
}

QString TextEscaping::xmlUnescapedString(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // The next ";" at or after the scan; remembered so a long text full of "&"
    // and without ";" is still read in one sweep.
    qsizetype nextSemicolon = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'&') {
            out.append(c);
            continue;
        }
        // Searches again only when the remembered ";" lies behind the scan. The text's size stands
        // for "no ';' left", and once it is set no further search is made.
        if (nextSemicolon != text.size() && nextSemicolon <= i) {
            nextSemicolon = text.indexOf(u';', i);
            if (nextSemicolon < 0)
                nextSemicolon = text.size();
        }
        if (nextSemicolon == text.size()) {
            out.append(c);
            continue;
        }
        const std::optional<QString> resolved = resolvedEntity(QStringView(text).mid(i + 1, nextSemicolon - i - 1));
        // Only the "&" is consumed here, so a reference starting later, before the same ";", is
        // still found: "&&amp;" gives "&&".
        if (!resolved) {
            out.append(c);
            continue;
        }
        out.append(*resolved);
        // Resumes after the ";", so resolved text is not scanned again and "&amp;lt;" gives
        // "&lt;", not "<".
        i = nextSemicolon;
    }
    return out;
}

QString TextEscaping::adifEscapedUTF8String(const QString &text)
{
    QString out = text;
    // "&" before "<", or the "&" of each new "&lt;" would be escaped a second time.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    return out;
}

QString TextEscaping::adifUnescapedUTF8String(const QString &text)
{
    static const QString amp = QStringLiteral("&amp;");
    static const QString lt = QStringLiteral("&lt;");
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    QStringView rest(text);
    while (!rest.isEmpty()) {
        // Both entities are matched at the current position only, and a match is skipped whole. An
        // "&" that starts neither is copied as it is, so other entities such as "&gt;" survive
        // unchanged.
        if (rest.startsWith(amp)) {
            out.append(u'&');
            rest = rest.mid(amp.size());
        } else if (rest.startsWith(lt)) {
            out.append(u'<');
            rest = rest.mid(lt.size());
        } else {
            out.append(rest.front());
            rest = rest.mid(1);
        }
    }
    return out;
}

QString TextEscaping::adifPostProcess(const QString &text)
{
    return adifUnescapedUTF8String(text);
}

QString TextEscaping::stringByUrlEncoding(const QString &text)
{
    if (text.isEmpty())
        return text;
    return percentEncoded(text, isUrlSafe);
}

QString TextEscaping::stringByUrlEncodingUser(const QString &text)
{
    return stringByUrlEncoding(text);
}

QString TextEscaping::stringByUrlEncodingPassword(const QString &text)
{
    return stringByUrlEncoding(text);
}

QString TextEscaping::stringByAddingPercentEncodingForFormData(const QString &text, bool spacesAsPlus)
{
    // With spacesAsPlus the space passes as safe here and is swapped only after encoding. A "+" in
    // the text has become "%2B" by then, so the two stay distinct: "a+b c" gives "a%2Bb+c".
    // Swapping first would turn the new "+" into "%2B" as well.
    QString out = percentEncoded(text, [spacesAsPlus](QChar c) { return isFormSafe(c) || (spacesAsPlus && c == u' '); });
    if (spacesAsPlus)
        out.replace(u' ', u'+');
    return out;
}

QString TextEscaping::stringByTCIEncoding(const QString &text)
{
    QString out = text;
    // One unit replaces one unit, so the length stays the same. The result cannot be mapped back
    // with certainty, as "a:b" and "a^b" both give "a^b".
    out.replace(u':', u'^');
    out.replace(u',', u'~');
    out.replace(u';', u'*');
    return out;
}
