/*
 * Copies one parsed station record into a spot and the contact record the spot holds. The steps
 * all write to the same spot_qso, which has to exist before the first of them runs, and several
 * depend on what an earlier one wrote. Elements missing from the reply are mostly skipped, so
 * values already present survive, but the web address is set each time. The shared finishing step
 * runs last, on the filled spot.
 */
#include "lookup/HamQTHRecordMapping.h"

#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "lookup/CallbookRecordFields.h"
#include "lookup/HamQTHRecord.h"
#include "lookup/LookupResults.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// The service's own pages, whatever host the requests go to.
const QString hamQTHSite = QStringLiteral("https://www.hamqth.com");
// Stored in the spot's locator to mark a position that came from the record's grid square.
constexpr qint16 hamQTHWebGrid = 12;

QString hamQTHAppended(const QString &list, const QString &text)
{
    return StringToolkit::addWithOptionalCommaIfNotRedundant(list, text);
}

} // namespace

void HamQTHRecordMapping::apply(const HamQTHRecord &record, DXSpotObject &spot, const QString &call,
                                bool includeComments, LookupResults &results)
{
    // The apply steps below dereference spot_qso without a test, so it is created here when the
    // spot has none.
    if (!spot.spot_qso)
        spot.spot_qso = std::make_shared<QSOObject>();
    applyName(record, spot);
    applyAddress(record, spot, includeComments);
    applyZonesAndYears(record, spot, includeComments);
    applyQslRoutes(record, spot);
    QSOObject &qso = *spot.spot_qso;
    if (!record.email.isEmpty())
        qso.setEmail(record.email);
    // A record without a web address gets the station's page on the service's own site, built from
    // the asked call and not from the record's callsign.
    qso.setUrl(record.web.isEmpty() ? QStringLiteral("%1/%2").arg(hamQTHSite, call) : record.web);
    if (!record.picture.isEmpty())
        qso.setImageURLString(record.picture);
    applyPosition(record, spot, results);
    if (!record.lookups.isEmpty() && includeComments)
        spot.addSpotQSOComment(QStringLiteral("Lookups:%1").arg(record.lookups));
    CallbookRecordFields::finishRecord(spot, results);
}

void HamQTHRecordMapping::applyName(const HamQTHRecord &record, DXSpotObject &spot)
{
    QSOObject &qso = *spot.spot_qso;
    if (!record.nick.isEmpty())
        qso.setFirst_name(record.nick);
    if (record.adr_name.isEmpty())
        return;
    // With nick "Tom" and full name "Tom Smith", removing the nick leaves " Smith", trimmed to
    // "Smith". If both are the same, the whole name is kept, since removal would leave nothing.
    QString lastName = record.adr_name;
    // The nick is usually the first word of the full name: the rest is the last name.
    if (!record.nick.isEmpty() && record.nick != record.adr_name)
        lastName = StringToolkit::stripLeadingAndTrailingBlanks(lastName.remove(record.nick));
    qso.setLast_name(lastName);
}

void HamQTHRecordMapping::applyAddress(const HamQTHRecord &record, DXSpotObject &spot, bool includeComments)
{
    QSOObject &qso = *spot.spot_qso;
    // The place name is worth a comment only when it differs from the postal city, which is stored
    // below.
    if (!record.qth.isEmpty() && record.qth != record.adr_city && includeComments)
        spot.addSpotQSOComment(QStringLiteral("QTH:%1").arg(record.qth));
    // Lines are added to the street the contact already has, not written over it; empty ones leave
    // no gap.
    for (const QString *line : {&record.adr_street1, &record.adr_street2, &record.adr_street3}) {
        if (!line->isEmpty())
            qso.setStreet(hamQTHAppended(qso.street(), *line));
    }
    if (!record.adr_city.isEmpty())
        qso.setCity(record.adr_city);
    // Oblast and US county share the county field. The US county is written later, so it wins when
    // a record has both.
    if (!record.oblast.isEmpty())
        qso.setCounty(record.oblast);
    if (!record.district.isEmpty())
        qso.setState(record.district);
    // The US state goes into ext_val_3 whenever present, but into the state field only if that is
    // still empty: a district just stored, or a state from before, stays.
    if (!record.us_state.isEmpty()) {
        qso.setExt_val_3(record.us_state);
        if (qso.state().isEmpty())
            qso.setState(record.us_state);
    }
    if (!record.us_county.isEmpty())
        qso.setCounty(record.us_county);
    if (!record.adr_country.isEmpty())
        qso.setPostal_country(record.adr_country);
    if (!record.adr_zip.isEmpty())
        qso.setZip(record.adr_zip);
    if (!record.dok.isEmpty() && includeComments)
        spot.addSpotQSOComment(QStringLiteral("DOK:%1").arg(record.dok));
    if (!record.continent.isEmpty()) {
        if (includeComments)
            spot.addSpotQSOComment(QStringLiteral("Continent:%1").arg(record.continent));
        // Set even when comments are off; only the comment text depends on includeComments.
        spot.continent = record.continent;
    }
}

void HamQTHRecordMapping::applyZonesAndYears(const HamQTHRecord &record, DXSpotObject &spot, bool includeComments)
{
    // A year of "0000" counts as not given, just as "0" does for the zones and the IOTA reference
    // below.
    const QString unknownYear = QStringLiteral("0000");
    if (!record.birth_year.isEmpty() && record.birth_year != unknownYear && includeComments)
        spot.addSpotQSOComment(QStringLiteral("Born:%1").arg(record.birth_year));
    if (!record.lic_year.isEmpty() && record.lic_year != unknownYear && includeComments)
        spot.addSpotQSOComment(QStringLiteral("Lic:%1").arg(record.lic_year));
    QSOObject &qso = *spot.spot_qso;
    const QString none = QStringLiteral("0");
    if (!record.cq.isEmpty() && record.cq != none)
        qso.setCq_zone(record.cq);
    if (!record.itu.isEmpty() && record.itu != none)
        qso.setItu(record.itu);
    if (!record.iota.isEmpty() && record.iota != none)
        qso.setIota(record.iota);
}

void HamQTHRecordMapping::applyQslRoutes(const HamQTHRecord &record, DXSpotObject &spot)
{
    // The record's own route text goes in first, then a fixed word for each flag that is set, so
    // one station can add up to four routes.
    if (!record.qsl_via.isEmpty())
        CallbookRecordFields::appendQslVia(spot, record.qsl_via);
    if (CallbookRecordFields::isSetFlag(record.qsl))
        CallbookRecordFields::appendQslVia(spot, QStringLiteral("MailQSL"));
    if (CallbookRecordFields::isSetFlag(record.eqsl))
        CallbookRecordFields::appendQslVia(spot, QStringLiteral("eQSL"));
    if (CallbookRecordFields::isSetFlag(record.lotw))
        CallbookRecordFields::appendQslVia(spot, QStringLiteral("LoTW"));
}

void HamQTHRecordMapping::applyPosition(const HamQTHRecord &record, DXSpotObject &spot, LookupResults &results)
{
    // Sources are tried in order: a position the spot is to keep, the record's coordinates, then
    // its grid square. The first that applies ends the search.
    if (CallbookRecordFields::keepsItsPosition(spot))
        return;
    if (CallbookRecordFields::applyPosition(spot, record.latitude, record.longitude, results))
        return;
    if (record.grid.isEmpty() || GridSquare::zeroGrid(record.grid))
        return;
    QSOObject &qso = *spot.spot_qso;
    qso.setGrid(GridSquare::formattedGrid(record.grid));
    spot.locator = hamQTHWebGrid;
    double latitude = 0.0;
    double longitude = 0.0;
    // The conversion takes longitude before latitude. If it fails, the grid and its source mark
    // stay and the contact's coordinates are left as they were.
    if (Grid2LatLon(record.grid.toUpper(), &longitude, &latitude)) {
        qso.setLatitude(latitude);
        qso.setLongitude(longitude);
    }
}
