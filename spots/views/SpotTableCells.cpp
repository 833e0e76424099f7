/*
 * Turns one spot and a column name into what a table cell shows: value() gives the text, style or
 * picture, textColour() the colour and toolTip() the tip. All three compare the column's name as a
 * string; an unknown name gives an empty cell, the default colour and no tip. Awards, radio state
 * and colours come from the host, and the spot is only read. Answers worth asking for once are
 * kept in the caller's SpotTableRowData, which value() and textColour() share. The zone's colour
 * uses only a suggestion already stored there, so value() has to run first for that row.
 */
#include "spots/views/SpotTableCells.h"

#include "core/CallSign.h"
#include "core/LogFieldRules.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QLocale>
#include <array>
#include <cmath>

namespace {

// 7 days of 86,400 seconds.
constexpr qint64 weekSeconds = 604800;
// The amount passed to brighterColor() for colours that have no fixed lighter partner.
constexpr double selectedBrightening = 0.25;
const QString degreeSign = QStringLiteral("°");

// The alarms' and the spotters' fixed colour pairs take their lighter
// member on the selected row.
QColor pick(bool selected, const QColor &plain, const QColor &onSelected) { return selected ? onSelected : plain; }

QColor brightenedIf(bool selected, const QColor &colour)
{
    // Serves the status and link colours, whose lighter form is computed; pick() serves those that
    // come as a pair.
    return selected ? brighterColor(colour, selectedBrightening) : colour;
}

ColouredText plain(const QString &text) { return ColouredText{text, {}}; }

QString capitalisedWords(const QString &text)
{
    // Everything is lowered first, so "MARY ANN" becomes "Mary Ann". Only white space starts a new
    // word: "JEAN-PAUL" becomes "Jean-paul".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &character : result) {
        if (wordStart && character.isLetter())
            character = character.toUpper();
        wordStart = character.isSpace();
    }
    return result;
}

QString formatted(const QDateTime &time, const QTimeZone &zone, const QString &format)
{
    // The C locale keeps day names in English whatever the system's language is.
    return QLocale::c().toString(time.toTimeZone(zone), format);
}

} // namespace

SpotTableCells::SpotTableCells(SpotTableCellHost &host)
    : m_host(host)
{
}

// ---- Values ----

QString SpotTableCells::timestampText(const QDateTime &timestamp) const
{
    // A spot without a valid time gets an empty cell, not a formatted nonsense date.
    if (!timestamp.isValid())
        return {};
    // The absolute value treats a stamp slightly ahead of this clock like a recent one.
    const qint64 age = std::llabs(timestamp.secsTo(Clock::nowUtc()));
    // A weekday names a day clearly only within a week. An age of exactly 604,800 seconds still
    // shows the weekday; one second more shows the date.
    return formatted(timestamp, QTimeZone::utc(),
                     age <= weekSeconds ? QStringLiteral("ddd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

ColouredText SpotTableCells::callText(const DXSpotObject &spot) const
{
    QString call = spot.combinedCallsign;
    // The dot marks a call with a note. It is added to a copy, so the spot's call stays clean for
    // comparisons and look-ups.
    if (m_host.noteFileExists(spot.baseCall))
        call += QStringLiteral("∙");
    return plain(call);
}

SpotTableCell SpotTableCells::modeCell(const DXSpotObject &spot) const
{
    const QString &mode = spot.mode;
    // These modes are shown as they came, in italics and without asking the host for a mapping:
    // look-ups, WSJT-X decodes, and skimmer spots that carry a skimmer mode.
    const bool asSpotted = spot.origin == DXSpotObject::OriginLookup || spot.origin == DXSpotObject::OriginWSJTX ||
                           (spot.dxde_skimmer && !spot.skimmer_mode.isEmpty());
    if (asSpotted)
        return SpotTableCell{plain(mode), false, true, Qt::AlignLeft, {}};
    // Zero means no native mode, so the text is mapped instead. Other values are one above the
    // host's index: 3 asks for index 2.
    const QString logMode = spot.native_numeric_mode == 0
                                ? m_host.mappedModeForString(mode)
                                : m_host.mappedModeForNativeIndex(int(spot.native_numeric_mode) - 1);
    // Upright text when the mapping changed nothing or when either side is empty, as then there is
    // no mapping to point out.
    if (logMode.isEmpty() || mode.isEmpty() || logMode == mode)
        return SpotTableCell{plain(logMode), false, false, {}, {}};
    // Italics show that the mode was mapped.
    return SpotTableCell{plain(logMode), false, true, Qt::AlignLeft, {}};
}

SpotTableCell SpotTableCells::frequencyCell(const DXSpotObject &spot) const
{
    const bool tuned = m_host.radioTunedToFrequency(spot.megahertz);
    SpotTableCell cell;
    // A frequency that can't be formatted gives an empty text.
    cell.text = plain(m_megahertz.stringForMegahertz(spot.megahertz).value_or(QString()));
    // An ordinary frequency leaves the alignment unset. Only a bold or italic one sets it, to the
    // right.
    if (!tuned && spot.qsx_megahertz == 0.0)
        return cell;
    cell.alignment = Qt::AlignRight;
    // Italics and bold are independent: a split spot on the radio's frequency gets both.
    cell.italic = spot.qsx_megahertz != 0.0;
    cell.bold = tuned;
    return cell;
}

QString SpotTableCells::cqZone(const DXSpotObject &spot, SpotTableRowData &row) const
{
    // The spot's own zone wins over a suggestion.
    if (!spot.cq_zone.isEmpty())
        return spot.cq_zone;
    // The host is asked once per row data; an empty answer is kept as well and not asked for
    // again. While suggestions are off nothing is stored, so switching them on takes effect for
    // rows already seen.
    if (!row.suggestedCqZone && m_host.suggestCqZone())
        row.suggestedCqZone = m_host.suggestCqZoneForCall(spot.combinedCallsign);
    return row.suggestedCqZone.value_or(QString());
}

QString SpotTableCells::state(const DXSpotObject &spot, SpotTableRowData &row) const
{
    if (!spot.state.isEmpty())
        return spot.state;
    // Stored even when the host finds no state, so that this row data doesn't ask again.
    if (!row.geolocatedState) {
        // The host writes its answer into the spot it is given. A scratch object with only the
        // call, the position and its source takes that write, and the shown spot stays unaltered.
        DXSpotObject scratch;
        scratch.combinedCallsign = spot.combinedCallsign;
        scratch.latitude = spot.latitude;
        scratch.longitude = spot.longitude;
        scratch.locator = spot.locator;
        m_host.reverseGeolocateStateSynchronous(scratch);
        row.geolocatedState = scratch.state;
    }
    return *row.geolocatedState;
}

SpotTableCell SpotTableCells::value(const DXSpotObject &spot, const QString &column, bool selected,
                                    SpotTableRowData &row) const
{
    // An empty column name gives an empty cell before the host is asked for anything.
    if (column.isEmpty())
        return {};
    // The picture column has no text and needs no colours, so it is answered before they are
    // fetched.
    if (column == QLatin1String("flag"))
        return SpotTableCell{{}, false, false, {}, m_host.thumbnailImageForSpot(spot)};
    const SpotTableColours colours = m_host.colours();
    // For cells whose text holds several colours. They are settled here, since textColour() gives
    // a single colour for the whole cell.
    const auto coloured = [&](const QColor &colour) { return brightenedIf(selected, colour).rgba(); };
    const auto text = [](const QString &value) { return SpotTableCell{plain(value), false, false, {}, {}}; };

    if (column == QLatin1String("timestamp"))
        return text(timestampText(spot.timestamp));
    if (column == QLatin1String("call"))
        return spot.vlmr_customer ? SpotTableCell{callText(spot), true, true, Qt::AlignLeft, {}}
                                  : SpotTableCell{callText(spot), false, false, {}, {}};
    if (column == QLatin1String("name")) {
        const QString name = capitalisedWords(spot.first_name);
        return spot.log_first_name_override ? SpotTableCell{plain(name), false, true, Qt::AlignLeft, {}} : text(name);
    }
    // A flagged spotter is shown by base call in bold italics; others show dxde as it arrived.
    if (column == QLatin1String("dxde"))
        return spot.dxde_vlmr_customer
                   ? SpotTableCell{plain(CallSign::getBaseCall(spot.dxde)), true, true, Qt::AlignLeft, {}}
                   : text(spot.dxde);
    if (column == QLatin1String("reportingCountry"))
        return text(spot.reportingCountry);
    if (column == QLatin1String("grid"))
        return text(spot.grid);
    if (column == QLatin1String("state"))
        return text(state(spot, row));
    // Italics mark a call for which the host knows a DXCC exception.
    if (column == QLatin1String("dxcc_name"))
        return SpotTableCell{plain(spot.dxcc_country), false, m_host.hasDXCCException(spot.combinedCallsign), {}, {}};
    if (column == QLatin1String("mode"))
        return modeCell(spot);
    if (column == QLatin1String("frequency"))
        return frequencyCell(spot);
    if (column == QLatin1String("band")) {
        const bool tuned = m_host.radioTunedToBand(spot.band);
        return tuned ? SpotTableCell{plain(spot.band), true, false, Qt::AlignRight, {}} : text(spot.band);
    }
    // The two band lists differ only in their maps: this one is about the station, the next about
    // its entity.
    if (column == QLatin1String("worked"))
        return SpotTableCell{bandMapToColouredText(spot.bandWorkedMap, spot.bandConfirmedMap, coloured(colours.worked),
                                                   coloured(colours.confirmed)),
                             false, false, {}, {}};
    if (column == QLatin1String("worked_dxcc"))
        return SpotTableCell{bandMapToColouredText(spot.dxccWorkedMap, spot.dxccConfirmedMap, coloured(colours.worked),
                                                   coloured(colours.confirmed)),
                             false, false, {}, {}};
    if (column == QLatin1String("qsl_via"))
        return SpotTableCell{spot.qsl_via_attributed_string(coloured(colours.worked), coloured(colours.links)), false,
                             false, {}, {}};
    // Only WSJT-X comments are coloured in parts, using the fixed colour pairs rather than
    // computed brightening.
    if (column == QLatin1String("comments")) {
        if (spot.origin != DXSpotObject::OriginWSJTX)
            return text(spot.comments);
        return SpotTableCell{spot.wsjtComments(pick(selected, colours.green, colours.greenSelected).rgba(),
                                               pick(selected, colours.yellow, colours.yellowSelected).rgba(),
                                               pick(selected, colours.red, colours.redSelected).rgba()),
                             false, false, {}, {}};
    }
    if (column == QLatin1String("alarms"))
        return text(spot.alarms);
    if (column == QLatin1String("skcc"))
        return text(spot.skcc);
    // Rounded to whole degrees: 44.6 shows as 45°.
    if (column == QLatin1String("bearing"))
        return text(QString::asprintf("%0.0f", spot.spotBearing) + degreeSign);
    // Zero means that the distance is not known and shows as blank, not as "0". The spotter's
    // distance follows the same rule.
    if (column == QLatin1String("distance"))
        return text(spot.spotDistance == 0.0 ? QString() : m_host.distanceString(spot.spotDistance));
    if (column == QLatin1String("dxde_distance"))
        return text(spot.reportersDistanceFromMe == 0.0 ? QString()
                                                        : m_host.distanceString(spot.reportersDistanceFromMe));
    if (column == QLatin1String("sota"))
        return text(spot.sota);
    if (column == QLatin1String("iota"))
        return text(spot.iota);
    if (column == QLatin1String("pota"))
        return text(spot.pota);
    if (column == QLatin1String("wwff"))
        return text(spot.wwff);
    if (column == QLatin1String("continent"))
        return text(spot.continent);
    if (column == QLatin1String("source"))
        return text(spot.source);
    // Asking for this cell is what stores the suggested zone that zoneColour() later reads.
    if (column == QLatin1String("cq_zone"))
        return text(cqZone(spot, row));
    return {};
}

ColouredText SpotTableCells::bandMapToColouredText(quint32 workedMap, quint32 confirmedMap, QRgb workedColour,
                                                   QRgb confirmedColour)
{
    // The position in this list is the bit number in both maps, so the order must not change. Bits
    // from 14 up have no label and are ignored.
    static constexpr std::array<const char *, 14> labels = {"160M", "80M", "60M", "40M", "30M", "20M", "17M",
                                                            "15M",  "12M", "10M", "6M",  "4M",  "2M",  "70cm"};
    ColouredText result;
    if (workedMap == 0)
        return result;
    const QString separator = QStringLiteral(", ");
    // Worked map 40 has bits 3 and 5 set and gives "40M, 20M". With confirmed map 32, 40M takes
    // the worked colour and 20M the confirmed one. A band confirmed but not marked as worked is
    // not listed.
    for (int bit = 0; bit < int(labels.size()); ++bit) {
        const quint32 mask = 1u << bit;
        if (!(workedMap & mask))
            continue;
        if (!result.text.isEmpty()) {
            // Each span is recorded before its text is appended, because the size at that moment
            // is the span's start. In "40M, 20M" the separator starts at 3 with length 2 and the
            // second label at 5 with length 3.
            result.colour(result.text.size(), separator.size(), QColor(Qt::gray).rgba());
            result.text += separator;
        }
        const QString label = QString::fromLatin1(labels[bit]);
        result.colour(result.text.size(), label.size(), (confirmedMap & mask) ? confirmedColour : workedColour);
        result.text += label;
    }
    return result;
}

// ---- Colours ----

QColor SpotTableCells::statusColour(quint32 status, bool selected) const
{
    const SpotTableColours colours = m_host.colours();
    // 0 is not worked, 2 is confirmed, and every other value takes the worked colour.
    if (status == 0)
        return brightenedIf(selected, colours.unConfirmed);
    return brightenedIf(selected, status == 2 ? colours.confirmed : colours.worked);
}

QColor SpotTableCells::noEntityColour(bool selected) const
{
    // Dark grey would be hard to read on a selected row, so the default text colour stands in
    // there.
    return selected ? m_host.colours().defaultText : QColor(Qt::darkGray);
}

QColor SpotTableCells::spotterColour(const DXSpotObject &spot, const QString &column, bool selected,
                                     double localDistanceKm) const
{
    const SpotTableColours colours = m_host.colours();
    // The origin decides first. For look-ups, logged contacts, external spots and WSJT-X decodes,
    // neither distance nor skimmer matters.
    switch (spot.origin) {
    case DXSpotObject::OriginLookup:
    case DXSpotObject::OriginDXdeLookup:
    case DXSpotObject::OriginLoggedContact:
        return brightenedIf(selected, colours.links);
    case DXSpotObject::OriginExternal:
    case DXSpotObject::OriginWSJTX:
        return pick(selected, colours.brown, colours.brownSelected);
    default:
        break;
    }
    // The comparison is strict: with a limit of 500 km a spotter at 499 is local and one at 500 is
    // not.
    const bool localSpotter = localDistanceKm > spot.reportersDistanceFromMe;
    // A skimmer is greyed in the dxde column even when local. Its distance and source columns
    // still go by the distance.
    if (column == QLatin1String("dxde") && spot.dxde_skimmer)
        return noEntityColour(selected);
    return localSpotter ? colours.defaultText : noEntityColour(selected);
}

QColor SpotTableCells::zoneColour(const DXSpotObject &spot, bool selected, SpotTableRowData &row) const
{
    // Reads a stored suggestion but never asks for one. If value() hasn't filled the row data yet,
    // an unsuggested zone is treated as empty and gets the colour of status 0.
    const QString zone = spot.cq_zone.isEmpty() ? row.suggestedCqZone.value_or(QString()) : spot.cq_zone;
    // "41" or "05a" names no zone: the award table is not asked.
    if (!LogFieldRules::validCqZone(zone))
        return statusColour(0, selected);
    // The check above makes sure that toInt() gets a proper zone number.
    const std::optional<SpotTableCqZone> record = m_host.findCQZone(zone.toInt());
    if (!record)
        return statusColour(0, selected);
    // One received confirmation is enough for status 2. Without one, sent decides: 3 sent gives
    // status 1, none gives 0.
    if (record->received >= 1)
        return statusColour(2, selected);
    return statusColour(record->sent > 0 ? 1 : 0, selected);
}

QColor SpotTableCells::stateColour(const DXSpotObject &spot, bool selected, SpotTableRowData &row) const
{
    static constexpr std::array<qint32, 4> stateEntities = {6, 110, 291, 1};
    // Goes through state(), so the colour matches the text shown, and either call may be the one
    // that triggers the geolocation.
    const QString shownState = state(spot, row);
    const bool stateEntity = std::find(stateEntities.cbegin(), stateEntities.cend(), spot.dxcc_id) != stateEntities.cend();
    // Only the entities listed above are coloured by state. All others, and a spot without a
    // state, get light grey, on a selected row too.
    if (!stateEntity || shownState.isEmpty())
        return QColor(Qt::lightGray);
    // The award status is asked for once per row data. Only the status is kept, not the colour, so
    // a change of selection still recolours the cell.
    if (!row.stateStatus) {
        if (spot.state.isEmpty()) {
            // The state came from the geolocation and is not in the spot. A copy carries it to the
            // host, in both state fields, so that the shared spot stays as it was.
            DXSpotObject placed = spot;
            placed.state = placed.postal_state = shownState;
            row.stateStatus = quint32(m_host.fastWorkedStatusForState(placed));
        } else {
            row.stateStatus = quint32(m_host.fastWorkedStatusForState(spot));
        }
    }
    return statusColour(*row.stateStatus, selected);
}

std::optional<QColor> SpotTableCells::textColour(const DXSpotObject &spot, const QString &column, bool selected,
                                                 double localDistanceKm, SpotTableRowData &row) const
{
    // No value means that the cell has no colour of its own; below, empty reference columns answer
    // the same way.
    if (column.isEmpty() || column == QLatin1String("flag"))
        return std::nullopt;
    const SpotTableColours colours = m_host.colours();
    if (column == QLatin1String("call") || column == QLatin1String("name")) {
        const QString own = m_host.stationCall();
        // The own station's call is not a status and stays in the default colour. Both calls must
        // be set, so that two empty ones don't count as a match.
        if (!spot.combinedCallsign.isEmpty() && !own.isEmpty() && spot.combinedCallsign == own)
            return colours.defaultText;
        return statusColour(spot.callStatus, selected);
    }
    // Entity 0 means that no DXCC entity is known. Its status fields would then read as "not
    // worked", so the mode, band and entity columns turn grey instead.
    if (column == QLatin1String("mode"))
        return spot.dxcc_id == 0 ? noEntityColour(selected) : statusColour(spot.dxccModeStatus, selected);
    if (column == QLatin1String("band"))
        return spot.dxcc_id == 0 ? noEntityColour(selected) : statusColour(spot.dxccBandStatus, selected);
    if (column == QLatin1String("dxcc_name"))
        return spot.dxcc_id == 0 ? noEntityColour(selected) : statusColour(spot.dxccStatus, selected);
    if (column == QLatin1String("dxde") || column == QLatin1String("dxde_distance") ||
        column == QLatin1String("source"))
        return spotterColour(spot, column, selected, localDistanceKm);
    if (column == QLatin1String("alarms")) {
        // Alarm text without a raised alarm stays neutral. A raised one is red, or grey once it
        // has been hidden.
        if (!spot.alarm_raised)
            return colours.defaultText;
        return spot.alarm_hidden ? pick(selected, colours.grey, colours.greySelected)
                                 : pick(selected, colours.red, colours.redSelected);
    }
    if (column == QLatin1String("grid"))
        return statusColour(spot.gridStatus, selected);
    // The reference is put in upper case for the award look-up only; the cell shows it as spotted.
    if (column == QLatin1String("iota"))
        return spot.iota.isEmpty() ? std::nullopt
                                   : std::optional(statusColour(quint32(m_host.fastIotaStatus(spot.iota.toUpper())),
                                                                selected));
    if (column == QLatin1String("sota"))
        return spot.sota.isEmpty() ? std::nullopt : std::optional(statusColour(spot.sotaStatus, selected));
    if (column == QLatin1String("pota"))
        return spot.pota.isEmpty() ? std::nullopt : std::optional(statusColour(spot.potaStatus, selected));
    if (column == QLatin1String("wwff"))
        return spot.wwff.isEmpty() ? std::nullopt : std::optional(statusColour(spot.wwffStatus, selected));
    // The number belongs to the station, so it takes the call's status.
    if (column == QLatin1String("skcc"))
        return spot.skcc.isEmpty() ? std::nullopt : std::optional(statusColour(spot.callStatus, selected));
    if (column == QLatin1String("cq_zone"))
        return zoneColour(spot, selected, row);
    if (column == QLatin1String("state"))
        return stateColour(spot, selected, row);
    if (column == QLatin1String("continent"))
        return statusColour(spot.continentStatus, selected);
    // The band lists and comments end here too; their coloured spans are set in value().
    return colours.defaultText;
}

// ---- Tool tips ----

QString SpotTableCells::positionSourceName(int locator)
{
    // Indexed by the spot's locator value: 8 gives "Grid". Zero, negative and too large values
    // give "None", so the order must follow the locator's numbering.
    static constexpr std::array<const char *, 18> names = {
        "None", "Base",   "Country", "Call.ex", "Call.bm", "Call.be", "City", "Zip",  "Grid",
        "Log G", "Log LL", "iNet LL", "iNet G", "APRS",    "SOTA",    "POTA", "WSJT", "Cluster"};
    return QString::fromLatin1(locator >= 1 && locator < int(names.size()) ? names[locator] : names[0]);
}

// The VUCC table is only tried: a tool tip never waits on it.
QString SpotTableCells::gridToolTip(const DXSpotObject &spot) const
{
    // A square needs four characters; a shorter grid gets no tip.
    if (spot.grid.size() < 4)
        return {};
    const QString source = positionSourceName(spot.locator);
    // Squares are kept by their first four characters: "FN31pr" is looked up as "FN31".
    const QString square = spot.grid.left(4);
    // The word brings its own spaces, so the texts join it without any: "any%3band" becomes "any
    // VUCC band" or "any band".
    const QString bandWord = m_host.vuccOnly() ? QStringLiteral(" VUCC ") : QStringLiteral(" ");
    const QString notWorked = QStringLiteral("%1 (%2) not worked on any%3band").arg(square, source, bandWord);
    std::optional<SpotTableVuccSquare> record;
    // False means that the table was busy, which differs from an empty record. Both show as not
    // worked, but only the busy case is logged.
    if (!m_host.tryVuccSquare(square, record)) {
        debugLog(QStringLiteral("toolTipForCell:vucc_lock timeout"));
        return notWorked;
    }
    if (!record || record->worked == 0)
        return notWorked;
    const QString worked = QStringLiteral("%1 (%2) worked on%3%4").arg(square, source, bandWord, record->bandsWorked);
    // The second line appears only when at least one confirmation was received.
    if (record->received == 0)
        return worked;
    return worked + QStringLiteral("\nconfirmed on%1%2").arg(bandWord, record->bandsConfirmed);
}

QString SpotTableCells::timeToolTip(const DXSpotObject &spot) const
{
    const QString fallback = QStringLiteral("Spotted Time UTC");
    // Without a valid time the tip just explains the column.
    if (!spot.timestamp.isValid())
        return fallback;
    // The cell shows UTC; the tip gives the same moment in the local zone.
    const QString local = formatted(spot.timestamp, m_localZone, QStringLiteral("ddd HH:mm:ss"));
    if (local.isEmpty())
        return fallback;
    // The verb follows the origin; origins not named below keep "Spotted".
    QString verb = QStringLiteral("Spotted");
    if (spot.origin == DXSpotObject::OriginLoggedContact)
        verb = QStringLiteral("Logged");
    else if (spot.origin == DXSpotObject::OriginLookup)
        verb = QStringLiteral("Looked up");
    else if (spot.origin == DXSpotObject::OriginOwnStation)
        verb = QStringLiteral("Started");
    return QStringLiteral("%1 %2 My Time, %3.").arg(verb, local, m_host.diurnalEventStringForSpot(spot));
}

QString SpotTableCells::toolTip(const DXSpotObject &spot, const QString &column) const
{
    if (column == QLatin1String("dxde")) {
        const QString suffix = spot.dxde_vlmr_customer ? QStringLiteral(", italics for VLMR user") : QString();
        // The origin only adds where the report came through; the suffix about italics goes on all
        // three forms.
        if (spot.origin == DXSpotObject::OriginExternal)
            return QStringLiteral("Reported by %1 from spotrelay%2").arg(spot.dxde, suffix);
        if (spot.origin == DXSpotObject::OriginWSJTX)
            return QStringLiteral("Reported by %1 from wsjt-x%2").arg(spot.dxde, suffix);
        return QStringLiteral("Reported by %1%2").arg(spot.dxde, suffix);
    }
    if (column == QLatin1String("source"))
        return QStringLiteral("Source of Spot (DXCluster name, WSJT, etc.)");
    if (column == QLatin1String("name"))
        return QStringLiteral("Color code for Call Sign, Italics indicates logged first name override");
    if (column == QLatin1String("worked"))
        return QStringLiteral("Bands station worked on, Color code for Call Sign per band");
    if (column == QLatin1String("worked_dxcc"))
        return QStringLiteral("Bands DXCC worked on, Color code for DXCC per band");
    if (column == QLatin1String("alarms"))
        return QStringLiteral("Alarms triggered by this spot");
    if (column == QLatin1String("grid"))
        return gridToolTip(spot);
    if (column == QLatin1String("state"))
        return QStringLiteral("Spotted station's state");
    if (column == QLatin1String("timestamp"))
        return timeToolTip(spot);
    if (column == QLatin1String("dxde_distance"))
        return QStringLiteral("Distance from dxde spotter to you");
    if (column == QLatin1String("qsl_via"))
        return QStringLiteral("Blue indicates LoTW or eQSL AG list, Green dxcluster flag");
    if (column == QLatin1String("frequency")) {
        // A split spot shows its listening frequency here, in place of the explanation of bold and
        // italics.
        if (spot.qsx_megahertz != 0.0)
            return QString::asprintf("QSX: %0.5f MHz", spot.qsx_megahertz);
        return QStringLiteral("Bold when radio connected and tuned to this frequency\nItalics when spot QSX/Split");
    }
    if (column == QLatin1String("band"))
        return QStringLiteral("Color code for DXCC entity on band\nBold when radio connected and tuned to this band");
    if (column == QLatin1String("mode"))
        return QStringLiteral("Color code for DXCC entity in mode\nItalics for mapped, skimmer or WSJT mode");
    if (column == QLatin1String("call")) {
        // The flag's text wins: a flagged call that also has a note gets this tip, and only the
        // dot in the cell points to the note.
        if (spot.vlmr_customer)
            return QStringLiteral("Color code for Call Sign, italics for VLMR user");
        if (m_host.noteFileExists(spot.baseCall))
            return QStringLiteral("Note file available for %1").arg(spot.baseCall);
        return QStringLiteral("Color code for Call Sign");
    }
    if (column == QLatin1String("dxcc_name"))
        return m_host.hasDXCCException(spot.combinedCallsign)
                   ? QStringLiteral("Color code for DXCC entity, DXCC Exception")
                   : QStringLiteral("Color code for DXCC entity");
    if (column == QLatin1String("skcc"))
        return QStringLiteral("Straight Key Century Club (SKCC) Number");
    if (column == QLatin1String("bearing")) {
        // The opposite direction, kept within 0 to 360: a bearing of 270 gives 450 and then 90.
        // fmod() keeps the sign of its first operand, so -200 gives -20, which the next step lifts
        // to 340.
        double longPath = std::fmod(spot.spotBearing + 180.0, 360.0);
        if (longPath < 0)
            longPath += 360.0;
        return QString::asprintf("Bearing (Longpath: %0.0f", longPath) + degreeSign + QStringLiteral(")");
    }
    if (column == QLatin1String("distance"))
        return QStringLiteral("Distance of station from you");
    // An empty reference explains the column; otherwise the host supplies the name. The SOTA and
    // POTA tips work the same way.
    if (column == QLatin1String("iota"))
        return spot.iota.isEmpty() ? QStringLiteral("IOTA Reference") : m_host.iotaName(spot.iota);
    if (column == QLatin1String("sota"))
        return spot.sota.isEmpty() ? QStringLiteral("SOTA Reference") : m_host.summitName(spot.sota);
    if (column == QLatin1String("pota"))
        return spot.pota.isEmpty() ? QStringLiteral("POTA Reference") : m_host.parkName(spot.pota);
    if (column == QLatin1String("wwff"))
        return QStringLiteral("WWFF Reference");
    if (column == QLatin1String("continent"))
        return QStringLiteral("Continent color coded for worked/confirmed");
    return {};
}
