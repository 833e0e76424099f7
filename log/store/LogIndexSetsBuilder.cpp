/*
 * Sends each contact's texts through small hash tables keyed on address and length, whose entry
 * numbers lead to notes on what the sets already hold. Equal texts at different addresses merely
 * get separate entries, since the sets remove the repeats. The tables own no text, so the
 * contacts' strings must stay alive and unchanged until the build ends. Call finish once, after
 * the last add: it completes the base call counts and moves the sets out.
 */
#include "log/store/LogIndexSetsBuilder.h"

#include "core/CallSign.h"

namespace {

constexpr qint64 kWorkedTodayWindowMSecs = 86400LL * 1000LL;
// Must be a power of two, because size - 1 serves as the mask; doubling keeps it one.
constexpr size_t kFirstTableSize = 1024;

// Within the last day, never ahead of now: a contact dated in the future
// (a clock set wrong at the time, an imported schedule) was not worked today.
bool doneWithinTheLastDay(std::optional<qint64> doneMSecs, qint64 nowMSecs)
{
    qint64 age;
    // A far-off date could overflow the subtraction, which is undefined for signed numbers; such a
    // contact counts as not recent.
    if (!doneMSecs || __builtin_sub_overflow(nowMSecs, *doneMSecs, &age))
        return false;
    return age >= 0 && age < kWorkedTodayWindowMSecs;
}

size_t seenPlaceOf(const QChar *characters, qsizetype length, size_t mask)
{
    // QChar is two bytes wide, so the lowest address bit carries nothing and is shifted out. The
    // length goes into the top bits to separate texts that share an address.
    const quint64 key = (quint64(quintptr(characters)) >> 1) ^ (quint64(length) << 48);
    return size_t((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
}

} // namespace

LogIndexSetsBuilder::LogIndexSetsBuilder(qsizetype contacts, qint64 nowMSecs)
    : m_now(nowMSecs)
    , m_callTable(kFirstTableSize)
    , m_gridTable(kFirstTableSize)
    , m_stateTable(kFirstTableSize)
{
    m_sets.reserve(contacts);
}

// Probes from the hashed place to the next slots until it meets the text or a free slot. The
// reference points into the table, so it must not be used after another call on the same table,
// which may grow it.
int &LogIndexSetsBuilder::entryOf(std::vector<Seen> &table, qsizetype &used, const QString &text)
{
    // Keeps at least half the slots free, so the probe always ends: a table of 1024 doubles when
    // 512 are used and another look-up comes.
    if (size_t(used + 1) * 2 > table.size())
        growTable(table);
    const QChar *characters = text.constData();
    const qsizetype length = text.size();
    const size_t mask = table.size() - 1;
    for (size_t place = seenPlaceOf(characters, length, mask);; place = (place + 1) & mask) {
        Seen &seen = table[place];
        if (seen.characters == characters && seen.length == length)
            return seen.entry;
        // A null pointer marks a free slot. The callers turn empty texts away first, so no real
        // text looks like one.
        if (!seen.characters) {
            seen.characters = characters;
            seen.length = length;
            ++used;
            return seen.entry;
        }
    }
}

void LogIndexSetsBuilder::growTable(std::vector<Seen> &table)
{
    std::vector<Seen> old(table.size() * 2);
    old.swap(table);
    const size_t mask = table.size() - 1;
    for (const Seen &seen : old) {
        if (!seen.characters)
            continue;
        // Places depend on the mask, so each entry is placed anew. The entries are distinct, so a
        // free slot is all that is looked for.
        size_t place = seenPlaceOf(seen.characters, seen.length, mask);
        while (table[place].characters)
            place = (place + 1) & mask;
        table[place] = seen;
    }
}

void LogIndexSetsBuilder::add(const QSOObject &qso)
{
    const QString &call = qso.textView(QSOObject::TextField::call);
    if (call.isEmpty()) {
        m_sets.indexSetQSO(qso, m_now); // logs the contact and indexes nothing
        return;
    }
    if (doneWithinTheLastDay(qso.qso_doneMSecs(), m_now))
        m_sets.workedTodayArray.append(makeQSORecord(qso.copy()));
    const bool confirmed = qso.qslReceivedStatus();
    addCall(call, confirmed);
    addGrid(qso.textView(QSOObject::TextField::grid));
    addState(qso.textView(QSOObject::TextField::state), qso.dxcc_id(), confirmed);
    addDxcc(qso.dxcc_id(), confirmed);
}

void LogIndexSetsBuilder::addCall(const QString &call, bool confirmed)
{
    int &entry = entryOf(m_callTable, m_callsUsed, call);
    if (entry < 0) {
        entry = int(m_calls.size());
        CallEntry &added = m_calls.emplace_back();
        added.call = call.toUpper();
        m_sets.callsInLogSet.insert(added.call);
        ++m_sets.baseCallSignCount[CallSign::getBaseCall(added.call)];
    } else {
        // A call met five times counts 1 at once and 4 here, which finish adds in one step.
        ++m_calls[size_t(entry)].laterContacts;
    }
    // Taken only after emplace_back, which may move the entries.
    CallEntry &seen = m_calls[size_t(entry)];
    if (confirmed && !seen.confirmedIndexed) {
        m_sets.confirmedCallsInLogSet.insert(seen.call);
        seen.confirmedIndexed = true;
    }
}

void LogIndexSetsBuilder::addGrid(const QString &grid)
{
    if (grid.size() < 4 || grid.size() > 6)
        return;
    int &entry = entryOf(m_gridTable, m_gridsUsed, grid);
    if (entry >= 0)
        return;
    // Grids need no notes of their own, so any number but -1 marks the text as done.
    entry = 0;
    m_sets.gridsInLogSet.insert(grid.left(4).toUpper());
}

void LogIndexSetsBuilder::addState(const QString &state, int dxccId, bool confirmed)
{
    const bool stateEntity = LogIndexSets::isStateEntity(dxccId);
    if (state.isEmpty() || !(stateEntity || LogIndexSets::isProvinceEntity(dxccId)))
        return;
    int &entry = entryOf(m_stateTable, m_statesUsed, state);
    if (entry < 0) {
        entry = int(m_states.size());
        m_states.emplace_back().key = state.toUpper();
    }
    StateEntry &seen = m_states[size_t(entry)];
    QSet<QString> &names = stateEntity ? m_sets.statesInLogSet : m_sets.provincesInLogSet;
    QSet<QString> &confirmedNames = stateEntity ? m_sets.statesConfirmedInLogSet : m_sets.provincesConfirmedInLogSet;
    // One text can serve as both a state and a province, depending on the entity, so each use has
    // its own pair of flags.
    bool &indexed = stateEntity ? seen.stateIndexed : seen.provinceIndexed;
    bool &confirmedIndexed = stateEntity ? seen.stateConfirmedIndexed : seen.provinceConfirmedIndexed;
    if (!indexed) {
        names.insert(seen.key);
        indexed = true;
    }
    if (confirmed && !confirmedIndexed) {
        confirmedNames.insert(seen.key);
        confirmedIndexed = true;
    }
}

void LogIndexSetsBuilder::addDxcc(int dxccId, bool confirmed)
{
    if (dxccId == 0)
        return;
    // Numbers outside 1 to 1023 have no bit and go to the set every time, which ignores repeats.
    const bool known = dxccId > 0 && dxccId < knownDxccLimit;
    if (!known || !m_dxccIndexed[size_t(dxccId)]) {
        m_sets.dxccsInLogSet.insert(dxccId);
        if (known)
            m_dxccIndexed.set(size_t(dxccId));
    }
    if (confirmed && (!known || !m_dxccConfirmedIndexed[size_t(dxccId)])) {
        m_sets.dxccsConfirmedInLogSet.insert(dxccId);
        if (known)
            m_dxccConfirmedIndexed.set(size_t(dxccId));
    }
}

LogIndexSets LogIndexSetsBuilder::finish()
{
    // The base calls were counted once per distinct call as it came; the
    // contacts after the first are added now, one look-up per call.
    for (const CallEntry &entry : m_calls) {
        if (entry.laterContacts > 0)
            m_sets.baseCallSignCount[CallSign::getBaseCall(entry.call)] += int(entry.laterContacts);
    }
    return std::move(m_sets);
}
