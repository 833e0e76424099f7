/*
 * Loads the IOTA group list from JSON, counts a log against it, and finds the group around a
 * position. parseJson builds the rows and their index by reference. count works on a copy of that
 * table, maps the reference of a contact to a row position, and adds the contact to the row there,
 * with call lists and seen bits kept in parallel by position. geolocate uses the rectangles that
 * groupRow made from the four bounds.
 */
#include "awards/IotaCounting.h"

#include "awards/AwardCallLists.h"
#include "awards/AwardCounting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <vector>

IotaRect IotaRect::fromBounds(double latitudeMin, double latitudeMax, double longitudeMin, double longitudeMax)
{
    IotaRect rect;
    rect.y = latitudeMin;
    rect.height = latitudeMax - latitudeMin;
    // A span of more than 90 degrees is read as a box across the 180 degree meridian, not as a
    // very wide one. Longitudes 10 and 20 take this branch and give x 10, width 10.
    if (std::fabs(longitudeMax - longitudeMin) <= 90.0) {
        rect.x = longitudeMin;
        rect.width = longitudeMax - longitudeMin;
        return rect;
    }
    // Across the meridian: from the western bound eastwards past 180.
    const double west = longitudeMax < longitudeMin ? longitudeMin : longitudeMax;
    // Works in whichever order the bounds come: 170 and -170, or -170 and 170, both give west 170,
    // east -170 and a width of -170 + 360 - 170 = 20.
    const double east = longitudeMax < longitudeMin ? longitudeMax : longitudeMin;
    rect.x = west;
    rect.width = east + 360.0 - west;
    return rect;
}

bool IotaRect::contains(double longitude, double latitude) const
{
    // The lower edge belongs to the box and the upper one does not, so boxes that touch do not
    // share a point. Written as a negation so that a NaN latitude is refused.
    if (!(latitude >= y && latitude < y + height))
        return false;
    const auto within = [this](double value) { return value >= x && value < x + width; };
    // The second test reaches boxes that run past 180: with x 170 and width 20, longitude -175
    // becomes 185 and lies inside.
    return within(longitude) || within(longitude + 360.0);
}

namespace {

// A bound written as a number or as a numeric string.
std::optional<double> boundOf(const QJsonObject &group, const QString &key)
{
    const QJsonValue value = group.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool isNumber = false;
        const double number = value.toString().trimmed().toDouble(&isNumber);
        if (isNumber && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Fifteen digits keep whole numbers whole: 1234567 stays "1234567", where the default six
    // digits would give "1.23457e+06".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return QString();
}

iota_award groupRow(const QJsonObject &group, const QString &reference, QStringList *unbounded)
{
    iota_award row;
    row.iota_id = reference;
    row.iota_name = textOf(group.value(QStringLiteral("name")));
    row.iota_prefix = textOf(group.value(QStringLiteral("comment")));
    row.dxcc_num = textOf(group.value(QStringLiteral("dxcc_num")));
    static const QStringList boundKeys{QStringLiteral("latitude_max"), QStringLiteral("latitude_min"),
                                       QStringLiteral("longitude_max"), QStringLiteral("longitude_min")};
    int present = 0;
    std::optional<double> bounds[4];
    for (int index = 0; index < 4; ++index) {
        present += group.contains(boundKeys.at(index)) ? 1 : 0;
        bounds[index] = boundOf(group, boundKeys.at(index));
    }
    // A group lacking one of the keys gets no rectangle and is not reported. Having all four with
    // an unreadable value is what puts its reference into unbounded.
    if (present < 4)
        return row;
    if (!bounds[0] || !bounds[1] || !bounds[2] || !bounds[3]) {
        if (unbounded)
            unbounded->append(reference);
        return row;
    }
    // boundKeys lists each maximum before its minimum, while fromBounds takes the minimum first,
    // hence the crossed indices.
    row.iotaRect = IotaRect::fromBounds(*bounds[1], *bounds[0], *bounds[3], *bounds[2]);
    return row;
}

// References almost always have the list's shape, two continent letters, a
// dash and three digits ("EU-005", in any case). Those map straight to a
// number below 7000, so a pass finds their row in an array instead of
// hashing and comparing the text of every contact.
int compactReference(const QString &reference)
{
    if (reference.size() != 6 || reference.at(2) != QLatin1Char('-'))
        return -1;
    static const char continents[7][3] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
    // Clearing bit 0x20 upper-cases an ASCII letter: 'e' (0x65) becomes 'E' (0x45).
    const char16_t first = reference.at(0).unicode() & ~0x20;
    const char16_t second = reference.at(1).unicode() & ~0x20;
    int continent = -1;
    for (int index = 0; index < 7; ++index) {
        if (first == continents[index][0] && second == continents[index][1])
            continent = index;
    }
    if (continent < 0)
        return -1;
    int number = 0;
    for (int at = 3; at < 6; ++at) {
        const char16_t digit = reference.at(at).unicode();
        if (digit < u'0' || digit > u'9')
            return -1;
        number = number * 10 + (digit - u'0');
    }
    // "EU-005" has continent index 3 and gives 3005; the highest result is 6999 for "SA-999".
    // count sizes its array by this, so another continent needs a larger array there.
    return continent * 1000 + number;
}

} // namespace

// On failure the table comes back empty and the reason goes to failure. Both failure and unbounded
// may be null.
IotaTable IotaCounting::parseJson(const QByteArray &data, QString *failure, QStringList *unbounded)
{
    IotaTable table;
    const auto fail = [&](const QString &line) {
        if (failure)
            *failure = line;
        return IotaTable();
    };
    if (data.isEmpty())
        return fail(QStringLiteral("parseIotaJson:error: no data"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("parseIotaJson:error: %1").arg(error.errorString()));
    if (document.isNull())
        return fail(QStringLiteral("parseIotaJson:error: no json"));
    if (!document.isObject())
        return fail(QStringLiteral("parseIotaJson:error: no json dictionary"));
    const QJsonValue content = document.object().value(QStringLiteral("content"));
    if (!content.isArray())
        return fail(QStringLiteral("parseIotaJson:error: no json content array"));
    const QJsonArray groups = content.toArray();
    if (groups.isEmpty())
        return fail(QStringLiteral("parseIotaJson:error: empty json content array"));
    table.rows.reserve(groups.size());
    for (const QJsonValue &value : groups) {
        // An entry that is not an object becomes an empty one, has no reference and is skipped
        // below.
        const QJsonObject group = value.toObject();
        const QString reference = textOf(group.value(QStringLiteral("refno")));
        if (reference.isEmpty())
            continue;
        table.rows.append(groupRow(group, reference, unbounded));
    }
    table.reindex(&IotaCounting::keyOf);
    return table;
}

IotaCounting::Result IotaCounting::count(const IotaTable &list, const QSOList *snapshot, const Inputs &inputs)
{
    Result result;
    result.table = list;
    for (iota_award &row : result.table.rows)
        row.resetValues();
    result.table.reindex(&IotaCounting::keyOf);
    result.hadQsos = snapshot && !snapshot->isEmpty();
    // One entry per row, addressed by the same position as the rows, which therefore must keep
    // their order until the visit is over.
    std::vector<qint32> seenBits(result.table.rows.size(), 0);
    AwardCallLists callLists(size_t(result.table.rows.size()));
    // References repeat through a log; each is upper-cased and looked up
    // once. -2: not looked up yet.
    std::vector<int> rowOfCompact(7000, -2);
    QHash<QString, int> rowOfText;
    const auto rowOf = [&](const QString &reference) {
        const int compact = compactReference(reference);
        if (compact >= 0) {
            int &row = rowOfCompact[size_t(compact)];
            // A reference missing from the list is stored as -1, so it too is looked up just once.
            if (row == -2)
                row = result.table.index.value(reference.toUpper(), -1);
            return row;
        }
        // For references of another shape, keyed by the text as logged. Different spellings get
        // their own entries but can lead to the same row.
        auto known = rowOfText.constFind(reference);
        if (known == rowOfText.cend())
            known = rowOfText.insert(reference, result.table.index.value(reference.toUpper(), -1));
        return known.value();
    };
    AwardCounting::BandTexts bands;
    AwardCounting::QslTexts qsls;
    result.cutShort = AwardCounting::visit(snapshot, inputs.cutShort, [&](const QSOObject &qso) {
        const QString &reference = qso.textView(QSOObject::TextField::iota);
        // A return in here skips this one contact; the visit goes on.
        if (reference.isEmpty() || !bands.of(qso.textView(QSOObject::TextField::band_rx)).legalForAward)
            return;
        const AwardCounting::QslFacts qsl = qsls.of(qso);
        if (qsl.ignoreForAwards)
            return;
        const int position = rowOf(reference);
        if (position < 0)
            return;
        if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
            return;
        iota_award &row = result.table.rows[position];
        AwardCounting::countFigures(row, qso, qsl, seenBits[position]);
        if (row.worked < AwardCounting::callsKept)
            callLists.addOnce(size_t(position), row.calls, qso.textView(QSOObject::TextField::call));
    }, AwardCounting::textBits(QSOObject::TextField::iota, QSOObject::TextField::call));
    result.table.countTotals();
    // Sorting has to wait until the counting is done, because positions kept during the visit
    // would point at other rows afterwards.
    sort(result.table, inputs.sort);
    return result;
}

const iota_award *IotaCounting::geolocate(const IotaTable &table, double longitude, double latitude)
{
    const iota_award *best = nullptr;
    // 360 times 360, twice the area of the whole globe in square degrees (360 times 180), so a
    // real box is always smaller.
    double bestArea = 129600.0;
    for (const iota_award &row : table.rows) {
        if (!row.iotaRect.contains(longitude, latitude))
            continue;
        const double area = row.iotaRect.area();
        // The smallest box wins: of two around the point with areas 100 and 4, the second is
        // returned. On a tie the earlier row stays. The result points into table.rows and is valid
        // only while those stay unchanged; it is null when no box holds the point.
        if (area < bestArea) {
            bestArea = area;
            best = &row;
        }
    }
    return best;
}

namespace {

QVariant iotaSortKey(const iota_award &row, const QString &identifier)
{
    if (identifier == QLatin1String("iota_name"))
        return row.iota_name;
    if (identifier == QLatin1String("iota_prefix"))
        return row.iota_prefix;
    if (identifier == QLatin1String("worked"))
        return row.worked;
    if (identifier == QLatin1String("sent"))
        return row.sent;
    if (identifier == QLatin1String("received"))
        return row.received;
    // Compared as a number, so "9" comes before "100"; text that is not a number sorts as 0.
    if (identifier == QLatin1String("dxcc_num"))
        return row.dxcc_num.toInt();
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    // The reference is also the key for an unknown identifier.
    return row.iota_id;
}

} // namespace

void IotaCounting::sort(IotaTable &table, const AwardSortOrder &order)
{
    table.sortBy(order, &iotaSortKey, &IotaCounting::keyOf);
}
