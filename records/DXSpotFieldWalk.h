#pragma once

#include "records/DXSpotObject.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// The archived fields of a spot, walked in one fixed order by each way of
// writing and reading them, so all name the same keys.

// The walk's fields in order: their keys, and which ones a new spot starts
// empty (a field that starts with a value of its own, such as no time offset
// or no report yet, is always written).
struct SpotFieldTable
{
    std::vector<bool> startsEmpty;
    QHash<QString, int> indexOfKey;

    // The keys as the archive's text bytes, in the walk's order.
    std::vector<QByteArray> keys;

    void add(const char *key, bool empty)
    {
        indexOfKey.insert(QString::fromLatin1(key), int(startsEmpty.size()));
        keys.emplace_back(key);
        startsEmpty.push_back(empty);
    }
};

const SpotFieldTable &spotFieldTable();

// The keys of the walk and which fields a new spot starts empty.
const SpotFieldTable &spotFieldTable();

// Calls the archiver once per archived field of the spot, in the order of
// spotFieldTable.
template <typename Archiver>
void walkSpotFields(DXSpotObject &spot, Archiver &archiver)
{
    archiver.integer("origin", spot.origin);
    archiver.flag("lotw", spot.lotw);
    archiver.text("qsl_via", spot.qsl_via);
    archiver.integer("dxcc_id", spot.dxcc_id);
    archiver.text("combinedCallsign", spot.combinedCallsign);
    archiver.text("baseCall", spot.baseCall);
    archiver.text("dxcc_country", spot.dxcc_country);
    archiver.text("grid", spot.grid);
    archiver.text("state", spot.state);
    archiver.text("mode", spot.mode);
    archiver.integer("mode_type", spot.mode_type);
    archiver.integer("band_numeric", spot.band_numeric);
    archiver.text("continent", spot.continent);
    archiver.date("worked", spot.worked);
    archiver.text("first_name", spot.first_name);
    archiver.flag("log_first_name_override", spot.log_first_name_override);
    archiver.integer("callStatus", spot.callStatus);
    archiver.integer("dxccStatus", spot.dxccStatus);
    archiver.integer("dxccModeStatus", spot.dxccModeStatus);
    archiver.integer("dxccBandStatus", spot.dxccBandStatus);
    archiver.integer("gridStatus", spot.gridStatus);
    archiver.integer("stateStatus", spot.stateStatus);
    archiver.integer("continentStatus", spot.continentStatus);
    archiver.integer("sotaStatus", spot.sotaStatus);
    archiver.integer("potaStatus", spot.potaStatus);
    archiver.integer("wwffStatus", spot.wwffStatus);
    archiver.integer("bandWorkedMap", spot.bandWorkedMap);
    archiver.integer("bandConfirmedMap", spot.bandConfirmedMap);
    archiver.integer("dxccWorkedMap", spot.dxccWorkedMap);
    archiver.integer("dxccConfirmedMap", spot.dxccConfirmedMap);
    archiver.flag("processedSync", spot.processedSync);
    archiver.integer("locator", spot.locator);
    archiver.real("latitude", spot.latitude);
    archiver.real("longitude", spot.longitude);
    archiver.text("iota", spot.iota);
    archiver.text("prefixCall", spot.prefixCall);
    archiver.text("dxde", spot.dxde);
    archiver.text("band", spot.band);
    archiver.text("comments", spot.comments);
    archiver.text("cq_zone", spot.cq_zone);
    archiver.text("itu_zone", spot.itu_zone);
    archiver.text("city", spot.city);
    archiver.text("postal_state", spot.postal_state);
    archiver.text("source", spot.source);
    archiver.text("reportingCountry", spot.reportingCountry);
    archiver.flag("dxde_skimmer", spot.dxde_skimmer);
    archiver.text("skimmer_mode", spot.skimmer_mode);
    archiver.text("pota", spot.pota);
    archiver.text("skcc", spot.skcc);
    archiver.integer("numeric_suffix", spot.numeric_suffix);
    archiver.real("megahertz", spot.megahertz);
    archiver.real("reportingDistance", spot.reportingDistance);
    archiver.real("reportersDistanceFromMe", spot.reportersDistanceFromMe);
    archiver.real("reportingLatitude", spot.reportingLatitude);
    archiver.real("reportingLongitude", spot.reportingLongitude);
    archiver.integer("minutesFromGMT", spot.minutesFromGMT);
    archiver.integer("dxcluster_flags", spot.dxcluster_flags);
    archiver.integer("native_numeric_mode", spot.native_numeric_mode);
    archiver.flag("eqsl_ag", spot.eqsl_ag);
    archiver.flag("portable", spot.portable);
    archiver.flag("bandsLabelVisible", spot.bandsLabelVisible);
    archiver.flag("dxde_vlmr_customer", spot.dxde_vlmr_customer);
    archiver.flag("alarm_raised", spot.alarm_raised);
    archiver.flag("alarm_hidden", spot.alarm_hidden);
    archiver.flag("workedBandAndMode", spot.workedBandAndMode);
    archiver.date("timestamp", spot.timestamp);
    archiver.real("qsx_megahertz", spot.qsx_megahertz);
    archiver.real("spotBearing", spot.spotBearing);
    archiver.real("spotDistance", spot.spotDistance);
    archiver.real("reportingBearing", spot.reportingBearing);
    archiver.text("sota", spot.sota);
    archiver.text("wwff", spot.wwff);
    archiver.segments("greatCircleSegments", spot.greatCircleSegments);
    archiver.record("spot_qso", spot.spot_qso);
    archiver.integer("delta_hz", spot.delta_hz);
    archiver.integer("snr", spot.snr);
    archiver.date("received_stamp", spot.received_stamp);
    archiver.bytes("reply", spot.reply);
    archiver.text("reportingGrid", spot.reportingGrid);
    archiver.integer("reporting_dxcc_id", spot.reporting_dxcc_id);
    archiver.integer("reporter_locator", spot.reporter_locator);
    archiver.flag("vlmr_customer", spot.vlmr_customer);
    archiver.text("wca", spot.wca);
    archiver.text("dci", spot.dci);
    archiver.text("alarms", spot.alarms);
    archiver.point("bandPosition", spot.bandPosition);
}
