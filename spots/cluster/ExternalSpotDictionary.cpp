/*
 * Reads a spot dictionary whose value types cannot be taken for granted. A table pairs the known
 * keys with the kind of value they must hold, and tests by kind decide whether a value fits.
 * wellTyped runs the table over the whole dictionary, while the getters apply the same tests to a
 * single key and give none rather than a converted guess. Nothing is kept but a reference to the
 * caller's map, so the calls can come in any order.
 */
#include "spots/cluster/ExternalSpotDictionary.h"

#include <QTimeZone>
#include <cmath>

namespace {

enum class Kind { text, number, flag, date, data };

struct KeyType
{
    const char *key;
    Kind kind;
};

// wellTyped checks only the keys listed here and ignores others in the dictionary, so a newly read
// key needs a row of its own.
constexpr KeyType keyTypes[] = {
    {"combinedCallsign", Kind::text}, {"megahertz", Kind::number},  {"wsjt_spot", Kind::flag},
    {"source", Kind::text},           {"deltahz", Kind::number},    {"message", Kind::text},
    {"timestamp", Kind::date},        {"dxde_call", Kind::text},    {"snr", Kind::number},
    {"pota_ref", Kind::text},         {"grid", Kind::text},         {"latitude", Kind::number},
    {"longitude", Kind::number},      {"dxde_grid", Kind::text},    {"de_latitude", Kind::number},
    {"de_longitude", Kind::number},   {"reply", Kind::data},        {"lookup", Kind::flag},
    {"mode", Kind::text},             {"comments", Kind::text},
};

// A bool is no number here, nor is a text such as "14.074". NaN and infinity are refused, so
// callers can compare and clamp the result directly.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    // The type is tested first because toString would also turn a number into text.
    if (value.metaType().id() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return text.size() <= ExternalSpotDictionary::longestText && !text.contains(QChar(u'\0'));
}

std::optional<QDateTime> dateOf(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime date = value.toDateTime();
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    if (!isText(value))
        return std::nullopt;
    QDateTime date = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    // The text was parsed as local time. Setting the zone keeps the clock reading, so "12:00:00"
    // becomes 12:00 UTC instead of being shifted.
    date.setTimeZone(QTimeZone::utc());
    return date;
}

bool hasKind(const QVariant &value, Kind kind)
{
    switch (kind) {
    case Kind::text:
        return isText(value);
    case Kind::number:
        return isNumber(value);
    case Kind::flag:
        return value.metaType().id() == QMetaType::Bool || isNumber(value);
    case Kind::date:
        return dateOf(value).has_value();
    case Kind::data:
        return value.metaType().id() == QMetaType::QByteArray;
    }
    return false;
}

} // namespace

// The map is referenced, not copied, and must outlive this object.
ExternalSpotDictionary::ExternalSpotDictionary(const QVariantMap &values)
    : m_values(values)
{
}

// A missing key gives an invalid QVariant, which fits no kind, so the getters return none for it.
QVariant ExternalSpotDictionary::value(const char *key) const { return m_values.value(QLatin1String(key)); }

bool ExternalSpotDictionary::contains(const char *key) const { return m_values.contains(QLatin1String(key)); }

bool ExternalSpotDictionary::wellTyped() const
{
    // An absent key passes; a key that is present with an invalid value fails.
    for (const KeyType &type : keyTypes)
        if (contains(type.key) && !hasKind(value(type.key), type.kind))
            return false;
    return true;
}

std::optional<QString> ExternalSpotDictionary::text(const char *key) const
{
    const QVariant v = value(key);
    return isText(v) ? std::optional(v.toString()) : std::nullopt;
}

std::optional<double> ExternalSpotDictionary::number(const char *key) const
{
    const QVariant v = value(key);
    return isNumber(v) ? std::optional(v.toDouble()) : std::nullopt;
}

std::optional<bool> ExternalSpotDictionary::flag(const char *key) const
{
    const QVariant v = value(key);
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // Numbers serve as flags too: 0 is false, 1 or -2 is true.
    return isNumber(v) ? std::optional(v.toDouble() != 0.0) : std::nullopt;
}

std::optional<QDateTime> ExternalSpotDictionary::date(const char *key) const { return dateOf(value(key)); }

std::optional<QByteArray> ExternalSpotDictionary::data(const char *key) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::QByteArray ? std::optional(v.toByteArray()) : std::nullopt;
}

std::optional<ExternalSpotDictionary::Position> ExternalSpotDictionary::position(const char *latitudeKey,
                                                                                 const char *longitudeKey) const
{
    const std::optional<double> latitude = number(latitudeKey);
    const std::optional<double> longitude = number(longitudeKey);
    // The limits themselves pass, so 90 and 180 are accepted and 90.1 is not.
    if (!latitude || !longitude || std::abs(*latitude) > 90.0 || std::abs(*longitude) > 180.0)
        return std::nullopt;
    return Position{*latitude, *longitude};
}

QString ExternalSpotDictionary::description() const
{
    QStringList pairs;
    // The two-argument arg replaces both places in one pass, so a "%2" inside a key is not filled
    // in.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        pairs.append(QStringLiteral("%1 = %2").arg(it.key(), it.value().toString().left(longestText).replace(QChar(u'\0'), QLatin1Char('?'))));
    return QStringLiteral("{") + pairs.join(QStringLiteral("; ")) + QStringLiteral("}");
}
