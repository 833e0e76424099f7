#include "awards/VuccCounting.h"

#include "awards/AwardCounting.h"
#include "awards/StateCounting.h"
#include "core/Bands.h"
#include "core/GridSquare.h"

#include <QHash>
#include <QTimeZone>
#include <QVarLengthArray>

#include <vector>

namespace {

constexpr double vuccNearbyKilometres = 200.0;
constexpr double lowestVuccMegahertz = 50.0;

qint64 vuccEpochMSecs()
{
    static const qint64 epoch =
        QDateTime(QDate(1983, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return epoch;
}

// The rows a grid field counts in. A log repeats a few thousand grid texts,
// so each text is split and checked once; a square's row is made when its
// first contact counts, since the table holds only squares worked.
class VuccSquareRows
{
public:
    explicit VuccSquareRows(VuccTable &table)
        : m_table(table)
    {
    }
    const QVarLengthArray<int, 2> &squaresOf(const QString &gridField)
    {
        auto it = m_byText.constFind(gridField);
        if (it != m_byText.cend())
            return it.value();
        QVarLengthArray<int, 2> squareSlots;
        for (const QString &square : VuccCounting::squaresOf(gridField)) {
            int slot = int(m_squares.indexOf(square));
            if (slot < 0) {
                slot = int(m_squares.size());
                m_squares.append(square);
                m_rowOfSlot.push_back(-1);
            }
            if (!squareSlots.contains(slot))
                squareSlots.append(slot);
        }
        return m_byText.insert(gridField, squareSlots).value();
    }
    // The row of a square, made on first use; its confirmation bits seen so far.
    int rowOf(int slot)
    {
        int &row = m_rowOfSlot[size_t(slot)];
        if (row < 0) {
            row = int(m_table.rows.size());
            vucc_award fresh;
            fresh.grid = m_squares.at(slot);
            Grid2LatLon(fresh.grid, &fresh.longitude, &fresh.latitude);
            m_table.rows.append(std::move(fresh));
            m_seenBits.push_back(0);
        }
        return row;
    }
    qint32 &seenBits(int row) { return m_seenBits[size_t(row)]; }

private:
    VuccTable &m_table;
    QHash<QString, QVarLengthArray<int, 2>> m_byText;
    QList<QString> m_squares;
    std::vector<int> m_rowOfSlot;
    std::vector<qint32> m_seenBits;
};

// Whether a contact's own grid is near the station, worked out once per
// distinct text.
class VuccNearStation
{
public:
    VuccNearStation(double latitude, double longitude)
        : m_latitude(latitude)
        , m_longitude(longitude)
    {
    }
    bool of(const QSOObject &qso)
    {
        const QString grid = qso.my_grid();
        auto it = m_byText.constFind(grid);
        if (it == m_byText.cend())
            it = m_byText.insert(grid, VuccCounting::locationsMatch(qso, m_latitude, m_longitude));
        return it.value();
    }

private:
    double m_latitude;
    double m_longitude;
    QHash<QString, bool> m_byText;
};

void addVuccContact(vucc_award &row, const QSOObject &qso, const AwardCounting::QslFacts &qsl, quint32 bit,
               qint32 &seenBits)
{
    // Every counted contact's confirmation words go in, confirmed or not:
    // the table shows which services hold a contact even before it counts
    // as confirmed.
    const qint32 newBits = qso.confirmed_by() & ~seenBits;
    if (newBits) {
        seenBits |= newBits;
        AwardCounting::addConfirmationWords(row.confirmed_by, newBits);
    }
    ++row.worked;
    row.bandWorkedMap |= bit;
    if (qsl.sent)
        ++row.sent;
    if (qsl.received) {
        ++row.received;
        row.bandConfirmedMap |= bit;
    }
    if (row.worked < AwardCounting::callsKept) {
        if (row.calls.isEmpty())
            row.calls.reserve(AwardCounting::callsKept);
        row.calls.insert(qso.call());
    }
}

} // namespace

QStringList VuccCounting::squaresOf(const QString &gridField)
{
    QStringList squares;
    if (gridField.size() < 4)
        return squares;
    const QStringList pieces = gridField.toUpper().split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        const QString square = piece.trimmed().left(4);
        if (square.size() == 4 && validateShortGrid(square))
            squares.append(square);
    }
    return squares;
}

bool VuccCounting::locationsMatch(const QSOObject &qso, double stationLatitude, double stationLongitude)
{
    const QString grid = qso.my_grid();
    double longitude = 0;
    double latitude = 0;
    if (grid.isEmpty() || !Grid2LatLon(grid.toUpper(), &longitude, &latitude))
        return false;
    return StateCounting::haversineKilometres(stationLatitude, stationLongitude, latitude, longitude)
           <= vuccNearbyKilometres;
}

bool VuccCounting::vuccContact(const QSOObject &qso)
{
    if (qso.rx_frequency() < lowestVuccMegahertz)
        return false;
    const QDateTime start = qso.qso_start();
    return start.isValid() && start.toMSecsSinceEpoch() > vuccEpochMSecs();
}

VuccCounting::Result VuccCounting::count(const QSOList *snapshot, const Inputs &inputs)
{
    Result result;
    result.hadQsos = snapshot && !snapshot->isEmpty();
    VuccSquareRows squareRows(result.table);
    std::optional<VuccNearStation> nearStation;
    if (inputs.stationLatitudeLongitude)
        nearStation.emplace(inputs.stationLatitudeLongitude->first, inputs.stationLatitudeLongitude->second);
    AwardCounting::BandTexts bands;
    AwardCounting::QslTexts qsls;
    result.cutShort = AwardCounting::visit(snapshot, inputs.cutShort, [&](const QSOObject &qso) {
        // The VUCC count has no band rule and ignores the awards mark; its
        // own option limits the date and frequency instead.
        const QString grid = qso.grid();
        if (grid.size() < 4)
            return;
        const QVarLengthArray<int, 2> &squareSlots = squareRows.squaresOf(grid);
        if (squareSlots.isEmpty())
            return;
        if (nearStation && !nearStation->of(qso))
            return;
        if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
            return;
        if (inputs.vuccOnly && !vuccContact(qso))
            return;
        const AwardCounting::QslFacts qsl = qsls.of(qso);
        const quint32 bit = Bands::bitForBandNumber(AwardCounting::bandNumberOf(qso, bands));
        for (int slot : squareSlots) {
            const int row = squareRows.rowOf(slot);
            addVuccContact(result.table.rows[row], qso, qsl, bit, squareRows.seenBits(row));
        }
    });
    for (vucc_award &row : result.table.rows) {
        if (row.bandWorkedMap)
            row.bands_worked = bandMapToString(row.bandWorkedMap);
        if (row.bandConfirmedMap)
            row.bands_confirmed = bandMapToString(row.bandConfirmedMap);
    }
    result.table.countTotals();
    sort(result.table, inputs.sort);
    return result;
}

namespace {

QVariant vuccSortKey(const vucc_award &row, const QString &identifier)
{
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
    if (identifier == QLatin1String("calls")) {
        QStringList calls = row.calls.values();
        calls.sort();
        return calls.join(QStringLiteral(", "));
    }
    return row.grid;
}

} // namespace

void VuccCounting::sort(VuccTable &table, const AwardSortOrder &order)
{
    table.sortBy(order, &vuccSortKey, &VuccCounting::keyOf);
}
