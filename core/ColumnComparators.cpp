/*
 * Orders the texts of table columns by first reducing each pair to something comparable (a length,
 * a parsed number, a band frequency, an item count or a marker match) and then turning that into a
 * strong_ordering. The two orderOf helpers do this last step for int and double results. Nothing
 * is kept between calls, so the comparators can be used in any order.
 */
#include "core/ColumnComparators.h"

#include "core/Bands.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

std::strong_ordering orderOf(int comparison)
{
    // QString::compare promises only the sign of its result, so only that sign is carried over.
    return comparison <=> 0;
}

std::strong_ordering orderOf(double a, double b)
{
    // Comparing doubles with <=> gives a partial_ordering, which does not convert to
    // strong_ordering, hence the two tests by hand. Equal values, and 0.0 against -0.0, end up as
    // equal.
    if (a < b)
        return std::strong_ordering::less;
    if (a > b)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

// The leading decimal number of a text, read the same way in every locale.
double leadingDoubleValue(const QString &text)
{
    qsizetype at = 0;
    // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over
    // first; " +12.5 dB" gives 12.5.
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at < text.size() && text.at(at) == u'+')
        ++at;
    const QByteArray bytes = text.mid(at, 64).toLatin1();
    double value = 0.0;
    // A text without a number, or with one too large for a double such as "1e999", sets error and
    // counts as 0.
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value,
                                              std::chars_format::general);
    Q_UNUSED(end);
    // "nan" would be neither before nor after anything and break the sort.
    return error == std::errc() && !std::isnan(value) ? value : 0.0;
}

// Texts equal to the marker (ignoring case) sort before every other text.
std::optional<std::strong_ordering> markerFirst(const QString &a, const QString &b, QStringView marker)
{
    const bool aIsMarker = a.compare(marker, Qt::CaseInsensitive) == 0;
    const bool bIsMarker = b.compare(marker, Qt::CaseInsensitive) == 0;
    if (aIsMarker && bIsMarker)
        return std::strong_ordering::equal;
    if (bIsMarker)
        return std::strong_ordering::greater;
    if (aIsMarker)
        return std::strong_ordering::less;
    // No answer means that neither text is the marker, so the caller goes on to its next
    // criterion.
    return std::nullopt;
}

} // namespace

std::strong_ordering ColumnComparators::compareLength(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return orderOf(a.compare(b));
}

std::strong_ordering ColumnComparators::compareNumeric(const QString &a, const QString &b)
{
    return orderOf(leadingDoubleValue(a), leadingDoubleValue(b));
}

std::strong_ordering ColumnComparators::compareBand(const QString &a, const QString &b)
{
    return orderOf(anyBandToFrequency(a), anyBandToFrequency(b));
}

std::strong_ordering ColumnComparators::compareNumberCommas(const QString &a, const QString &b)
{
    // An empty text counts as one item, the same as a text without commas; "a,b" counts as two.
    return (a.count(u',') + 1) <=> (b.count(u',') + 1);
}

std::strong_ordering ColumnComparators::compareDXDE(const QString &a, const QString &b)
{
    // The test for "Lookup" has to come before the one for "Log", since the first marker found
    // settles the order.
    if (const auto lookup = markerFirst(a, b, u"Lookup"))
        return *lookup;
    if (const auto log = markerFirst(a, b, u"Log"))
        return *log;
    return orderOf(a.compare(b));
}
