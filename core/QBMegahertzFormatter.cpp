/*
 * Writes a frequency by rounding it to whole hertz and cutting that integer into digit groups, and
 * reads one back through readMegahertz, which getObjectValue and doubleValueForString share. The
 * showHz setting decides the unit of the last group in both directions, so a text must be read
 * under the setting it was written with. The keystroke test stands apart: it looks at single
 * characters and does not promise that the text can be read.
 */
#include "core/QBMegahertzFormatter.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

constexpr double hertzPerMegahertz = 1000000.0;
// Beyond this a count of hertz no longer fits a signed 64-bit integer.
constexpr double largestHertz = 9.0e18;

// Text and bool values are refused here, although QVariant could convert them to a double.
bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// True for an empty text as well; plainDecimalValue relies on this to accept "14." and ".5".
bool isDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// "14", "14.025", "14.", ".5", "-0.5": a plain decimal with at least one digit.
std::optional<double> plainDecimalValue(const QString &text)
{
    QString unsignedText = text;
    if (unsignedText.startsWith(QLatin1Char('-')) || unsignedText.startsWith(QLatin1Char('+')))
        unsignedText.remove(0, 1);
    // Only one sign was removed, so a second one stays in its group and fails the digit test.
    const QStringList groups = unsignedText.split(QLatin1Char('.'));
    if (groups.size() > 2)
        return std::nullopt;
    QString digits;
    for (const QString &group : groups) {
        if (!isDigits(group))
            return std::nullopt;
        digits += group;
    }
    // Refuses "", "-" and ".", whose groups all passed the digit test by being empty.
    if (digits.isEmpty())
        return std::nullopt;
    const QString whole = groups.at(0).isEmpty() ? QStringLiteral("0") : groups.at(0);
    const QString fraction = groups.size() > 1 && !groups.at(1).isEmpty() ? groups.at(1) : QStringLiteral("0");
    const double magnitude = QLocale::c().toDouble(whole + QLatin1Char('.') + fraction);
    return text.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
}

QString conversionErrorText()
{
    return QCoreApplication::translate("QBMegahertzFormatter", "Couldn’t convert  to float");
}

} // namespace

std::optional<QString> QBMegahertzFormatter::stringForObjectValue(const QVariant &value) const
{
    if (!isNumberType(value))
        return std::nullopt;
    return stringForMegahertz(value.toDouble());
}

std::optional<QString> QBMegahertzFormatter::stringForMegahertz(double megahertz) const
{
    // Must come before the cast below, which is undefined for NaN and infinity.
    if (!std::isfinite(megahertz))
        return std::nullopt;
    // Rounded to the nearest hertz first: a frequency such as 2.00004 MHz is
    // held as 2000039.99… Hz and must not lose its last hertz to the cut.
    const double hertz = std::round(std::fabs(megahertz) * hertzPerMegahertz);
    if (hertz > largestHertz)
        return std::nullopt;
    // The groups are taken from the magnitude, as % would give negative groups for a negative
    // count. For 14.074567 MHz n is 14074567, giving 14, 074, 56 and 7: "14.074.56", or
    // "14.074.567" with showHz. Without showHz the last hertz is cut, not rounded.
    const qint64 n = static_cast<qint64>(hertz);
    const qint64 mega = n / 1000000;
    const qint64 kilo = (n / 1000) % 1000;
    const qint64 tens = (n / 10) % 100;
    const qint64 ones = n % 10;
    QString text = QStringLiteral("%1.%2.%3")
                       .arg(mega)
                       .arg(kilo, 3, 10, QLatin1Char('0'))
                       .arg(tens, 2, 10, QLatin1Char('0'));
    if (m_showHz)
        text += QString::number(ones);
    if (megahertz < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

std::optional<double> QBMegahertzFormatter::readMegahertz(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList groups = text.split(QLatin1Char('.'));
    if (groups.size() <= 2)
        return plainDecimalValue(text);
    if (groups.size() > 3)
        return std::nullopt;
    // The first two groups are read as one decimal number, so the middle one is a fraction and not
    // a count of kHz: "14.5.00" is 14.5 MHz.
    const std::optional<double> megahertz = plainDecimalValue(groups.at(0) + QLatin1Char('.') + groups.at(1));
    if (!megahertz || !isDigits(groups.at(2)))
        return std::nullopt;
    // The last group is a count of hertz with showHz, else of tens of hertz, however many digits
    // it has. Without showHz "14.074.56" adds 56 / 100000 to 14.074, giving 14.07456.
    const double divisor = m_showHz ? 1000000.0 : 100000.0;
    const double lastGroup = groups.at(2).isEmpty() ? 0.0 : QLocale::c().toDouble(groups.at(2)) / divisor;
    // The last group lies further from zero, like the rest of the value: a
    // shown "-0.500.50" reads back as -0.5005.
    return groups.at(0).startsWith(QLatin1Char('-')) ? *megahertz - lastGroup : *megahertz + lastGroup;
}

bool QBMegahertzFormatter::getObjectValue(QVariant *value, const QString &text, QString *errorDescription) const
{
    // The value is left untouched on failure, and either pointer may be null, for instance when a
    // caller only wants the text checked.
    const std::optional<double> megahertz = readMegahertz(text);
    if (!megahertz) {
        if (errorDescription)
            *errorDescription = conversionErrorText();
        return false;
    }
    if (value)
        *value = *megahertz;
    return true;
}

bool QBMegahertzFormatter::isPartialStringValid(const QString &partial, QString *errorDescription) const
{
    // Signs are refused here though readMegahertz accepts them; an empty text passes, so a field
    // can be cleared.
    for (QChar c : partial) {
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            if (errorDescription)
                *errorDescription = QStringLiteral("Non numeric character entered");
            return false;
        }
    }
    return true;
}

double QBMegahertzFormatter::doubleValueForString(const QString &text) const
{
    // A valid "0" gives the same answer as an unreadable text; getObjectValue tells them apart.
    return readMegahertz(text).value_or(0.0);
}
