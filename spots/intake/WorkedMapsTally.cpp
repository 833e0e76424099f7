/*
 * Works out what the log says about a set of spots by looking up keys instead of scanning the
 * spots for each contact. SpotKeys::of reduces a spot to its keys, the constructor gathers the
 * keys that occur, countLog files the contacts under them and answersFor reads the marks back for
 * one spot, which applyTo then writes out. answersFor therefore makes sense only after countLog
 * has returned true. Both sides must shape a key alike (upper case, four grid characters, state or
 * province by entity), or a match is lost silently. The class takes no lock of its own.
 */
#include "spots/intake/WorkedMapsTally.h"

#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "records/QSOObject.h"
#include "records/SpotWorkedStatus.h"

namespace {

// Alaska, Hawaii and the United States log a state; Canada a province.
bool hasStates(qint32 dxcc) { return dxcc == 6 || dxcc == 110 || dxcc == 291; }
constexpr qint32 canada = 1;

// The comparison is exact, so "EU" gives 1 while "eu", an empty code or an unknown one gives -1.
int continentIndex(const QString &code)
{
    const auto &codes = WorkedMapsTally::continentCodes();
    for (int i = 0; i < int(codes.size()); ++i) {
        if (codes[size_t(i)] == code)
            return i;
    }
    return -1;
}

} // namespace

// A code's position is its slot in both arrays of ContinentCounts, so reordering the codes changes
// what every slot means.
const std::array<QString, 7> &WorkedMapsTally::continentCodes()
{
    static const std::array<QString, 7> codes{QStringLiteral("AS"), QStringLiteral("EU"), QStringLiteral("AF"),
                                              QStringLiteral("OC"), QStringLiteral("NA"), QStringLiteral("SA"),
                                              QStringLiteral("AN")};
    return codes;
}

WorkedMapsTally::SpotKeys WorkedMapsTally::SpotKeys::of(const SpotWorkedStatus &spot, const QString &sota,
                                                        const QString &pota, const QString &wwff)
{
    SpotKeys keys;
    // Spot calls are kept as received, the log's upper-cased: compare without case.
    keys.call = spot.combinedCallsign.toUpper();
    keys.dxcc_id = spot.dxcc_id;
    // "JO62qm" becomes "JO62". A shorter grid leaves the key empty, and empty keys match nothing.
    if (spot.grid.size() >= 4)
        keys.grid4 = spot.grid.left(4).toUpper();
    keys.sota = sota.toUpper();
    keys.pota = pota.toUpper();
    keys.wwff = wwff.toUpper();
    // The spot has one state field for both cases. Splitting it by entity keeps a Canadian
    // province from matching a state with the same letters; for other entities both keys stay
    // empty.
    if (hasStates(spot.dxcc_id))
        keys.state = spot.state.toUpper();
    else if (spot.dxcc_id == canada)
        keys.province = spot.state.toUpper();
    // Continent and mode are copied without a change of case, so they match only when spelled as
    // on the log's side.
    keys.continent = spot.continent;
    keys.mode = spot.mode;
    keys.mode_type = spot.mode_type;
    keys.band_numeric = spot.band_numeric;
    return keys;
}

void WorkedMapsTally::Answers::applyTo(SpotWorkedStatus &spot) const
{
    spot.worked = worked;
    spot.callStatus = callStatus;
    spot.dxccStatus = dxccStatus;
    spot.dxccModeStatus = dxccModeStatus;
    spot.dxccBandStatus = dxccBandStatus;
    spot.gridStatus = gridStatus;
    spot.sotaStatus = sotaStatus;
    spot.potaStatus = potaStatus;
    spot.wwffStatus = wwffStatus;
    spot.stateStatus = stateStatus;
    spot.continentStatus = continentStatus;
    spot.bandWorkedMap = bandWorkedMap;
    spot.bandConfirmedMap = bandConfirmedMap;
    spot.dxccWorkedMap = dxccWorkedMap;
    spot.dxccConfirmedMap = dxccConfirmedMap;
}

WorkedMapsTally::WorkedMapsTally(const QList<SpotKeys> &spots, Options options)
    : m_options(std::move(options))
{
    // Only keys some spot carries are counted: the tally stays as small as
    // the spot list, however long the log.
    const auto addKey = [](QSet<QString> &set, const QString &key) {
        if (!key.isEmpty())
            set.insert(key);
    };
    // Continents, modes and bands are not gathered here: continents are counted for the whole log,
    // modes and bands under a wanted entity.
    for (const SpotKeys &spot : spots) {
        addKey(m_wanted.calls, spot.call);
        addKey(m_wanted.grids, spot.grid4);
        addKey(m_wanted.sotas, spot.sota);
        addKey(m_wanted.potas, spot.pota);
        addKey(m_wanted.wwffs, spot.wwff);
        addKey(m_wanted.states, spot.state);
        addKey(m_wanted.provinces, spot.province);
        // Entity 0 means none. Leaving it out keeps contacts without an entity from being matched
        // to spots without one.
        if (spot.dxcc_id != 0)
            m_wanted.entities.insert(spot.dxcc_id);
    }
}

// Marks and continent counts add up and are not reset here, so a second call on the same object
// would count its contacts on top of the first. Shutdown is asked about after each contact that is
// not null, even one ignored for awards.
bool WorkedMapsTally::countLog(const QSOList &log)
{
    for (const QSORecord &qso : log) {
        if (!qso)
            continue;
        if (!qso->ignoreForAwards())
            countContact(*qso);
        if (m_options.shuttingDown && m_options.shuttingDown())
            return false;
    }
    return true;
}

void WorkedMapsTally::countContact(const QSOObject &qso)
{
    const bool confirmed = qso.qslReceivedStatus();
    const int bandNumber = bandToInteger(qso.band_rx());
    const quint32 bit = Bands::bitForBandNumber(bandNumber);
    const qint32 dxcc = qso.dxcc_id();

    // This comes before the tests for wanted keys because the continent counts cover contacts that
    // match no spot.
    countContinent(dxcc, confirmed);
    const QString call = qso.call().toUpper();
    if (m_wanted.calls.contains(call)) {
        BandMark &mark = m_calls[call];
        // Keeps the first valid start in the log's order, which is the earliest date only if the
        // log runs oldest first.
        if (!mark.first.isValid())
            mark.first = qso.qso_start();
        mark.add(confirmed, bit);
    }
    if (dxcc != 0 && m_wanted.entities.contains(dxcc))
        countEntity(qso, confirmed, bit, bandNumber);
    const QString grid = qso.grid();
    if (grid.size() > 3)
        markIfWanted(m_grids, m_wanted.grids, grid.left(4).toUpper(), confirmed);
    markIfWanted(m_sotas, m_wanted.sotas, qso.sota().toUpper(), confirmed);
    markIfWanted(m_potas, m_wanted.potas, qso.pota().toUpper(), confirmed);
    markIfWanted(m_wwffs, m_wanted.wwffs, qso.wwff().toUpper(), confirmed);
    if (hasStates(dxcc))
        markIfWanted(m_states, m_wanted.states, qso.state().toUpper(), confirmed);
    else if (dxcc == canada)
        markIfWanted(m_provinces, m_wanted.provinces, qso.state().toUpper(), confirmed);
}

void WorkedMapsTally::countEntity(const QSOObject &qso, bool confirmed, quint32 bit, int bandNumber)
{
    const qint32 dxcc = qso.dxcc_id();
    m_entities[dxcc].add(confirmed, bit);
    // The setting decides which of the two tables is filled; answersFor tests the same setting, so
    // it must not change between counting and answering.
    if (m_options.fuzzyModes)
        m_entityModeClasses[{dxcc, quint32(mappedModeType(qso.mode()))}].add(confirmed);
    else if (!qso.mode().isEmpty())
        m_entityModes[{dxcc, qso.mode()}].add(confirmed);
    // Band 0 gets no band mark, but the contact has already counted towards the entity and its
    // mode.
    if (bandNumber != 0)
        m_entityBands[{dxcc, quint32(bandNumber)}].add(confirmed);
}

void WorkedMapsTally::countContinent(qint32 dxcc, bool confirmed)
{
    if (dxcc == 0 || !m_options.continentForDXCC)
        return;
    // The look-up runs once per entity. An empty answer is kept too, so an entity without a
    // continent is not asked about again.
    auto known = m_continentOfEntity.constFind(dxcc);
    if (known == m_continentOfEntity.constEnd())
        known = m_continentOfEntity.insert(dxcc, m_options.continentForDXCC(dxcc));
    const int index = continentIndex(*known);
    if (index < 0)
        return;
    // Counts grow with each contact while the mark keeps only the best status: three contacts with
    // one confirmed give 3 worked, 1 confirmed and status 2.
    ++m_continentCounts.worked[size_t(index)];
    if (confirmed)
        ++m_continentCounts.confirmed[size_t(index)];
    m_continents[*known].add(confirmed);
}

void WorkedMapsTally::markIfWanted(QHash<QString, Mark> &marks, const QSet<QString> &wanted, const QString &key,
                                   bool confirmed)
{
    // The wanted test must come before marks[key], because indexing a QHash inserts a missing key
    // and the table would grow with the log.
    if (!key.isEmpty() && wanted.contains(key))
        marks[key].add(confirmed);
}

quint32 WorkedMapsTally::statusOf(const QHash<QString, Mark> &marks, const QString &key)
{
    return key.isEmpty() ? 0 : marks.value(key).status;
}

WorkedMapsTally::Answers WorkedMapsTally::answersFor(const SpotKeys &spot) const
{
    Answers answers;
    // Without a match the date stays invalid and the status and both band maps stay 0.
    if (const auto call = m_calls.constFind(spot.call); !spot.call.isEmpty() && call != m_calls.constEnd()) {
        answers.worked = call->first;
        answers.callStatus = call->mark.status;
        answers.bandWorkedMap = call->worked;
        answers.bandConfirmedMap = call->confirmed;
    }
    // Entity 0 is never filed by countContact, so a spot without an entity keeps 0 in all its
    // entity answers.
    if (const auto entity = m_entities.constFind(spot.dxcc_id); entity != m_entities.constEnd()) {
        answers.dxccStatus = entity->mark.status;
        answers.dxccWorkedMap = entity->worked;
        answers.dxccConfirmedMap = entity->confirmed;
        if (m_options.fuzzyModes)
            answers.dxccModeStatus = m_entityModeClasses.value({spot.dxcc_id, spot.mode_type}).status;
        else if (!spot.mode.isEmpty())
            answers.dxccModeStatus = m_entityModes.value({spot.dxcc_id, spot.mode}).status;
        if (spot.band_numeric != 0)
            answers.dxccBandStatus = m_entityBands.value({spot.dxcc_id, spot.band_numeric}).status;
    }
    answers.gridStatus = statusOf(m_grids, spot.grid4);
    answers.sotaStatus = statusOf(m_sotas, spot.sota);
    answers.potaStatus = statusOf(m_potas, spot.pota);
    answers.wwffStatus = statusOf(m_wwffs, spot.wwff);
    // SpotKeys::of fills at most one of the two keys and the empty one yields 0, so the maximum is
    // the status of the one that applies.
    answers.stateStatus = std::max(statusOf(m_states, spot.state), statusOf(m_provinces, spot.province));
    answers.continentStatus = statusOf(m_continents, spot.continent);
    return answers;
}
