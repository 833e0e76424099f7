/*
 * Copies one station record into a spot's lookup record, creating that record if the spot has
 * none. apply runs the steps in order: name, address, extras, QSL routes, web links, then
 * position, and CallbookRecordFields::finishRecord closes the work. Empty source fields are mostly
 * skipped, so values already in the lookup record survive a sparse reply.
 */
#include "lookup/QRZCQRecordMapping.h"

#include "core/GridSquare.h"
#include "lookup/CallbookRecordFields.h"
#include "lookup/LookupResults.h"
#include "lookup/QRZCQRecord.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QStringList>

namespace {

// The service's own pages, whatever host the requests go to.
const QString qrzCQSite = QStringLiteral("https://www.qrzcq.com");
constexpr qint16 qrzCQWebGrid = 12;

// The service's "0" counts as no value, so it does not overwrite a zone, county or island
// reference.
bool qrzCQPresentAndKnown(const QString &text) { return !text.isEmpty() && text != QLatin1String("0"); }

} // namespace

void QRZCQRecordMapping::apply(const QRZCQRecord &record, DXSpotObject &spot, const QString &call,
                               bool includeComments, LookupResults &results)
{
    // The helpers below dereference this record without a test, so it must exist before the first
    // of them runs.
    if (!spot.spot_qso)
        spot.spot_qso = std::make_shared<QSOObject>();
    if (!record.name.isEmpty())
        applyName(record.name, spot);
    applyAddress(record, spot);
    applyExtras(record, spot, includeComments);
    applyQslRoutes(record, spot);
    QSOObject &qso = *spot.spot_qso;
    if (!record.email.isEmpty())
        qso.setEmail(record.email);
    // Unlike the other fields, the URL is set on each call, replacing one already there.
    qso.setUrl(record.website.isEmpty() ? QStringLiteral("%1/call/%2").arg(qrzCQSite, call) : record.website);
    if (!record.qslpic.isEmpty())
        qso.setImageURLString(record.qslpic);
    applyPosition(record, spot, results);
    // Comes last, when the fields and the position are in place.
    CallbookRecordFields::finishRecord(spot, results);
}

void QRZCQRecordMapping::applyName(const QString &name, DXSpotObject &spot)
{
    QSOObject &qso = *spot.spot_qso;
    // "A B C" gives first name "A" and last name "B C". Two spaces in a row produce an empty part,
    // which counts towards the limit of four.
    const QStringList parts = name.split(QLatin1Char(' '));
    // Up to four words are a first name and a last name; a longer name is
    // left whole, as nobody can tell where its first name ends.
    if (parts.size() >= 5) {
        // The first name is not touched here, so one set earlier remains.
        qso.setLast_name(name);
        return;
    }
    qso.setFirst_name(parts.first());
    if (parts.size() > 1)
        qso.setLast_name(parts.mid(1).join(QLatin1Char(' ')));
}

void QRZCQRecordMapping::applyAddress(const QRZCQRecord &record, DXSpotObject &spot)
{
    QSOObject &qso = *spot.spot_qso;
    if (!record.address.isEmpty())
        qso.setStreet(record.address);
    if (!record.city.isEmpty())
        qso.setCity(record.city);
    if (!record.state.isEmpty()) {
        // The callbook's state is kept here in any case, while the state field takes it only when
        // still empty.
        qso.setExt_val_3(record.state);
        if (qso.state().isEmpty())
            qso.setState(record.state);
    }
    if (qrzCQPresentAndKnown(record.county))
        qso.setCounty(record.county);
    if (!record.country.isEmpty())
        qso.setPostal_country(record.country);
    if (!record.zip.isEmpty())
        qso.setZip(record.zip);
}

void QRZCQRecordMapping::applyExtras(const QRZCQRecord &record, DXSpotObject &spot, bool includeComments)
{
    QSOObject &qso = *spot.spot_qso;
    // The lambda drops empty texts and honours includeComments in one place; the zones and the
    // island reference below are set regardless of that option.
    auto comment = [&](const QString &format, const QString &text) {
        if (!text.isEmpty() && includeComments)
            spot.addSpotQSOComment(format.arg(text));
    };
    comment(QStringLiteral("Class:%1"), record.license);
    comment(QStringLiteral("QTH:%1"), record.qth);
    if (qrzCQPresentAndKnown(record.itu))
        qso.setItu(record.itu);
    if (qrzCQPresentAndKnown(record.cq))
        qso.setCq_zone(record.cq);
    if (qrzCQPresentAndKnown(record.iota))
        qso.setIota(record.iota);
    comment(QStringLiteral("OT:%1"), record.plot);
    comment(QStringLiteral("DOK:%1"), record.dok);
}

void QRZCQRecordMapping::applyQslRoutes(const QRZCQRecord &record, DXSpotObject &spot)
{
    // Managers are appended before the flag routes, so they come first among the routes added
    // here.
    for (const QString *manager : {&record.manager, &record.bmanager}) {
        if (!manager->isEmpty())
            CallbookRecordFields::appendQslVia(spot, *manager);
    }
    const std::pair<const QString *, const char *> flags[] = {
        {&record.eqsl, "eQSL"}, {&record.bqsl, "bQSL"}, {&record.mqsl, "Mail"}, {&record.lotw, "LoTW"}};
    for (const auto &[flag, route] : flags) {
        if (CallbookRecordFields::isSetFlag(*flag))
            CallbookRecordFields::appendQslVia(spot, QString::fromLatin1(route));
    }
}

void QRZCQRecordMapping::applyPosition(const QRZCQRecord &record, DXSpotObject &spot, LookupResults &results)
{
    // The order sets the priority: a position the spot is to keep, then the record's coordinates,
    // then its locator.
    if (CallbookRecordFields::keepsItsPosition(spot))
        return;
    if (CallbookRecordFields::applyPosition(spot, record.latitude, record.longitude, results))
        return;
    // A locator alone moves the grid, not the position.
    if (record.locator.isEmpty() || GridSquare::zeroGrid(record.locator))
        return;
    spot.locator = qrzCQWebGrid;
    spot.spot_qso->setGrid(record.locator);
}
