#include "awards/VuccCounting.h"

#include "awards/AwardCallLists.h"
#include "awards/AwardCounting.h"
#include "awards/StateCounting.h"
#include "awards/VuccSquareRows.h"
#include "core/Bands.h"
#include "core/GridSquare.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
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

// One contact counted in one row, as the reading of the log leaves it. The
// rows are filled afterwards, row by row: thousands of rows with their call
// lists do not stay in the cache, and a contact's row is a guess away, so
// filling them contact by contact waited on memory for every one.
struct VuccTally
{
    // The call's key, and its text in the record; no call when the row
    // held its share of calls before this contact.
    std::uint64_t callKey = 0;
    const QString *call = nullptr;
    int row = 0;
    quint8 bandBit = 0; // the band's bit number plus one; 0 for none
    quint8 flags = 0;   // sent, received and the confirmation bits

    static constexpr quint8 sentFlag = 1;
    static constexpr quint8 receivedFlag = 2;
    static constexpr int confirmationShift = 2;
    // Only these bits have words.
    static constexpr qint32 confirmationBits =
        QSOObject::ConfirmedByLotw | QSOObject::ConfirmedByEqsl | QSOObject::ConfirmedByCard;
};

// The texts a contact's count reads, found once. A pass without the VUCC
// option finds them some contacts ahead of counting them, so that the lines
// holding them are on their way meanwhile.
struct VuccContactTexts
{
    const QSOObject *qso = nullptr;
    const QString *grid = nullptr;
    const QString *call = nullptr;
    const QString *band = nullptr;
    const QString *sent = nullptr;
    const QString *received = nullptr;

    static VuccContactTexts of(const QSOObject &qso)
    {
        return {&qso,
                &qso.textView(QSOObject::TextField::grid),
                &qso.textView(QSOObject::TextField::call),
                &qso.textView(QSOObject::TextField::band_rx),
                &qso.textView(QSOObject::TextField::qsl_sent),
                &qso.textView(QSOObject::TextField::qsl_received)};
    }
    // Asks for the lines of the texts' slots: found, not yet read.
    void prefetchSlots() const
    {
        __builtin_prefetch(grid);
        __builtin_prefetch(call);
        __builtin_prefetch(band);
        __builtin_prefetch(sent);
        __builtin_prefetch(received);
    }
    // Asks for the characters of the two texts each contact has its own of.
    void prefetchCharacters() const
    {
        __builtin_prefetch(grid->constData());
        __builtin_prefetch(call->constData());
    }
};

// What a contact's band and QSL texts give, remembered by their buffers:
// the records of the snapshot keep those alive through the pass, so an
// equal buffer is an equal text, and the contacts of a log share a handful
// of them. A miss asks the award caches.
class VuccContactFacts
{
public:
    struct Facts
    {
        quint8 bandBit = 0;
        quint8 qslFlags = 0;
    };
    Facts of(const QSOObject &qso, const VuccContactTexts &texts)
    {
        if (!qso.textView(QSOObject::TextField::satellite).isEmpty())
            return work(qso);
        const QString &band = *texts.band;
        const QString &sent = *texts.sent;
        const QString &received = *texts.received;
        const Key key{band.constData(), sent.constData(), received.constData(), band.size(), sent.size(),
                      received.size()};
        // Two entries per key: the handful of texts a log repeats then
        // rarely push each other out.
        const std::size_t slot = slotOf(key);
        Entry &first = m_entries[slot];
        if (first.filled && first.key == key)
            return first.facts;
        Entry &second = m_entries[slot ^ 1];
        if (second.filled && second.key == key)
            return second.facts;
        Entry &entry = first.filled && !second.filled ? second : first;
        entry = {key, work(qso), true};
        return entry.facts;
    }

private:
    struct Key
    {
        const QChar *band;
        const QChar *sent;
        const QChar *received;
        qsizetype bandSize;
        qsizetype sentSize;
        qsizetype receivedSize;
        bool operator==(const Key &) const = default;
    };
    struct Entry
    {
        Key key{};
        Facts facts;
        bool filled = false;
    };
    static constexpr int entryBits = 6;
    static constexpr std::size_t entryCount = std::size_t(1) << entryBits;
    static std::size_t slotOf(const Key &key)
    {
        // Texts lie 16 or more bytes apart: mixed by multiplication, so a
        // handful of them rarely meet in one entry.
        const std::uint64_t mixed = std::uint64_t(std::uintptr_t(key.band)) * 0x9E3779B97F4A7C15ULL
                                    ^ std::uint64_t(std::uintptr_t(key.sent)) * 0xC2B2AE3D27D4EB4FULL
                                    ^ std::uint64_t(std::uintptr_t(key.received)) * 0x165667B19E3779F9ULL;
        return std::size_t(mixed >> (64 - entryBits));
    }
    Facts work(const QSOObject &qso)
    {
        const AwardCounting::QslFacts qsl = m_qsls.of(qso);
        const quint32 bit = Bands::bitForBandNumber(AwardCounting::bandNumberOf(qso, m_bands));
        Facts facts;
        facts.bandBit = bit ? quint8(std::countr_zero(bit) + 1) : 0;
        facts.qslFlags = (qsl.sent ? VuccTally::sentFlag : 0) | (qsl.received ? VuccTally::receivedFlag : 0);
        return facts;
    }

    AwardCounting::BandTexts m_bands;
    AwardCounting::QslTexts m_qsls;
    std::array<Entry, entryCount> m_entries{};
};

// A call a row takes: its text is copied once every row is filled.
struct VuccNewCall
{
    qsizetype row;
    const QString *call;
};

// Whether the row's contacts so far (newCalls from firstOfRow on) hold the
// call, compared by key and, for keys that are hashes, by text.
bool holdsCall(const std::vector<std::uint64_t> &keys, const std::vector<VuccNewCall> &newCalls,
               std::size_t firstOfRow, const VuccTally &tally)
{
    const bool exact = AwardCallLists::isExactKey(tally.callKey);
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (keys[index] == tally.callKey && (exact || *newCalls[firstOfRow + index].call == *tally.call))
            return true;
    }
    return false;
}

// Fills a row from its contacts, in the order they were counted; the calls
// it takes, each once in the order first counted, go to newCalls.
void fillRow(qsizetype rowIndex, vucc_award &row, const VuccTally *tally, const VuccTally *end,
             std::vector<std::uint64_t> &keys, std::vector<VuccNewCall> &newCalls)
{
    keys.clear();
    const std::size_t firstOfRow = newCalls.size();
    qint32 seenBits = 0;
    for (; tally != end; ++tally) {
        // Every counted contact's confirmation words go in, confirmed or not:
        // the table shows which services hold a contact even before it counts
        // as confirmed.
        const qint32 newBits = qint32(tally->flags >> VuccTally::confirmationShift) & ~seenBits;
        if (newBits) {
            seenBits |= newBits;
            AwardCounting::addConfirmationWords(row.confirmed_by, newBits);
        }
        ++row.worked;
        const quint32 bit = tally->bandBit ? quint32(1) << (tally->bandBit - 1) : 0;
        row.bandWorkedMap |= bit;
        if (tally->flags & VuccTally::sentFlag)
            ++row.sent;
        if (tally->flags & VuccTally::receivedFlag) {
            ++row.received;
            row.bandConfirmedMap |= bit;
        }
        // The list is kept in the order first counted; it is sorted where shown.
        if (row.worked < AwardCounting::callsKept && !holdsCall(keys, newCalls, firstOfRow, *tally)) {
            keys.push_back(tally->callKey);
            newCalls.push_back({rowIndex, tally->call});
        }
    }
}

// Copies the calls into their rows' lists; newCalls holds each row's calls
// together. Each lies in its own record somewhere on the heap: the texts are
// fetched some calls ahead.
void addCalls(VuccTable &table, const std::vector<VuccNewCall> &newCalls)
{
    constexpr std::size_t slotsAhead = 8;
    constexpr std::size_t textsAhead = 4;
    for (std::size_t index = 0; index < newCalls.size(); ++index) {
        if (index + slotsAhead < newCalls.size())
            __builtin_prefetch(newCalls[index + slotsAhead].call);
        if (index + textsAhead < newCalls.size())
            __builtin_prefetch(newCalls[index + textsAhead].call->constData());
        const qsizetype row = newCalls[index].row;
        QStringList &calls = table.rows[row].calls;
        if (calls.isEmpty()) {
            // A row's calls lie together: its list is made once at its size.
            std::size_t end = index + 1;
            while (end < newCalls.size() && newCalls[end].row == row)
                ++end;
            calls.reserve(qsizetype(end - index));
        }
        calls.append(*newCalls[index].call);
    }
}

// Puts the tallies in row order, each row's in the order counted.
void byRow(const std::vector<VuccTally> &tallies, std::vector<int> &rowStarts, std::vector<VuccTally> &ordered)
{
    int start = 0;
    for (int &count : rowStarts) {
        const int rowCount = count;
        count = start;
        start += rowCount;
    }
    rowStarts.push_back(start);
    std::vector<int> next(rowStarts.begin(), rowStarts.end() - 1);
    ordered.resize(tallies.size());
    for (const VuccTally &tally : tallies)
        ordered[size_t(next[size_t(tally.row)]++)] = tally;
}

// The tallies of a pass, kept by each thread between its passes: megabytes
// fresh from the system every pass cost more in page faults than the
// counting itself.
struct VuccTallyBuffers
{
    std::vector<VuccTally> counted;
    std::vector<VuccTally> ordered;
    std::vector<VuccNewCall> newCalls;
};

VuccTallyBuffers &tallyBuffers()
{
    thread_local VuccTallyBuffers buffers;
    buffers.counted.clear();
    buffers.ordered.clear();
    buffers.newCalls.clear();
    return buffers;
}

// Counts every contact of the log in order, with the memory each reads asked
// for ahead in steps: the records lie scattered on the heap, and each step
// needs what the one before it brought (the record's fields a pass reads,
// its slots' first line, the slots of the texts read, then their
// characters). Before each contact asks cutShort; on yes stops after the
// contact in hand. True when cut short.
template <typename CountContact>
bool countAhead(const QSOList &log, const std::function<bool()> &cutShort, const CountContact &countContact)
{
    constexpr qsizetype pointersAhead = 64;
    constexpr qsizetype recordsAhead = 12;
    constexpr qsizetype blocksAhead = 8;
    constexpr qsizetype slotsAhead = 5;
    constexpr qsizetype charactersAhead = 2;
    constexpr qsizetype ringSize = 8; // more than slotsAhead, a power of two
    const qsizetype count = log.size();
    const QSORecord *records = log.constData();
    std::array<VuccContactTexts, ringSize> found;
    for (qsizetype index = 0; index < std::min(count, slotsAhead); ++index)
        found[size_t(index)] = VuccContactTexts::of(*records[index]);
    for (qsizetype index = 0; index < count; ++index) {
        // The list of records itself too: read in order, but the lines the
        // steps below ask for crowd out the processor's own fetching of it.
        if (index + pointersAhead < count)
            __builtin_prefetch(&records[index + pointersAhead]);
        if (index + recordsAhead < count)
            records[index + recordsAhead]->prefetchPassFields();
        if (index + blocksAhead < count)
            records[index + blocksAhead]->prefetchTexts();
        if (index + slotsAhead < count) {
            VuccContactTexts &texts = found[size_t((index + slotsAhead) & (ringSize - 1))];
            texts = VuccContactTexts::of(*records[index + slotsAhead]);
            texts.prefetchSlots();
        }
        if (index + charactersAhead < count)
            found[size_t((index + charactersAhead) & (ringSize - 1))].prefetchCharacters();
        // The contact in hand still counts when the log turns busy.
        const bool stop = cutShort && cutShort();
        countContact(found[size_t(index & (ringSize - 1))]);
        if (stop)
            return true;
    }
    return false;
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
    VuccContactFacts contactFacts;
    VuccTallyBuffers &buffers = tallyBuffers();
    std::vector<VuccTally> &tallies = buffers.counted;
    if (snapshot && !inputs.vuccOnly)
        tallies.reserve(size_t(snapshot->size()));
    const auto countContact = [&](const VuccContactTexts &texts) {
        const QSOObject &qso = *texts.qso;
        const QString &grid = *texts.grid;
        if (grid.size() < 4)
            return;
        const std::span<const int> squares = squareRows.squaresOf(grid);
        if (squares.empty())
            return;
        if (nearStation && !nearStation->of(qso))
            return;
        if (!inputs.search.isEmpty() && !inputs.search.matches(qso))
            return;
        VuccTally tally;
        const VuccContactFacts::Facts facts = contactFacts.of(qso, texts);
        tally.bandBit = facts.bandBit;
        tally.flags = quint8(facts.qslFlags
                             | ((qso.confirmed_by() & VuccTally::confirmationBits) << VuccTally::confirmationShift));
        // A row keeps the calls of its first contacts only: past those the
        // call is not hashed.
        bool wantsCall = false;
        for (int square : squares)
            wantsCall = wantsCall || squareRows.rowOf(square).tallies + 1 < AwardCounting::callsKept;
        if (wantsCall) {
            tally.call = texts.call;
            tally.callKey = AwardCallLists::keyOf(*tally.call);
        }
        for (int square : squares) {
            VuccSquareRows::SquareRow &entry = squareRows.rowOf(square);
            tally.row = entry.row;
            tallies.push_back(tally);
            ++entry.tallies;
        }
    };
    if (inputs.vuccOnly) {
        // The option's test first: it is the cheapest and, on a log of
        // mostly HF contacts, turns most of them away before any text is
        // read. The VUCC count has no band rule and ignores the awards mark;
        // its own option limits the date and frequency instead.
        result.cutShort = AwardCounting::visit(snapshot, inputs.cutShort, [&](const QSOObject &qso) {
            if (vuccContact(qso))
                countContact(VuccContactTexts::of(qso));
        });
    } else if (snapshot) {
        result.cutShort = countAhead(*snapshot, inputs.cutShort, countContact);
    }
    std::vector<int> rowStarts = squareRows.tallyCounts();
    std::vector<VuccTally> &ordered = buffers.ordered;
    byRow(tallies, rowStarts, ordered);
    std::vector<std::uint64_t> keys;
    std::vector<VuccNewCall> &newCalls = buffers.newCalls;
    for (qsizetype row = 0; row < result.table.rows.size(); ++row)
        fillRow(row, result.table.rows[row], ordered.data() + rowStarts[size_t(row)],
                ordered.data() + rowStarts[size_t(row) + 1], keys, newCalls);
    addCalls(result.table, newCalls);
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
