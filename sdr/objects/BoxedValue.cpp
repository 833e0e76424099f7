/*
 * Turns a QVariant of unknown type into a truth value, an integer, a real or command text. Each
 * conversion settles an invalid value first, then a flag, then the numeric types it treats
 * specially; whatever is left is taken as text, which the first three hand to the lenient parsers.
 * The two number parsers also report through consumed how far they read.
 */
#include "sdr/objects/BoxedValue.h"

#include <cmath>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

// consumed counts blanks and the sign too, so " -42dB" gives -42 and 4. It is 0 when no digit was
// found, which tells a missing number from a written 0.
qint64 BoxedValue::leadingInteger(QStringView text, qsizetype *consumed)
{
    qsizetype at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    const qsizetype digitsStart = at;
    qint64 result = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    while (at < text.size() && isDigit(text[at])) {
        const int digit = text[at].unicode() - u'0';
        // The test comes before the multiplication, so nothing overflows. At 922337203685477580 a
        // further 7 still fits exactly, while an 8 gives the limit, which then holds through later
        // digits. The loop goes on so that consumed covers them.
        result = result > (limit - digit) / 10 ? limit : result * 10 + digit;
        ++at;
    }
    if (at == digitsStart) {
        if (consumed)
            *consumed = 0;
        return 0;
    }
    if (consumed)
        *consumed = at;
    return negative ? -result : result;
}

// Finds the end of the number by hand, then converts just that stretch: "-1.5e3x" gives -1500 with
// 6 consumed, "2e" gives 2 with 1 consumed.
float BoxedValue::leadingReal(QStringView text, qsizetype *consumed)
{
    qsizetype at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    qsizetype digits = 0;
    while (at < text.size() && isDigit(text[at]))
        ++at, ++digits;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        while (at < text.size() && isDigit(text[at]))
            ++at, ++digits;
    }
    if (digits == 0) {
        if (consumed)
            *consumed = 0;
        return 0.0f;
    }
    // An exponent counts only when digits follow it.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+'))
            ++exponent;
        if (exponent < text.size() && isDigit(text[exponent])) {
            at = exponent;
            while (at < text.size() && isDigit(text[at]))
                ++at;
        }
    }
    if (consumed)
        *consumed = at;
    bool ok = false;
    const double value = text.mid(start, at - start).toString().toDouble(&ok);
    // A number like 1e39 fits a double but not a float; it reads as 0, although consumed still
    // spans it.
    return ok && std::isfinite(float(value)) ? float(value) : 0.0f;
}

// "-012" is true because a 1 follows the zeros; "0.5" is false because the point stops the scan.
bool BoxedValue::flagFromText(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    while (at < text.size() && text[at] == u'0')
        ++at;
    if (at >= text.size())
        return false;
    const QChar first = text[at];
    return first == u'Y' || first == u'y' || first == u'T' || first == u't' || (first >= u'1' && first <= u'9');
}

bool BoxedValue::truth(const QVariant &value)
{
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumberType(value))
        return value.toLongLong() != 0;
    // A real 0.5 is true here, unlike the text "0.5".
    if (isRealType(value))
        return value.toDouble() != 0.0;
    return flagFromText(value.toString());
}

qint64 BoxedValue::integer(const QVariant &value)
{
    if (!value.isValid())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isNumberType(value))
        return value.toLongLong();
    if (isRealType(value)) {
        const double real = std::trunc(value.toDouble());
        if (!std::isfinite(real))
            return 0;
        // The limits are tested before the cast, which is undefined for a real outside the range.
        // double(max) rounds up to 2^63, so >= is needed to catch that value itself.
        if (real >= double(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        if (real <= double(std::numeric_limits<qint64>::min()))
            return std::numeric_limits<qint64>::min();
        return qint64(real);
    }
    return leadingInteger(value.toString());
}

float BoxedValue::real(const QVariant &value)
{
    if (!value.isValid())
        return 0.0f;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0f : 0.0f;
    if (isNumberType(value) || isRealType(value))
        return value.toFloat();
    return leadingReal(value.toString());
}

QString BoxedValue::text(const QVariant &value)
{
    if (!value.isValid())
        return {};
    // QVariant itself would spell a flag "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Seven digits for a float and 15 for a double hide binary rounding: a float 0.1 is written
    // 0.1, not 0.10000000149.
    if (value.typeId() == QMetaType::Float)
        return QString::number(value.toFloat(), 'g', 7);
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}
