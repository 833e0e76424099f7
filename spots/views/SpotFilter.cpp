/*
 * Decides whether a spot passes the filters described by one SpotFilterState. Each test follows
 * the same pattern: an "all qualify" flag, an empty search or an option that is off lets the spot
 * through at once, and otherwise the spot's own fields are judged. spotQualifiesForTable joins the
 * seven answers, and shouldDisplaySpotInTable adds two origins that show regardless. The
 * constructor fetches the day's contacts once, so the tests work from that copy and the state
 * alone.
 */
#include "spots/views/SpotFilter.h"

#include "core/ModeAndBandTables.h"
#include "records/DXSpotObject.h"

#include <QStringList>

namespace {

constexpr double rejectedWindowMHz = 0.005;

// modeClassOf returns these same numbers, from the spot's mode_type or from mappedModeType, so
// they cannot be renumbered here alone.
enum ModeClass { unclassified = 0, cwClass = 1, phoneClass = 2, dataClass = 3 };

// The class the spot's mode falls in; a spot made before its class was set
// is classed from its mode text, without writing the shared record.
int modeClassOf(const DXSpotObject &spot)
{
    if (spot.mode_type == 0 && !spot.mode.isEmpty())
        return mappedModeType(spot.mode);
    return int(spot.mode_type);
}

// Turns the number from bandToInteger into an index into the state's bands. Some bands share one
// switch: 24 and 25 both give band2M, and 26 and 28 to 31 give band70cm. A number without a switch
// gives -1, which the caller must check before indexing.
int bandFlagOfNumber(int number)
{
    switch (number) {
    case 2: return SpotFilterState::band160M;
    case 5: return SpotFilterState::band80M;
    case 6: return SpotFilterState::band60M;
    case 9: return SpotFilterState::band40M;
    case 10: return SpotFilterState::band30M;
    case 12: return SpotFilterState::band20M;
    case 14: return SpotFilterState::band17M;
    case 16: return SpotFilterState::band15M;
    case 18: return SpotFilterState::band12M;
    case 20: return SpotFilterState::band10M;
    case 22: return SpotFilterState::band6M;
    case 23: return SpotFilterState::band4M;
    case 24: // 2M
    case 25: // 1.25M
        return SpotFilterState::band2M;
    case 26: // 70CM
    case 28: // 23CM
    case 29: // 13CM
    case 30: // 11CM
    case 31: // 3CM
        return SpotFilterState::band70cm;
    default:
        return -1;
    }
}

// The states of Alaska, Hawaii and the United States.
bool hasUsStates(qint32 dxccId) { return dxccId == 6 || dxccId == 110 || dxccId == 291; }

// Any text beginning with "Unco", in any case, asks for unconfirmed spots; the shorter "Unc" is
// still an ordinary search.
bool asksForUnconfirmed(const QString &text) { return text.startsWith(QLatin1String("Unco"), Qt::CaseInsensitive); }

// A title's place is its menu tag less one, and the tags are the case numbers in
// spotSearchCallQualifies, so the two orders must change together.
const char *const searchTitles[SpotFilter::searchCategoryCount] = {
    "Call Sign", "Name", "DX de Spotter", "Source", "DXCC Country", "State",
    "Grid",      "IOTA", "SOTA",          "POTA",   "Comments",     "Alarms"};

} // namespace

// The filter keeps a reference to the state, not a copy, so the state must outlive it. m_today
// stays empty unless calls worked today are to be hidden, and spotWorkedTodayOnBand then finds
// nothing.
SpotFilter::SpotFilter(const SpotFilterState &state, WorkedToday workedToday)
    : m_state(state)
{
    // Fetched before any lock on the spots is taken, never under one.
    if (!state.allCallsQualify && state.rejectCallsOnBandToday && workedToday)
        m_today = workedToday();
}

QString SpotFilter::searchCategoryTitle(int category)
{
    return category >= 1 && category <= searchCategoryCount ? QString::fromLatin1(searchTitles[category - 1])
                                                            : QString();
}

bool SpotFilter::spotQualifiesForTable(const DXSpotObject &spot) const
{
    // Every test runs; none is cut short by an earlier answer.
    const bool band = spotBandQualifies(spot);
    const bool mode = spotModeQualifies(spot);
    const bool distance = spotDistanceQualifies(spot);
    const bool worked = spotWorkedQualifies(spot);
    const bool call = spotCallQualifies(spot);
    const bool search = spotSearchCallQualifies(spot);
    const bool wsjt = spotWsjtQualifies(spot);
    return band && mode && distance && worked && call && search && wsjt;
}

bool SpotFilter::shouldDisplaySpotInTable(const DXSpotObject &spot) const
{
    return spotQualifiesForTable(spot) || spot.origin == DXSpotObject::OriginLookup
        || spot.origin == DXSpotObject::OriginLoggedContact;
}

bool SpotFilter::spotBandQualifies(const DXSpotObject &spot) const
{
    if (m_state.allBandsQualify)
        return true;
    // Once bands are being filtered, a spot without a band cannot match a switch and is hidden.
    if (spot.band.isEmpty())
        return false;
    const int flag = bandFlagOfNumber(bandToInteger(spot.band));
    return flag >= 0 && m_state.bands[flag];
}

bool SpotFilter::spotModeQualifies(const DXSpotObject &spot) const
{
    if (m_state.allModesQualify)
        return true;
    if (spot.mode.isEmpty())
        return false;
    switch (modeClassOf(spot)) {
    case phoneClass: return m_state.phone;
    case cwClass: return m_state.cw;
    // A spot that has mode text but no known class counts as data, so the data switch governs it
    // too.
    case dataClass:
    case unclassified: return m_state.data;
    default: return false;
    }
}

bool SpotFilter::spotDistanceQualifies(const DXSpotObject &spot) const
{
    if (m_state.allDistancesQualify)
        return true;
    // The limit itself is excluded: with 500 in force, a reporter at 499 passes and one at 500
    // does not.
    return m_state.localDistanceKm > spot.reportersDistanceFromMe;
}

bool SpotFilter::spotWorkedQualifies(const DXSpotObject &spot) const
{
    if (m_state.allWorkedQualify)
        return true;
    // Without an entity there is no worked status to judge, so the spot is hidden while this
    // filter is on.
    if (spot.dxcc_id == 0)
        return false;
    const quint32 status = m_state.ignoreBand ? spot.dxccStatus : spot.dxccBandStatus;
    // With the worked switch off only status 0 passes; with it on, 0 and 1 pass. Status 2 gets
    // through only by the allWorkedQualify return above.
    if (!m_state.worked)
        return status == 0;
    return status < 2;
}

bool SpotFilter::spotCallQualifies(const DXSpotObject &spot) const
{
    if (m_state.allCallsQualify)
        return true;
    if (m_state.rejectCalls && rejectedByList(spot))
        return false;
    // The list and the worked-today check are separate switches, and either can reject the spot by
    // itself.
    if (!m_state.rejectCallsOnBandToday)
        return true;
    return !spotWorkedTodayOnBand(spot, m_state.workedTodayFilterMode, m_state.workedTodayFilterPota);
}

// The first non-empty of call, base call, spotter and entity names the
// spot; a listed frequency rejects the 5 kHz above it.
bool SpotFilter::rejectedByList(const DXSpotObject &spot) const
{
    const QString *key = nullptr;
    // Held in a named variable because the loop below takes its address and key may point to it
    // afterwards.
    const QString entity = spot.dxcc_country.toUpper();
    for (const QString *candidate : {&spot.combinedCallsign, &spot.baseCall, &spot.dxde, &entity}) {
        if (!candidate->isEmpty()) {
            key = candidate;
            break;
        }
    }
    if (key && m_state.rejectedCalls.contains(*key))
        return true;
    // A listed 14.200 rejects a spot on 14.203 but not one on 14.210.
    for (const double megahertz : m_state.rejectedFreqs) {
        if (megahertz <= spot.megahertz && spot.megahertz <= megahertz + rejectedWindowMHz)
            return true;
    }
    return false;
}

bool SpotFilter::spotWorkedTodayOnBand(const DXSpotObject &spot, bool compareMode, bool comparePota) const
{
    // A contact must pass every comparison that is switched on; a failed one moves on to the next
    // contact, so one full match is enough to return true.
    for (const QSORecord &qso : m_today) {
        if (!qso || spot.combinedCallsign.compare(qso->call(), Qt::CaseInsensitive) != 0)
            continue;
        // Classes are compared, not mode names, so two different modes of the same class count as
        // the same.
        if (compareMode && modeClassOf(spot) != mappedModeType(qso->mode()))
            continue;
        if (comparePota) {
            // Two empty references agree, while a reference on one side only is a mismatch.
            const bool bothEmpty = spot.pota.isEmpty() && qso->pota().isEmpty();
            if (!bothEmpty && spot.pota.compare(qso->pota(), Qt::CaseInsensitive) != 0)
                continue;
        }
        if (qso->band_rx().compare(spot.band, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool SpotFilter::spotSearchCallQualifies(const DXSpotObject &spot) const
{
    const QString &text = m_state.callSearchString;
    if (text.isEmpty())
        return true;
    const auto within = [&text](const QString &field) {
        return !field.isEmpty() && field.contains(text, Qt::CaseInsensitive);
    };
    // An empty field never matches, even when the search asks for unconfirmed spots. A category
    // outside 1 to 12 does not filter at all.
    switch (m_state.searchCallCategory) {
    case 1: return within(spot.combinedCallsign);
    case 2: return within(spot.first_name);
    case 3: return within(spot.dxde);
    case 4: return within(spot.source);
    case 5:
        if (spot.dxcc_country.isEmpty())
            return false;
        return asksForUnconfirmed(text) ? spot.dxccConfirmedMap == 0 : within(spot.dxcc_country);
    case 6:
        if (spot.state.isEmpty())
            return false;
        // The state's status counts only for entities that have US states; a state text from
        // elsewhere does not appear as unconfirmed.
        return asksForUnconfirmed(text) ? hasUsStates(spot.dxcc_id) && spot.stateStatus == 0 : within(spot.state);
    case 7:
        if (spot.grid.isEmpty())
            return false;
        // A grid is matched from its start, unlike the other fields: "JN" finds "JN58", but "58"
        // does not.
        return asksForUnconfirmed(text) ? spot.gridStatus == 0 : spot.grid.startsWith(text, Qt::CaseInsensitive);
    case 8: return within(spot.iota);
    case 9: return within(spot.sota);
    case 10: return within(spot.pota);
    case 11: return within(spot.comments);
    case 12: return within(spot.alarms);
    default: return true;
    }
}

bool SpotFilter::spotWsjtQualifies(const DXSpotObject &spot) const
{
    // Only spots of WSJT-X origin are tested, and only while onlyCq is set. The prefixes below are
    // matched with case.
    if (spot.origin != DXSpotObject::OriginWSJTX || !m_state.onlyCq)
        return true;
    static const QStringList callsForContact = {QStringLiteral("CQ"), QStringLiteral("DXS"), QStringLiteral("QRZ"),
                                                QStringLiteral("DE")};
    for (const QString &start : callsForContact) {
        if (spot.comments.startsWith(start))
            return true;
    }
    return false;
}
