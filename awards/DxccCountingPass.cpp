#include "awards/DxccCountingPass.h"

#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "records/QSOObject.h"

#include <QDate>
#include <QTimeZone>

#include <algorithm>

namespace {

constexpr int satelliteBand = 32;
constexpr int emeBand = 33;
constexpr int callsKept = 50;

void addConfirmationWords(QString &text, qint32 bits)
{
    if (bits & QSOObject::ConfirmedByLotw)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("LoTW"));
    if (bits & QSOObject::ConfirmedByEqsl)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("eQSL"));
    if (bits & QSOObject::ConfirmedByCard)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("CardC"));
}

void addMode(QString &list, const QString &mode)
{
    if (!mode.isEmpty() && !list.contains(mode, Qt::CaseInsensitive))
        list = StringToolkit::addWithOptionalCommaIfNotRedundant(list, mode);
}

// Band numbers per receive band text: the log repeats a handful of bands, so
// the upper-casing and the table look-up happen once per text.
class BandNumbers
{
public:
    int of(const QSOObject &qso)
    {
        if (qso.satelliteQSO())
            return satelliteBand;
        if (qso.emeQSO())
            return emeBand;
        const QString band = qso.band_rx();
        const auto it = m_numbers.constFind(band);
        if (it != m_numbers.cend())
            return it.value();
        const int number = bandToInteger(band.toUpper());
        m_numbers.insert(band, number);
        return number;
    }

private:
    QHash<QString, int> m_numbers;
};

qint64 countedTime(const QSOObject &qso)
{
    const QDateTime start = qso.qso_start();
    if (start.isValid())
        return start.toMSecsSinceEpoch();
    const QDateTime done = qso.qso_done();
    return done.isValid() ? done.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

bool DxccCountingPass::legalBandForDXCCAward(int bandNumber, bool allBands)
{
    if (allBands)
        return true;
    switch (bandNumber) {
    case 2:  // 160M
    case 5:  // 80M
    case 9:  // 40M
    case 10: // 30M
    case 12: // 20M
    case 14: // 17M
    case 16: // 15M
    case 18: // 12M
    case 20: // 10M
    case 22: // 6M
    case 24: // 2M
    case 26: // 70CM
    case 28: // 23CM
    case 29: // 13CM
    case 31: // 3CM
    case satelliteBand:
    case emeBand:
        return true;
    default:
        return false;
    }
}

DxccTable DxccCountingPass::resetTable(const DxccTable &list, const DxccOptions &options)
{
    DxccTable table;
    table.rows = list.rows;
    table.byNumber = list.byNumber;
    table.byName = list.byName;
    table.shown.reserve(table.rows.size());
    for (int index = 0; index < table.rows.size(); ++index) {
        dxcc_award &row = table.rows[index];
        row.resetValues();
        if (!(options.hideDeleted && (row.deleted || row.provisional)))
            table.shown.append(index);
    }
    return table;
}

DxccCountingPass::Result DxccCountingPass::count(const DxccTable &list, const QSOList *snapshot, const Inputs &inputs)
{
    Result result;
    result.table = resetTable(list, inputs.options);
    result.hadQsos = snapshot && !snapshot->isEmpty();
    const QDateTime yearStart(QDate(inputs.year, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    const QDateTime yearEnd(QDate(inputs.year + 1, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    const qint64 yearFrom = yearStart.toMSecsSinceEpoch();
    const qint64 yearTo = yearEnd.toMSecsSinceEpoch();
    BandNumbers bands;
    if (snapshot) {
        for (const QSORecord &record : *snapshot) {
            if (inputs.cutShort && inputs.cutShort()) {
                result.cutShort = true;
                // The contact in hand still counts.
            }
            const QSOObject &qso = *record;
            const int bandNumber = bands.of(qso);
            if (qso.ignoreForAwards() || !legalBandForDXCCAward(bandNumber, inputs.options.allBands))
                continue;
            if (inputs.options.marathon) {
                const QDateTime start = qso.qso_start();
                const qint64 at = start.isValid() ? start.toMSecsSinceEpoch() : yearFrom - 1;
                if (at < yearFrom || at >= yearTo)
                    continue;
            }
            countQso(result.table, qso, inputs, bandNumber);
            if (result.cutShort)
                break;
        }
    }
    fillTotals(result.table, inputs);
    sortShown(result.table, inputs.sort);
    return result;
}

void DxccCountingPass::countQso(DxccTable &table, const QSOObject &qso, const Inputs &inputs, int bandNumber)
{
    const auto it = table.byNumber.constFind(qso.dxcc_id());
    if (it == table.byNumber.cend())
        return;
    dxcc_award &row = table.rows[it.value()];
    if (row.provisional)
        return;
    if (inputs.options.currentOnly ? row.deleted : !row.validForMSecs(countedTime(qso)))
        return;
    const bool confirmed = qso.qslReceivedStatus();
    if (row.dxcc_status == 0)
        row.dxcc_status = 1;
    if (confirmed)
        row.dxcc_status = 2;
    if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
        return;
    const quint32 bit = Bands::bitForBandNumber(bandNumber);
    ++row.worked;
    row.bandWorkedMap |= bit;
    addMode(row.modes_worked, qso.mode());
    if (qso.qslSentStatus())
        ++row.sent;
    if (confirmed) {
        ++row.received;
        row.bandConfirmedMap |= bit;
        addMode(row.modes_confirmed, qso.mode());
        addConfirmationWords(row.confirmed_by, qso.confirmed_by());
    }
    if (row.worked < callsKept)
        row.calls.insert(qso.call());
}

void DxccCountingPass::fillTotals(DxccTable &table, const Inputs &inputs)
{
    const quint32 mask = inputs.options.allBands ? dxccAllBandsMask : dxccAwardBandsMask;
    for (int index : std::as_const(table.shown)) {
        dxcc_award &row = table.rows[index];
        if (row.prefix.isEmpty() && inputs.prefixList)
            row.prefix = inputs.prefixList(row.dxcc_id);
        if (row.worked > 0)
            ++table.entitiesWorked;
        if (row.received > 0)
            ++table.entitiesConfirmed;
        if (row.bandWorkedMap != 0) {
            row.numBandsWorked = row.countBandsWorked();
            row.bands_worked = bandMapToString(row.bandWorkedMap);
            if (!row.deleted)
                table.challengeWorked += row.countChallengeBandsWorked();
        }
        row.bandUnconfirmedMap = ~row.bandConfirmedMap & mask;
        row.bandWorkedUnconfirmedMap = row.bandWorkedMap & row.bandUnconfirmedMap;
        if (row.bandConfirmedMap != 0) {
            row.numBandsConfirmed = row.countBandsConfirmed();
            row.bands_confirmed = bandMapToString(row.bandConfirmedMap);
            if (!row.deleted)
                table.challengeConfirmed += row.countChallengeBandsConfirmed();
        }
        row.bands_unconfirmed = bandMapToString(row.bandUnconfirmedMap);
        row.bands_worked_unconfirmed = bandMapToString(row.bandWorkedUnconfirmedMap);
    }
}

namespace {

// The value a column sorts by: numbers for the counters, text otherwise.
QVariant sortKey(const dxcc_award &row, const QString &identifier)
{
    if (identifier == QLatin1String("dxcc_id"))
        return row.dxcc_id;
    if (identifier == QLatin1String("worked"))
        return row.worked;
    if (identifier == QLatin1String("sent"))
        return row.sent;
    if (identifier == QLatin1String("received"))
        return row.received;
    if (identifier == QLatin1String("bands_worked"))
        return row.numBandsWorked;
    if (identifier == QLatin1String("bands_confirmed"))
        return row.numBandsConfirmed;
    if (identifier == QLatin1String("start_date"))
        return row.start_date.isValid() ? row.start_date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    if (identifier == QLatin1String("end_date"))
        return row.end_date.isValid() ? row.end_date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    if (identifier == QLatin1String("prefix"))
        return row.prefix;
    if (identifier == QLatin1String("dxcc_comment"))
        return row.dxcc_comment;
    if (identifier == QLatin1String("bands_unconfirmed"))
        return row.bands_unconfirmed;
    if (identifier == QLatin1String("bands_worked_unconfirmed"))
        return row.bands_worked_unconfirmed;
    if (identifier == QLatin1String("modes_worked"))
        return row.modes_worked;
    if (identifier == QLatin1String("modes_confirmed"))
        return row.modes_confirmed;
    if (identifier == QLatin1String("confirmed_by"))
        return row.confirmed_by;
    return row.dxcc_name;
}

} // namespace

void DxccCountingPass::sortShown(DxccTable &table, const DxccSortOrder &order)
{
    const QList<dxcc_award> &rows = table.rows;
    std::stable_sort(table.shown.begin(), table.shown.end(), [&](int left, int right) {
        const QVariant a = sortKey(rows.at(left), order.identifier);
        const QVariant b = sortKey(rows.at(right), order.identifier);
        const QPartialOrdering ordering = QVariant::compare(a, b);
        return order.ascending ? ordering == QPartialOrdering::Less : ordering == QPartialOrdering::Greater;
    });
}
