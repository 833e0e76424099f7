#include "awards/VuccCounting.h"

#include "awards/AwardCallLists.h"
#include "awards/AwardCounting.h"
#include "awards/StateCounting.h"
#include "core/Bands.h"
#include "core/GridSquare.h"

#include <QHash>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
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

// The rows a grid field counts in. Squares are numbered (field letters
// A-R, then digits: 32,400 of them) so that the usual field, one locator,
// is read without a hash look-up or a copy; a field listing several
// squares is split once per distinct text. A square's row is made when its
// first contact counts, since the table holds only squares worked.
class VuccSquareRows
{
public:
    static constexpr int squareCount = 18 * 18 * 100;

    explicit VuccSquareRows(VuccTable &table)
        : m_table(table)
        , m_rowOfSquare(squareCount, -1)
    {
    }
    QVarLengthArray<int, 2> squaresOf(const QString &gridField)
    {
        const int plain = plainSquare(gridField);
        if (plain >= 0)
            return {plain};
        auto it = m_byText.constFind(gridField);
        if (it != m_byText.cend())
            return it.value();
        QVarLengthArray<int, 2> squares;
        for (const QString &square : VuccCounting::squaresOf(gridField)) {
            const int number = squareNumber(square.constData());
            if (number >= 0 && !squares.contains(number))
                squares.append(number);
        }
        return m_byText.insert(gridField, squares).value();
    }
    // The row of a square, made on first use.
    int rowOf(int square)
    {
        int &row = m_rowOfSquare[size_t(square)];
        if (row < 0) {
            row = int(m_table.rows.size());
            vucc_award fresh;
            fresh.grid = squareText(square);
            Grid2LatLon(fresh.grid, &fresh.longitude, &fresh.latitude);
            m_table.rows.append(std::move(fresh));
            m_seenBits.push_back(0);
            m_callLists.addRow();
        }
        return row;
    }
    vucc_award &rowAt(int row) { return m_table.rows[row]; }
    // Puts the rows in the order of their squares, which is that of their
    // texts (letters, then digits): no text is compared, and the rows are
    // swapped in place rather than copied into a new list.
    void orderBySquare(bool ascending)
    {
        const int rowCount = int(m_table.rows.size());
        std::vector<int> target(size_t(rowCount), 0);
        int next = 0;
        for (int step = 0; step < squareCount; ++step) {
            const int row = m_rowOfSquare[size_t(ascending ? step : squareCount - 1 - step)];
            if (row >= 0)
                target[size_t(row)] = next++;
        }
        vucc_award *rows = m_table.rows.data();
        for (int row = 0; row < rowCount; ++row) {
            while (target[size_t(row)] != row) {
                const int to = target[size_t(row)];
                std::swap(rows[row], rows[to]);
                std::swap(target[size_t(row)], target[size_t(to)]);
            }
        }
    }
    // The confirmation bits already written to a row.
    qint32 &seenBits(int row) { return m_seenBits[size_t(row)]; }
    // Adds the call to the row's list unless it is there.
    void addCallOnce(int row, const QString &call) { m_callLists.addOnce(size_t(row), m_table.rows[row].calls, call); }

private:
    static int fieldLetter(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'R')
            return u - u'A';
        if (u >= u'a' && u <= u'r')
            return u - u'a';
        return -1;
    }
    static int digit(QChar c)
    {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9' ? u - u'0' : -1;
    }
    // The number of the square the four characters name; -1 when they name none.
    static int squareNumber(const QChar *text)
    {
        const int a = fieldLetter(text[0]);
        const int b = fieldLetter(text[1]);
        const int c = digit(text[2]);
        const int d = digit(text[3]);
        if (a < 0 || b < 0 || c < 0 || d < 0)
            return -1;
        return (a * 18 + b) * 100 + c * 10 + d;
    }
    // A field of one locator without blanks or commas: its square's number,
    // else -1 and the general reading decides.
    static int plainSquare(const QString &field)
    {
        if (field.size() < 4)
            return -1;
        for (const QChar c : field) {
            if (c == QLatin1Char(',') || c.isSpace())
                return -1;
        }
        return squareNumber(field.constData());
    }
    static QString squareText(int square)
    {
        const int field = square / 100;
        const QChar text[4] = {QChar(u'A' + field / 18), QChar(u'A' + field % 18), QChar(u'0' + (square / 10) % 10),
                               QChar(u'0' + square % 10)};
        return QString(text, 4);
    }

    VuccTable &m_table;
    QHash<QString, QVarLengthArray<int, 2>> m_byText;
    std::vector<int> m_rowOfSquare;
    std::vector<qint32> m_seenBits;
    AwardCallLists m_callLists;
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
        const QString &grid = qso.textView(QSOObject::TextField::my_grid);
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

void addVuccContact(VuccSquareRows &rows, int rowIndex, const QSOObject &qso, const AwardCounting::QslFacts &qsl,
                    quint32 bit)
{
    vucc_award &row = rows.rowAt(rowIndex);
    qint32 &seenBits = rows.seenBits(rowIndex);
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
    // The list is kept in the order first counted; it is sorted where shown.
    if (row.worked < AwardCounting::callsKept)
        rows.addCallOnce(rowIndex, qso.textView(QSOObject::TextField::call));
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
    const QString &grid = qso.textView(QSOObject::TextField::my_grid);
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
    const std::optional<qint64> start = qso.qso_startMSecs();
    return start && *start > vuccEpochMSecs();
}

QString VuccCounting::callsText(const vucc_award &row)
{
    QStringList calls = row.calls;
    calls.sort();
    return calls.join(QStringLiteral(", "));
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
    // The texts every contact's count reads; with the option on, most
    // contacts are turned away before any is read.
    constexpr quint64 fetchedTexts = AwardCounting::textBits(QSOObject::TextField::grid, QSOObject::TextField::call);
    result.cutShort = AwardCounting::visit(snapshot, inputs.cutShort, [&](const QSOObject &qso) {
        // The VUCC count has no band rule and ignores the awards mark; its
        // own option limits the date and frequency instead.
        // The option's test first: it is the cheapest and, on a log of
        // mostly HF contacts, turns most of them away.
        if (inputs.vuccOnly && !vuccContact(qso))
            return;
        const QString &grid = qso.textView(QSOObject::TextField::grid);
        if (grid.size() < 4)
            return;
        const QVarLengthArray<int, 2> squares = squareRows.squaresOf(grid);
        if (squares.isEmpty())
            return;
        if (nearStation && !nearStation->of(qso))
            return;
        if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
            return;
        const AwardCounting::QslFacts qsl = qsls.of(qso);
        const quint32 bit = Bands::bitForBandNumber(AwardCounting::bandNumberOf(qso, bands));
        for (int square : squares)
            addVuccContact(squareRows, squareRows.rowOf(square), qso, qsl, bit);
    }, inputs.vuccOnly ? 0 : fetchedTexts);
    // Thousands of rows share a few hundred sets of bands: each set's names
    // are made once and shared.
    QHash<quint32, QString> bandNames;
    const auto namesOf = [&bandNames](quint32 bandMap) {
        auto it = bandNames.constFind(bandMap);
        if (it == bandNames.cend())
            it = bandNames.insert(bandMap, bandMapToString(bandMap));
        return it.value();
    };
    for (vucc_award &row : result.table.rows) {
        if (row.bandWorkedMap)
            row.bands_worked = namesOf(row.bandWorkedMap);
        if (row.bandConfirmedMap)
            row.bands_confirmed = namesOf(row.bandConfirmedMap);
    }
    result.table.countTotals();
    if (inputs.sort.identifier == QLatin1String("grid")) {
        // Each square has one row, so this is the order sort() gives.
        squareRows.orderBySquare(inputs.sort.ascending);
        result.table.reindex(&VuccCounting::keyOf);
    } else {
        sort(result.table, inputs.sort);
    }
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
    if (identifier == QLatin1String("calls"))
        return VuccCounting::callsText(row);
    return row.grid;
}

} // namespace

void VuccCounting::sort(VuccTable &table, const AwardSortOrder &order)
{
    // Thousands of rows: the usual order, by square, compares the texts
    // directly rather than through the general column keys.
    if (order.identifier == QLatin1String("grid")) {
        std::sort(table.rows.begin(), table.rows.end(), [ascending = order.ascending](const vucc_award &left,
                                                                                       const vucc_award &right) {
            return ascending ? left.grid < right.grid : right.grid < left.grid;
        });
        table.reindex(&VuccCounting::keyOf);
        return;
    }
    table.sortBy(order, &vuccSortKey, &VuccCounting::keyOf);
}
