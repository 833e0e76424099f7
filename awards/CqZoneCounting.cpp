/*
 * Parses the zone list into a table keyed by zone number and counts a log against a copy of it,
 * keeping nothing between calls. Contacts add to rows the list already has; a zone without a row
 * is passed over. Rows are found by position through the index, so sorting waits until the count
 * is done.
 */
#include "awards/CqZoneCounting.h"

#include "awards/AwardCounting.h"
#include "awards/AwardListFile.h"

#include <vector>

CqZoneTable CqZoneCounting::parseList(const QString &text, QStringList *rejected)
{
    CqZoneTable table;
    for (const QString &line : AwardListFile::lines(text)) {
        const QStringList fields = AwardListFile::fields(line);
        // A line with a blank first field is dropped silently; one with other text there, such as
        // "3A", goes to rejected.
        if (fields.constFirst().trimmed().isEmpty())
            continue;
        bool isNumber = false;
        cqzone_award row;
        row.zone_num = fields.constFirst().trimmed().toInt(&isNumber);
        if (!isNumber) {
            if (rejected)
                rejected->append(line);
            continue;
        }
        // Name and prefixes may be missing and then stay empty.
        if (fields.size() > 1) {
            row.name = fields.at(1);
            if (fields.size() > 2)
                row.prefixes = fields.at(2);
        }
        table.rows.append(std::move(row));
    }
    table.reindex(&CqZoneCounting::keyOf);
    return table;
}

CqZoneCounting::Result CqZoneCounting::count(const CqZoneTable &list, const QSOList *snapshot, const Inputs &inputs)
{
    Result result;
    result.table = list;
    // Clears any earlier counts, so a list that was already counted starts from zero again.
    for (cqzone_award &row : result.table.rows)
        row.resetValues();
    result.hadQsos = snapshot && !snapshot->isEmpty();
    const AwardCounting::CalendarYear year(inputs.marathonYear);
    // Runs parallel to the rows by position, so they must not be reordered before the visit ends.
    std::vector<qint32> seenBits(result.table.rows.size(), 0);
    AwardCounting::BandTexts bands;
    AwardCounting::QslTexts qsls;
    result.cutShort = AwardCounting::visit(snapshot, inputs.cutShort, [&](const QSOObject &qso) {
        // Each return in this function skips one contact, not the rest of the log.
        if (!bands.of(qso.textView(QSOObject::TextField::band_rx)).legalForAward)
            return;
        const AwardCounting::QslFacts qsl = qsls.of(qso);
        if (qsl.ignoreForAwards)
            return;
        if (inputs.marathonYear != 0 && !year.contains(qso.qso_start()))
            return;
        const QString &zone = qso.textView(QSOObject::TextField::cq_zone);
        if (zone.isEmpty())
            return;
        // "05" and "5" find the same zone. Text that is not a number becomes 0 and matches nothing
        // unless the list has a zone 0.
        const auto it = result.table.index.constFind(zone.trimmed().toInt());
        if (it == result.table.index.cend())
            return;
        if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
            return;
        AwardCounting::countContact(result.table.rows[it.value()], qso, qsl, seenBits[it.value()]);
    });
    result.table.countTotals();
    sort(result.table, inputs.sort);
    return result;
}

namespace {

QVariant zoneSortKey(const cqzone_award &row, const QString &identifier)
{
    if (identifier == QLatin1String("worked"))
        return row.worked;
    if (identifier == QLatin1String("sent"))
        return row.sent;
    if (identifier == QLatin1String("received"))
        return row.received;
    if (identifier == QLatin1String("name"))
        return row.name;
    if (identifier == QLatin1String("prefixes"))
        return row.prefixes;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    // Takes "zone_num" and any unknown identifier.
    return row.zone_num;
}

} // namespace

void CqZoneCounting::sort(CqZoneTable &table, const AwardSortOrder &order)
{
    // Sorting moves rows, and the index maps zones to positions, so the key function goes along.
    table.sortBy(order, &zoneSortKey, &CqZoneCounting::keyOf);
}
