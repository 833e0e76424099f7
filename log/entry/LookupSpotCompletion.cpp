/*
 * Fills the gaps in a looked-up spot and in the contact record it carries, keeping the two in
 * step. complete runs the steps in a fixed order: QSL routes, the log's knowledge, country and
 * zones, and a quick position, then the settled position, IOTA, and frequency, band and mode. The
 * locator code says where a position came from and decides whether a later step may replace it.
 * The record's position is the one settlePosition trusts, so earlier steps must copy theirs into
 * it. Spots of a reporter lookup stop after the quick position.
 */
#include "log/entry/LookupSpotCompletion.h"

#include "core/BandPlanLookup.h"
#include "core/Bands.h"
#include "core/GridSquare.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupCompletionHost.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "records/DXSpotObject.h"

#include <cmath>

namespace {

// Values of the spot's locator field. This code writes only 9 and 10; it compares against the
// others, which must match what the spot already carries.
enum CompletionPositionSource : qint16 {
    sourceLogGrid = 9,
    sourceLogPosition = 10,
    sourceWebPosition = 11,
    sourceWebGrid = 12,
    sourceSummit = 14,
    sourcePark = 15,
    sourceWsjtGrid = 16,
};

void addQslRoute(DXSpotObject &spot, QSOObject &record, const QString &route)
{
    spot.qsl_via = StringToolkit::addWithOptionalCommaIfNotRedundant(spot.qsl_via, route);
    record.setQsl_via(StringToolkit::addWithOptionalCommaIfNotRedundant(record.qsl_via(), route));
}

// The centre of a grid that is no placeholder, when it converts to a
// position off both zero lines.
bool logGridCentre(const QString &grid, double *latitude, double *longitude)
{
    if (grid.isEmpty() || GridSquare::zeroGrid(grid))
        return false;
    double lat = 0.0;
    double lon = 0.0;
    // Grid2LatLon takes the longitude first, unlike this function. The outputs are written only on
    // success, so a refused grid leaves the caller's values alone.
    if (!Grid2LatLon(grid.toUpper(), &lon, &lat) || lat == 0.0 || lon == 0.0)
        return false;
    *latitude = lat;
    *longitude = lon;
    return true;
}

} // namespace

LookupSpotCompletion::LookupSpotCompletion(const LookupController &panel, LookupCompletionHost &host,
                                           const QSODataSource *log, const EntryPanelSettings &settings)
    : m_panel(panel)
    , m_host(host)
    , m_log(log)
    , m_settings(settings)
{
}

QString LookupSpotCompletion::frequencyToMode(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToMode(megahertz) : QStringLiteral("???");
}

bool LookupSpotCompletion::trustedPositionSource(int locator)
{
    // The two log sources are left out on purpose of this list's use: quickGeolocation still runs
    // after a log position, but skips the sources named here.
    return locator == sourceWebPosition || locator == sourceWebGrid || locator == sourceSummit || locator == sourcePark
           || locator == sourceWsjtGrid;
}

// The spot must already carry its record, as the steps dereference spot_qso without a check. The
// result is true only when all the steps ran.
bool LookupSpotCompletion::complete(DXSpotObject &spot) const
{
    addQslRoutes(spot);
    takeWhatTheLogKnows(spot);
    completeCountryAndZones(spot);
    quickGeolocation(spot);
    // A reporter's lookup only places the reporter.
    if (spot.origin == DXSpotObject::OriginReporterLookup)
        return false;
    settlePosition(spot);
    completeIota(spot);
    completeFrequencyBandAndMode(spot);
    return true;
}

void LookupSpotCompletion::addQslRoutes(DXSpotObject &spot) const
{
    QSOObject &record = *spot.spot_qso;
    // Cleared on each run because takeWhatTheLogKnows only ever sets it to true.
    spot.log_first_name_override = false;
    spot.lotw = m_host.doesLotw(spot.combinedCallsign);
    if (spot.lotw)
        addQslRoute(spot, record, QStringLiteral("LoTW"));
    // The flags are read as 1 for LoTW, 2 for eQSL and 3 for both, and add to what the host's own
    // lists say.
    if (spot.dxcluster_flags == 1 || spot.dxcluster_flags == 3)
        addQslRoute(spot, record, QStringLiteral("LoTW"));
    spot.eqsl_ag = m_host.isEqslAg(spot.combinedCallsign);
    // The AG route replaces the plain one: a spot with flag 3 that is on the AG list gets
    // "eQSL_AG" and not "eQSL" from here.
    if (spot.eqsl_ag)
        addQslRoute(spot, record, QStringLiteral("eQSL_AG"));
    else if (spot.dxcluster_flags == 2 || spot.dxcluster_flags == 3)
        addQslRoute(spot, record, QStringLiteral("eQSL"));
}

void LookupSpotCompletion::takeWhatTheLogKnows(DXSpotObject &spot) const
{
    const QSORecord contact = m_log ? m_log->qsoInLogByExactCall(&spot) : QSORecord();
    if (!contact)
        return;
    QSOObject &record = *spot.spot_qso;
    // The name the operator logged wins over the callbook's, unless Option
    // is held while the lookup completes.
    if (!contact->first_name().isEmpty() && !m_host.optionKeyDown()) {
        spot.log_first_name_override = true;
        record.setFirst_name(contact->first_name());
        spot.first_name = contact->first_name();
    }
    // The update stands first in the condition so that it runs even when the spot's position is
    // trusted; only the position below is then left as it was.
    if (!m_panel.updateQsoObject(&record, contact.get()) || trustedPositionSource(spot.locator))
        return;
    double latitude = 0.0;
    double longitude = 0.0;
    if (logGridCentre(contact->grid(), &latitude, &longitude)) {
        spot.latitude = latitude;
        spot.longitude = longitude;
        spot.locator = sourceLogGrid;
    }
    // A position logged with the contact beats its grid.
    if (contact->latitude() != 0.0 || contact->longitude() != 0.0) {
        spot.locator = sourceLogPosition;
        spot.latitude = contact->latitude();
        spot.longitude = contact->longitude();
    }
}

void LookupSpotCompletion::completeCountryAndZones(DXSpotObject &spot) const
{
    QSOObject &record = *spot.spot_qso;
    // Country and zones are filled only where the record has none, so values from the callbook or
    // the log stay.
    if (record.postal_country().isEmpty()) {
        if (const DxccPtr entity = m_host.getDXCCidFromPrefix(spot.baseCall, QString(), true))
            record.setPostal_country(entity->dxccEntity);
    }
    if (record.cq_zone().isEmpty() && !spot.cq_zone.isEmpty())
        record.setCq_zone(spot.cq_zone);
    if (record.itu().isEmpty() && !spot.itu_zone.isEmpty())
        record.setItu(spot.itu_zone);
    // A park's grid and position are taken together, and only when the record has no grid, so the
    // record does not pair one source's grid with another's position.
    if (spot.locator == sourcePark && record.grid().isEmpty() && !spot.grid.isEmpty()) {
        record.setGrid(spot.grid);
        record.setLatitude(spot.latitude);
        record.setLongitude(spot.longitude);
    }
}

void LookupSpotCompletion::quickGeolocation(DXSpotObject &spot) const
{
    if (trustedPositionSource(spot.locator))
        return;
    QSOObject &record = *spot.spot_qso;
    // Works on the spot but is fed from the record's address. The result is copied back to the
    // record because settlePosition reads the position from there.
    m_panel.fastGeoLocateSpot(spot, record.zip(), record.city(), record.state(), record.dxcc_country());
    record.setLatitude(spot.latitude);
    record.setLongitude(spot.longitude);
    record.setGrid(spot.grid);
}

void LookupSpotCompletion::settlePosition(DXSpotObject &spot) const
{
    QSOObject &record = *spot.spot_qso;
    // Both coordinates must be within 0.001 degrees of zero to count as missing: 0.0005/0.0005 is
    // replaced from the grid, 0.0005/10 is kept.
    if (std::fabs(record.latitude()) < 0.001 && std::fabs(record.longitude()) < 0.001 && !record.grid().isEmpty()) {
        double latitude = 0.0;
        double longitude = 0.0;
        if (Grid2LatLon(record.grid().toUpper(), &longitude, &latitude)) {
            record.setLatitude(latitude);
            record.setLongitude(longitude);
        }
    }
    spot.latitude = record.latitude();
    spot.longitude = record.longitude();
    // Derived from the settled position, so the spot's grid and coordinates agree; the record's
    // own grid is not changed.
    spot.grid = LatLon2Grid(spot.latitude, spot.longitude);

    const bool placed = std::fabs(spot.latitude) <= 90.0 && std::fabs(spot.longitude) <= 180.0
                        && !(spot.latitude == 0.0 && spot.longitude == 0.0);
    // The time offset is looked up by base call, so it is skipped for a portable spot, and also
    // for one with no position source or no usable coordinates.
    if (spot.locator == 0 || spot.portable || !placed)
        return;
    const CallGeolocPtr station = m_host.getGeoloc(spot.baseCall);
    if (station && station->minutesFromGMT != DXSpotObject::unknownTimeOffset)
        spot.minutesFromGMT = station->minutesFromGMT;
}

void LookupSpotCompletion::completeIota(DXSpotObject &spot) const
{
    QSOObject &record = *spot.spot_qso;
    using Switch = EntryPanelSettings::Switch;
    // An IOTA in the record wins over the spot's. The search by position comes last in its
    // condition, so it runs only when the spot has none, is not portable and the switch is on.
    if (!record.iota().isEmpty()) {
        spot.iota = record.iota();
    } else if (spot.iota.isEmpty() && !spot.portable && m_settings.isOn(Switch::suggestIotaButton)
               && m_host.geolocateSpotIota(&spot)) {
        record.setIota(spot.iota);
    }
    if (spot.iota.isEmpty() || !m_settings.isOn(Switch::includeSigNamesButton))
        return;
    if (const std::optional<QString> island = m_host.iotaName(spot.iota))
        spot.comments = StringToolkit::insertWithCommaIfNotRedundant(spot.comments, *island);
}

void LookupSpotCompletion::completeFrequencyBandAndMode(DXSpotObject &spot) const
{
    QSOObject &record = *spot.spot_qso;
    // A connected radio decides the record's frequency, mode and band even if the spot has a
    // frequency of its own. With neither, the record keeps its values.
    if (m_host.radioConnected()) {
        record.setRx_frequency(m_host.radioRxMhz());
        record.setMode(m_host.radioMode());
        record.setBand_rx(m_host.radioBand());
    } else if (spot.megahertz != 0.0) {
        record.setRx_frequency(spot.megahertz);
        record.setMode(LookupSpotCompletion::frequencyToMode(spot.megahertz));
        record.setBand_rx(frequencyToBand(spot.megahertz));
    }
    if (spot.band.isEmpty()) {
        spot.band = frequencyToBand(spot.megahertz);
        // Clamped before the cast, since a negative result such as -1 would become 4294967295 as a
        // quint32.
        spot.band_numeric = quint32(qMax(0, bandToInteger(spot.band)));
    }
    // The spot's own band and mode come from its frequency, not the radio's, and only where empty,
    // so they can differ from the record's.
    if (spot.mode.isEmpty()) {
        spot.mode = LookupSpotCompletion::frequencyToMode(spot.megahertz);
        spot.native_numeric_mode = quint32(qMax(0, m_host.modeStringToNum(spot.mode)));
        spot.mode_type = quint32(qMax(0, mappedModeType(spot.mode)));
    }
}
