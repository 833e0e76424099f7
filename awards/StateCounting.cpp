/*
 * Builds the state table from the list text and counts a log into a copy of it. Each contact
 * passes a chain of tests (entity, state text, distance, QSL and band, search), and one that
 * passes is added to the rows StateRows finds for it. Band names, totals and the sort follow once
 * the log has been read. Rows must not be added or moved before that, because StateRows and the
 * seen bits refer to them by position.
 */
#include "awards/StateCounting.h"

#include "awards/AwardCounting.h"
#include "awards/AwardListFile.h"
#include "core/Bands.h"
#include "core/GreatCircle.h"
#include "core/GridSquare.h"

#include <QVarLengthArray>

#include <cmath>
#include <vector>

namespace {

constexpr double nearbyKilometres = 80.0;

// The rows a contact's state counts for: those with its abbreviation
// (ignoring case) that belong to its entity, and for the District of
// Columbia in the United States, Maryland's. Looked up once per distinct
// state text and entity, since a log repeats a few dozen of them.
class StateRows
{
public:
    explicit StateRows(const StateTable &table)
        : m_table(table)
    {
        for (int position = 0; position < table.rows.size(); ++position)
            m_byUpperAbbreviation.insert(table.rows.at(position).abbreviation.toUpper(), position);
    }
    // The entity is one of 291, 6 and 110.
    const QVarLengthArray<int, 2> &of(const QString &state, qint32 dxcc)
    {
        // One cache per entity, as the same text can lead to different rows: 291 uses slot 0, 6
        // slot 1, and any other number slot 2. The caller must therefore let only the three
        // entities through.
        QHash<QString, QVarLengthArray<int, 2>> &cache = m_cache[dxcc == 291 ? 0 : dxcc == 6 ? 1 : 2];
        // The key is the text as logged, so "tx" and "TX" get an entry each, with the same rows.
        auto it = cache.find(state);
        if (it != cache.end())
            return it.value();
        const QString upper = state.toUpper();
        QVarLengthArray<int, 2> rows;
        addRows(rows, upper, dxcc);
        // Maryland's rows are appended to those already found for DC, so one contact can raise two
        // rows.
        if (upper == QLatin1String("DC") && dxcc == 291)
            addRows(rows, QStringLiteral("MD"), dxcc);
        return cache.insert(state, rows).value();
    }

private:
    void addRows(QVarLengthArray<int, 2> &rows, const QString &upper, qint32 dxcc) const
    {
        // QMultiHash keeps equal keys next to each other and constFind lands on the first, so the
        // walk can end at the first different key.
        for (auto found = m_byUpperAbbreviation.constFind(upper);
             found != m_byUpperAbbreviation.cend() && found.key() == upper; ++found) {
            if (m_table.rows.at(found.value()).dxcc == dxcc && !rows.contains(found.value()))
                rows.append(found.value());
        }
    }

    // Held by reference: the table must outlive this object and keep its row order, or the stored
    // positions point at other rows.
    const StateTable &m_table;
    QMultiHash<QString, int> m_byUpperAbbreviation;
    QHash<QString, QVarLengthArray<int, 2>> m_cache[3];
};

} // namespace

qint32 state_award::dxccOfAbbreviation(const QString &abbreviation)
{
    // The comparison is exact, in capitals; whatever is neither HI nor AK gets 291.
    if (abbreviation == QLatin1String("HI"))
        return 110;
    if (abbreviation == QLatin1String("AK"))
        return 6;
    return 291;
}

StateTable StateCounting::parseList(const QString &text, QStringList *rejected)
{
    StateTable table;
    for (const QString &line : AwardListFile::lines(text)) {
        const QStringList fields = AwardListFile::fields(line);
        // A line with an empty first field is passed over silently, unlike one without an
        // abbreviation, which is reported.
        if (fields.constFirst().isEmpty())
            continue;
        // A state without its abbreviation could never be looked up.
        if (fields.size() < 2 || fields.at(1).trimmed().isEmpty()) {
            if (rejected)
                rejected->append(line);
            continue;
        }
        state_award row;
        row.state_name = fields.at(0);
        row.abbreviation = fields.at(1);
        row.dxcc = state_award::dxccOfAbbreviation(row.abbreviation);
        // The name has to be taken before the row is moved into the table on the next step.
        table.upperCaseNames.insert(row.state_name.toUpper());
        table.rows.append(std::move(row));
    }
    table.reindex(&StateCounting::keyOf);
    return table;
}

bool StateCounting::legalBandForAward(const QString &band, bool anyBand)
{
    return anyBand || AwardCounting::legalBandForAward(band);
}

double StateCounting::haversineKilometres(double latitude1, double longitude1, double latitude2, double longitude2)
{
    double bearing = 0;
    double distance = 0;
    // This function takes longitude before latitude, the reverse of the parameters here, and fills
    // both results by reference; the bearing is dropped.
    bearing_Distance(bearing, distance, longitude1, latitude1, longitude2, latitude2);
    return distance;
}

bool StateCounting::locationsMatch(const QSOObject &qso, double stationLatitude, double stationLongitude)
{
    const QString &grid = qso.textView(QSOObject::TextField::my_grid);
    double longitude = 0;
    double latitude = 0;
    // With no grid, or one that cannot be converted, the distance is unknown and the contact does
    // not match.
    if (grid.isEmpty() || !Grid2LatLon(grid.toUpper(), &longitude, &latitude))
        return false;
    return haversineKilometres(stationLatitude, stationLongitude, latitude, longitude) <= nearbyKilometres;
}

StateCounting::Result StateCounting::count(const StateTable &list, const QSOList *snapshot, const Inputs &inputs)
{
    Result result;
    result.table = list;
    for (state_award &row : result.table.rows)
        row.resetValues();
    result.hadQsos = snapshot && !snapshot->isEmpty();
    StateRows stateRows(result.table);
    AwardCounting::BandTexts bands;
    AwardCounting::QslTexts qsls;
    // One entry per row, by row position, handed to countContact again for each later contact of
    // that row.
    std::vector<qint32> seenBits(result.table.rows.size(), 0);
    result.cutShort = AwardCounting::visit(snapshot, inputs.cutShort, [&](const QSOObject &qso) {
        const qint32 dxcc = qso.dxcc_id();
        // Besides dropping other entities, this keeps the promise StateRows::of relies on when it
        // picks its cache.
        if (dxcc != 291 && dxcc != 6 && dxcc != 110)
            return;
        const QString &state = qso.textView(QSOObject::TextField::state);
        if (state.isEmpty())
            return;
        if (inputs.stationLatitudeLongitude
            && !locationsMatch(qso, inputs.stationLatitudeLongitude->first, inputs.stationLatitudeLongitude->second))
            return;
        const AwardCounting::QslFacts qsl = qsls.of(qso);
        if (qsl.ignoreForAwards || !(inputs.anyBand || bands.of(qso.textView(QSOObject::TextField::band_rx)).legalForAward))
            return;
        if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
            return;
        const quint32 bit = Bands::bitForBandNumber(AwardCounting::bandNumberOf(qso, bands));
        for (int position : stateRows.of(state, dxcc)) {
            state_award &row = result.table.rows[position];
            AwardCounting::countContact(row, qso, qsl, seenBits[position]);
            // Setting a bit twice changes nothing, so repeats on a band add no band. The confirmed
            // map takes the same bit only for a received QSL, so it stays a subset of the worked
            // map.
            row.bandWorkedMap |= bit;
            if (qsl.received)
                row.bandConfirmedMap |= bit;
        }
    });
    for (state_award &row : result.table.rows) {
        // The names are made once per row from the finished map; a row with no bits keeps the
        // empty text resetValues left.
        if (row.bandWorkedMap)
            row.bands_worked = bandMapToString(row.bandWorkedMap);
        if (row.bandConfirmedMap)
            row.bands_confirmed = bandMapToString(row.bandConfirmedMap);
    }
    result.table.countTotals();
    // Sorting comes last, as it may move rows and the positions used during the pass would no
    // longer fit.
    sort(result.table, inputs.sort);
    return result;
}

namespace {

QVariant stateSortKey(const state_award &row, const QString &identifier)
{
    if (identifier == QLatin1String("state_name"))
        return row.state_name;
    if (identifier == QLatin1String("dxcc"))
        return row.dxcc;
    if (identifier == QLatin1String("worked"))
        return row.worked;
    if (identifier == QLatin1String("sent"))
        return row.sent;
    if (identifier == QLatin1String("received"))
        return row.received;
    if (identifier == QLatin1String("bands_worked"))
        return row.bands_worked;
    if (identifier == QLatin1String("bands_confirmed"))
        return row.bands_confirmed;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    // Any identifier not named above, "abbreviation" included, sorts by the abbreviation.
    return row.abbreviation;
}

} // namespace

void StateCounting::sort(StateTable &table, const AwardSortOrder &order)
{
    table.sortBy(order, &stateSortKey, &StateCounting::keyOf);
}
