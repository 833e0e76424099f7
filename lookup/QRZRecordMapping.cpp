/*
 * Copies one parsed station record into the spot and the contact record hanging from it. apply()
 * rates the position first, then runs the steps for names, address, extras and position, and
 * finally lets the lookup results reload the spot from the filled contact. The steps share no
 * state of their own; they communicate through the contact, so the address step can see which zip
 * or state is already there. Notes for the operator go through comment(), which drops them when
 * the host has comments switched off. The spot must already own a contact record, since the steps
 * dereference it unchecked.
 */
#include "lookup/QRZRecordMapping.h"

#include "core/GridSquare.h"
#include "core/StringToolkit.h"
#include "lookup/LookupResults.h"
#include "lookup/QRZHost.h"
#include "lookup/QRZRecord.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// QRZ writes "0" (and "0000" for a birth year) where it knows nothing.
bool known(const QString &value, const char *unknown = "0")
{
    // The whole text is compared, so a zone of "10" or "05" counts as known.
    return !value.isEmpty() && value != QLatin1String(unknown);
}

bool yes(const QString &flag)
{
    // Anything else, including an empty field or a lower-case "y", counts as no.
    return flag == QLatin1String("1") || flag == QLatin1String("Y");
}

bool isPortable(const QString &call)
{
    return call.contains(QLatin1Char('/'));
}

// At least four characters, and fewer than two left once the digits at both
// ends are gone ("06103", "K1A0B6" is no zip, "2000A" is).
bool isZipCode(const QString &word)
{
    if (word.size() < 4)
        return false;
    // Digits are trimmed from both ends and the rest is measured. "06103-1234" loses five digits
    // in front and four behind, which leaves only the hyphen, so it passes.
    qsizetype first = 0;
    qsizetype last = word.size();
    while (first < last && word.at(first).isDigit())
        ++first;
    while (last > first && word.at(last - 1).isDigit())
        --last;
    return last - first < 2;
}

} // namespace

QRZRecordMapping::QRZRecordMapping(LookupResults &results, const QRZHost &host)
    : m_results(results)
    , m_host(host)
{
}

bool QRZRecordMapping::apply(QRZRecord &record, DXSpotObject &spot, const QString &askedCall) const
{
    const qint32 rating = record.checkGeolocValidity(askedCall, spot.dxcc_id, false);
    // An empty call doesn't stop the mapping: the other fields are still written, but the spot
    // isn't reloaded and the caller gets false.
    const bool found = !record.call.isEmpty();
    if (found) {
        // For a portable call the note names the call that was asked; otherwise a note appears
        // only when the record answers under a call other than the spot's base call.
        if (isPortable(askedCall))
            comment(spot, QStringLiteral("QRZ secondary:%1").arg(askedCall));
        else if (record.call != spot.baseCall)
            comment(spot, QStringLiteral("QRZ alias:%1").arg(record.call));
    }
    if (!record.aliases.isEmpty())
        comment(spot, QStringLiteral("aliases:%1").arg(record.aliases));
    applyNames(record, spot);
    applyAddress(record, spot);
    if (!record.dxcc.isEmpty())
        record.dxcc_id = record.dxcc.toInt();
    applyExtras(record, spot, askedCall);
    applyPosition(record, spot, askedCall, rating);
    const bool fromSpotSource = spot.origin == 1 || spot.origin == 2 || spot.origin == 3 || spot.origin == 5;
    // Must follow the steps above, so that the contact handed over already holds the names,
    // address and position.
    if (found && fromSpotSource)
        m_results.loadSpotFromQSO(spot);
    return found;
}

void QRZRecordMapping::applyNames(const QRZRecord &record, DXSpotObject &spot) const
{
    QSOObject &qso = *spot.spot_qso;
    if (!record.fname.isEmpty())
        qso.setFirst_name(StringToolkit::capitalizedString(record.fname));
    if (!record.nickname.isEmpty()) {
        const QString &nick = record.nickname;
        // The length test matters for a nickname that is a single quote mark: it both starts and
        // ends with one, yet isn't a quoted name.
        const bool quoted = nick.size() >= 2 && nick.startsWith(QLatin1Char('"')) && nick.endsWith(QLatin1Char('"'));
        const bool bracketed = nick.startsWith(QLatin1Char('(')) && nick.endsWith(QLatin1Char(')'));
        const QString shown = quoted || bracketed ? nick : QStringLiteral("\"%1\"").arg(nick);
        // The nickname follows the first name: John with nickname Jack becomes John "Jack". A
        // nickname already in quotes or brackets isn't wrapped again.
        qso.setFirst_name(qso.first_name().isEmpty() ? shown : qso.first_name() + QLatin1Char(' ') + shown);
    }
    if (!record.name.isEmpty())
        qso.setLast_name(StringToolkit::capitalizedString(record.name));
}

void QRZRecordMapping::applyAddress(const QRZRecord &record, DXSpotObject &spot) const
{
    QSOObject &qso = *spot.spot_qso;
    if (!record.addr1.isEmpty())
        qso.setStreet(record.addr1);
    if (!record.addr2.isEmpty())
        qso.setCity(record.addr2);
    if (!record.state.isEmpty()) {
        // ext_val_3 takes the record's state in any case, while the contact's state is filled only
        // when it is still empty.
        qso.setExt_val_3(record.state);
        if (qso.state().isEmpty())
            qso.setState(record.state);
    }
    if (known(record.county))
        qso.setCounty(record.county);
    if (!record.country.isEmpty())
        qso.setPostal_country(record.country);
    if (!record.zip.isEmpty())
        qso.setZip(record.zip);
    // Tried only when neither the record nor the contact has a zip, because the split would
    // otherwise replace a zip that was given explicitly. It may also overwrite the city set from
    // addr2 above.
    if (!record.addr2.isEmpty() && qso.zip().isEmpty())
        splitCityLine(record, spot);
}

// QRZ often sends the city, the state and the postal code in the city line
// alone; split them apart so the zip geolocation and the state have them.
void QRZRecordMapping::splitCityLine(const QRZRecord &record, DXSpotObject &spot)
{
    QSOObject &qso = *spot.spot_qso;
    // The Canadian form is split at the comma, since its postal code has letters that isZipCode()
    // refuses. "Ottawa, ON K1A 0B6" gives the city Ottawa, the state ON and the zip K1A0B6.
    if (record.country.compare(QLatin1String("Canada"), Qt::CaseInsensitive) == 0) {
        const QStringList parts = record.addr2.split(QStringLiteral(", "));
        if (parts.size() < 2)
            return;
        qso.setCity(parts.first());
        // The city is kept even when the part after the comma has no second word; state and zip
        // are then left as they were.
        QStringList pieces = parts.at(1).split(QLatin1Char(' '));
        if (pieces.size() < 2)
            return;
        qso.setState(pieces.takeFirst());
        const QString zip = pieces.join(QString());
        if (!zip.isEmpty())
            qso.setZip(zip);
        return;
    }
    const QStringList words = record.addr2.split(QLatin1Char(' '));
    if (words.size() < 2)
        return;
    QStringList cityWords;
    QString zip;
    // Elsewhere the zip may stand at either end of the line. "Avon CT 06103" and "06103 Avon CT"
    // both give the zip 06103 and the city "Avon CT"; the state stays in the city text. With two
    // matching words the later one wins.
    for (const QString &word : words) {
        if (isZipCode(word))
            zip = word;
        else
            cityWords.append(word);
    }
    if (zip.isEmpty())
        return;
    qso.setZip(zip);
    qso.setCity(cityWords.join(QLatin1Char(' ')));
}

void QRZRecordMapping::applyExtras(const QRZRecord &record, DXSpotObject &spot, const QString &askedCall) const
{
    QSOObject &qso = *spot.spot_qso;
    if (known(record.born, "0000"))
        comment(spot, QStringLiteral("Born:%1").arg(record.born));
    if (!record.license_class.isEmpty())
        comment(spot, QStringLiteral("Class:%1").arg(record.license_class));
    if (!record.efdate.isEmpty())
        comment(spot, QStringLiteral("efdate:%1").arg(record.efdate));
    if (!record.expdate.isEmpty())
        comment(spot, QStringLiteral("expdate:%1").arg(record.expdate));
    if (known(record.cqzone))
        qso.setCq_zone(record.cqzone);
    if (known(record.ituzone))
        qso.setItu(record.ituzone);
    if (known(record.iota))
        qso.setIota(record.iota);
    applyQslRoutes(record, spot);
    if (!record.email.isEmpty())
        qso.setEmail(record.email);
    if (known(record.url)) {
        debugLog(QStringLiteral("url data: [%1] [%2]").arg(askedCall, record.url));
        qso.setUrl(record.url);
    } else {
        // Without an address of its own, the station gets its page on the web site, under the call
        // that was asked and not the one the record answered with.
        qso.setUrl(m_host.webSiteBase() + QStringLiteral("db/") + askedCall);
    }
    if (!record.image.isEmpty())
        qso.setImageURLString(record.image);
    if (!record.gmtOffset.isEmpty())
        comment(spot, QStringLiteral("GMT:%1").arg(record.gmtOffset));
}

void QRZRecordMapping::applyQslRoutes(const QRZRecord &record, DXSpotObject &spot)
{
    QSOObject &qso = *spot.spot_qso;
    // The spot and the contact keep separate route lists that may differ beforehand, so the route
    // is merged into each from its own current value.
    auto addToBoth = [&](const QString &route) {
        spot.qsl_via = StringToolkit::addWithOptionalCommaIfNotRedundant(spot.qsl_via, route);
        qso.setQsl_via(StringToolkit::addWithOptionalCommaIfNotRedundant(qso.qsl_via(), route));
    };
    if (!record.qslmgr.isEmpty())
        addToBoth(record.qslmgr);
    // eQSL membership is the contact's route only: the spot's list shows the
    // member lists' own eQSL mark.
    if (yes(record.eqsl))
        qso.setQsl_via(StringToolkit::addWithOptionalCommaIfNotRedundant(qso.qsl_via(), QStringLiteral("eQSL")));
    if (yes(record.mqsl))
        addToBoth(QStringLiteral("Mail"));
    if (yes(record.lotw))
        addToBoth(QStringLiteral("LoTW"));
}

void QRZRecordMapping::applyPosition(const QRZRecord &record, DXSpotObject &spot, const QString &askedCall,
                                     qint32 rating) const
{
    // A portable station isn't at its home address, so a portable spot takes a position only from
    // a record asked under the portable call: "DL/N0CALL" goes on, "N0CALL" returns. A spot with
    // locator 14 or 15 keeps the position it has.
    if (!(isPortable(askedCall) || !spot.portable) || spot.locator == 14 || spot.locator == 15)
        return;
    QSOObject &qso = *spot.spot_qso;
    const QString locationComment = QStringLiteral("qrzloc:%1").arg(record.geoloc);
    if (!record.lat.isEmpty() && !record.lon.isEmpty() && record.hasValidPosition()) {
        // Readable coordinates with a rating of 0 end the method, and the grid isn't tried in
        // their place. A record with geoloc "none" therefore leaves the position alone.
        if (rating == 0)
            return;
        const double latitude = record.lat.toDouble();
        const double longitude = record.lon.toDouble();
        const bool decodedGrid =
            !spot.grid.isEmpty() && !GridSquare::zeroGrid(spot.grid) && validateShortGrid(spot.grid);
        // The spot already has a usable grid here, so upgradeGrid() gets the coordinates and the
        // grid computed from them; this method then writes neither grid nor locator.
        if (spot.locator == 16 && decodedGrid) {
            m_results.upgradeGrid(spot, LatLon2Grid(latitude, longitude), latitude, longitude);
            return;
        }
        spot.locator = 11;
        qso.setGrid(record.grid);
        qso.setLatitude(latitude);
        qso.setLongitude(longitude);
        if (!record.geoloc.isEmpty())
            comment(spot, locationComment);
        return;
    }
    if (record.grid.isEmpty() || GridSquare::zeroGrid(record.grid))
        return;
    spot.locator = 12;
    qso.setGrid(record.grid);
    double latitude = 0.0;
    double longitude = 0.0;
    // Longitude comes before latitude in this call. If the grid can't be converted, it stays set
    // but the contact's coordinates aren't touched.
    if (Grid2LatLon(record.grid.toUpper(), &longitude, &latitude)) {
        qso.setLatitude(latitude);
        qso.setLongitude(longitude);
    }
    if (!record.geoloc.isEmpty())
        comment(spot, locationComment);
}

void QRZRecordMapping::comment(DXSpotObject &spot, const QString &text) const
{
    if (m_host.includeComments())
        spot.addSpotQSOComment(text);
}
