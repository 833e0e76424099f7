/*
 * Counts a log into a reset copy of the entity table in one pass. count filters contacts by award
 * flag, band and marathon year, and Counter finds the entity's row, applies its validity and the
 * search, and adds up figures, band bits and modes. fillTotals then derives band counts, band
 * texts and table totals from those bits, and sortShown orders the shown rows last. The helper
 * classes keep what was already looked up, so repeated texts and numbers cost little.
 */
#include "awards/DxccCountingPass.h"

#include "awards/AwardCounting.h"

#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "records/QSOObject.h"

#include <QDate>
#include <QVarLengthArray>
#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace {

// Satellite and EME contacts get these numbers in place of their receive band's, and
// legalBandForDXCCAward accepts both.
constexpr int satelliteBand = 32;
constexpr int emeBand = 33;
constexpr int callsKept = AwardCounting::callsKept;

// The mode texts a row's list has already been tested against. Lists only
// grow, so a text tested once stays contained: the case-insensitive search of
// the row's list then runs once per distinct text, not once per contact.
class ModesSeen
{
public:
    void add(QString &list, QStringView mode)
    {
        // This comparison is exact, the one on the list ignores case: "ssb" after "SSB" is looked
        // for in the list once, found there, and from then on stops here.
        if (mode.isEmpty() || std::find(m_seen.cbegin(), m_seen.cend(), mode) != m_seen.cend())
            return;
        const QString text = mode.toString();
        m_seen.append(text);
        if (!list.contains(text, Qt::CaseInsensitive))
            list = StringToolkit::addWithOptionalCommaIfNotRedundant(list, text);
    }

private:
    QVarLengthArray<QString, 6> m_seen;
};

// What a pass remembers per row beside the row itself.
struct RowMemo
{
    // Separate memories, because a mode can be worked long before it is confirmed.
    ModesSeen modesWorked;
    ModesSeen modesConfirmed;
    qint32 confirmationBits = 0;
};

// Band numbers per receive band text: the log repeats a handful of bands, so
// the upper-casing and the table look-up happen once per text, and the texts
// are compared in place rather than copied.
class BandNumbers
{
public:
    int of(const QSOObject &qso)
    {
        // The satellite test comes first, so a contact flagged as both counts as satellite.
        // Neither kind has its band text read.
        if (qso.satelliteQSO())
            return satelliteBand;
        if (qso.emeQSO())
            return emeBand;
        const QString &band = qso.textView(QSOObject::TextField::band_rx);
        // Contacts in a row often share a band, so the last match is tried before the whole list.
        if (m_last >= 0 && m_texts.at(m_last) == band)
            return m_numbers.at(m_last);
        for (int index = 0; index < m_texts.size(); ++index) {
            if (m_texts.at(index) == band) {
                m_last = index;
                return m_numbers.at(index);
            }
        }
        m_texts.append(band);
        // The text is stored as logged and upper-cased just for the look-up. "20m" and "20M"
        // therefore take two entries with the same number.
        m_numbers.append(bandToInteger(band.toUpper()));
        m_last = int(m_texts.size()) - 1;
        return m_numbers.at(m_last);
    }

private:
    QList<QString> m_texts;
    QList<int> m_numbers;
    int m_last = -1;
};

// Entity number to row index: a flat array over the numbers in use (they are
// small), with the dictionary behind it for any that are not.
class EntityRows
{
public:
    explicit EntityRows(const QHash<qint32, int> &byNumber)
        : m_byNumber(byNumber)
    {
        // Numbers outside 0 to 65535 stay out of the array, so one stray large number cannot blow
        // it up. They are found through the dictionary in of().
        for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
            if (it.key() < 0 || it.key() >= flatLimit)
                continue;
            // Gaps are filled with -1, meaning no such entity. If the first key is 291, the array
            // grows to 292 slots, and 0 to 290 hold -1 until their own keys come.
            if (it.key() >= qsizetype(m_flat.size()))
                m_flat.resize(it.key() + 1, -1);
            m_flat[it.key()] = it.value();
        }
    }
    int of(qint32 number) const
    {
        if (number >= 0 && number < qsizetype(m_flat.size()))
            return m_flat[number];
        // A number in the flat range but past the array's end was not in the dictionary when the
        // array was built, so no hashing is needed.
        if (number >= 0 && number < flatLimit)
            return -1;
        return m_byNumber.value(number, -1);
    }

private:
    static constexpr qint32 flatLimit = 1 << 16;
    // Held by reference: the dictionary must outlive this object and stay unchanged, or the array
    // no longer agrees with it.
    const QHash<qint32, int> &m_byNumber;
    std::vector<int> m_flat;
};

qint64 countedTime(const QSOObject &qso)
{
    // The start time counts, and the end time stands in when there is no valid start. With
    // neither, the lowest value is returned, which fails the strict test in validForMSecs even for
    // an entity with open dates.
    const QDateTime start = qso.qso_start();
    if (start.isValid())
        return start.toMSecsSinceEpoch();
    const QDateTime done = qso.qso_done();
    return done.isValid() ? done.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Counts one contact after another into the rows of a fresh table.
class Counter
{
public:
    // The memos run parallel to table.rows, so rows must not be added, removed or reordered while
    // a Counter is in use.
    Counter(DxccTable &table, const DxccCountingPass::Inputs &inputs)
        : m_table(table)
        , m_inputs(inputs)
        , m_entities(table.byNumber)
        , m_memos(table.rows.size())
    {
    }

    void add(const QSOObject &qso, int bandNumber)
    {
        // A contact whose entity number is not in the list changes nothing.
        const int index = m_entities.of(qso.dxcc_id());
        if (index < 0)
            return;
        dxcc_award &row = m_table.rows[index];
        if (row.provisional)
            return;
        // With currentOnly a deleted entity is refused outright and the dates of the others are
        // not looked at. Without it a deleted entity can still count, as long as the contact falls
        // within its dates.
        if (m_inputs.options.currentOnly ? row.deleted : !row.validForMSecs(countedTime(qso)))
            return;
        const bool confirmed = qso.qslReceivedStatus();
        // The status goes up and never down within a pass: an unconfirmed contact after a
        // confirmed one leaves it at 2.
        if (row.dxcc_status == 0)
            row.dxcc_status = 1;
        if (confirmed)
            row.dxcc_status = 2;
        // From here on the search decides, so worked, sent, received and the band maps cover
        // matching contacts alone.
        if (!m_inputs.search.isEmpty() && !m_inputs.search.matches(qso))
            return;
        RowMemo &memo = m_memos[index];
        const quint32 bit = Bands::bitForBandNumber(bandNumber);
        const QString &mode = qso.textView(QSOObject::TextField::mode);
        ++row.worked;
        row.bandWorkedMap |= bit;
        memo.modesWorked.add(row.modes_worked, mode);
        if (qso.qslSentStatus())
            ++row.sent;
        if (confirmed) {
            ++row.received;
            row.bandConfirmedMap |= bit;
            memo.modesConfirmed.add(row.modes_confirmed, mode);
            // Words once added stay, so only bits not met before can add one.
            const qint32 newBits = qso.confirmed_by() & ~memo.confirmationBits;
            // With bits 001 remembered and 011 on this contact, newBits is 010 and just that one
            // word is added.
            if (newBits) {
                memo.confirmationBits |= newBits;
                AwardCounting::addConfirmationWords(row.confirmed_by, newBits);
            }
        }
        // worked already includes this contact, so the one that brings it up to callsKept adds no
        // call. The set holds a call once however often it was worked.
        if (row.worked < callsKept)
            row.calls.insert(qso.call());
    }

private:
    DxccTable &m_table;
    const DxccCountingPass::Inputs &m_inputs;
    const EntityRows m_entities;
    std::vector<RowMemo> m_memos;
};

} // namespace

bool DxccCountingPass::legalBandForDXCCAward(int bandNumber, bool allBands)
{
    // With all bands on, any number passes, even one missing from the list below.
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
    // The lists share their data with the source until first written to. The non-const access in
    // the loop detaches table.rows, so the source list keeps its counts.
    table.rows = list.rows;
    table.byNumber = list.byNumber;
    table.byName = list.byName;
    table.shown.reserve(table.rows.size());
    for (int index = 0; index < table.rows.size(); ++index) {
        dxcc_award &row = table.rows[index];
        row.resetValues();
        // hideDeleted hides provisional entities too. Hidden rows stay in rows, which keeps the
        // indices in byNumber and byName right.
        if (!(options.hideDeleted && (row.deleted || row.provisional)))
            table.shown.append(index);
    }
    return table;
}

// A null snapshot is allowed and gives a reset table with hadQsos false.
DxccCountingPass::Result DxccCountingPass::count(const DxccTable &list, const QSOList *snapshot, const Inputs &inputs)
{
    Result result;
    result.table = resetTable(list, inputs.options);
    result.hadQsos = snapshot && !snapshot->isEmpty();
    // The year runs in the computer's own time zone, from 1 January 00:00 up to but not including
    // the next 1 January 00:00.
    const QDateTime yearStart(QDate(inputs.year, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    const QDateTime yearEnd(QDate(inputs.year + 1, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone());
    const qint64 yearFrom = yearStart.toMSecsSinceEpoch();
    const qint64 yearTo = yearEnd.toMSecsSinceEpoch();
    if (snapshot) {
        // Both helpers live for this pass alone, since the Counter refers to result.table.
        BandNumbers bands;
        Counter counter(result.table, inputs);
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
                // Without a valid start the contact is placed one millisecond before the year and
                // so skipped. The end time does not stand in here, unlike in countedTime.
                const qint64 at = start.isValid() ? start.toMSecsSinceEpoch() : yearFrom - 1;
                if (at < yearFrom || at >= yearTo)
                    continue;
            }
            counter.add(qso, bandNumber);
            if (result.cutShort)
                break;
        }
    }
    // Must come before the sort, which reads the band counts, band texts and prefixes filled in
    // here.
    fillTotals(result.table, inputs);
    sortShown(result.table, inputs.sort);
    return result;
}

void DxccCountingPass::fillTotals(DxccTable &table, const Inputs &inputs)
{
    const quint32 mask = inputs.options.allBands ? dxccAllBandsMask : dxccAwardBandsMask;
    // Just the shown rows add to the totals, so hiding deleted entities also lowers the worked and
    // confirmed figures.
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
            // Deleted entities count among the entities worked but not towards the Challenge.
            if (!row.deleted)
                table.challengeWorked += row.countChallengeBandsWorked();
        }
        // Open bands are those in the mask without a confirmation. With mask 2043, bits 0 and 1
        // worked and bit 0 confirmed, this gives 2042, and the worked but unconfirmed map below is
        // 2. An entity without confirmations gets the whole mask.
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
    // Sorted by the number of bands, not by the text the column is named after.
    if (identifier == QLatin1String("bands_worked"))
        return row.numBandsWorked;
    if (identifier == QLatin1String("bands_confirmed"))
        return row.numBandsConfirmed;
    // An open start sorts before all dates and an open end after them, matching what an invalid
    // date means for validity.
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
    // Also the key for an identifier not listed above.
    return row.dxcc_name;
}

} // namespace

void DxccCountingPass::sortShown(DxccTable &table, const DxccSortOrder &order)
{
    const QList<dxcc_award> &rows = table.rows;
    // Moves indices in shown and leaves rows alone, so the dictionaries stay valid. Equal keys
    // keep their earlier order.
    std::stable_sort(table.shown.begin(), table.shown.end(), [&](int left, int right) {
        const QVariant a = sortKey(rows.at(left), order.identifier);
        const QVariant b = sortKey(rows.at(right), order.identifier);
        const QPartialOrdering ordering = QVariant::compare(a, b);
        // Descending asks for Greater rather than negating Less: equal keys must compare false
        // both ways, or the ordering would break what stable_sort requires.
        return order.ascending ? ordering == QPartialOrdering::Less : ordering == QPartialOrdering::Greater;
    });
}
