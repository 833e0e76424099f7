/*
 * Builds the HamCall request address and carries the reply into a spot and its QSO. The account
 * travels in the query of each request, so there is no login step to keep in order. A reply is
 * first parsed into a HamCallRecord, then errors, unknown calls and replies that do not name the
 * call are sorted out; only what remains is mapped. Mapping comes before the spot is reloaded from
 * its QSO and displayed, because both of those work on the mapped values.
 */
#include "lookup/HamCallClient.h"

#include "log/entry/LookupControllerResources.h"
#include "core/StringToolkit.h"
#include "core/TextEscaping.h"
#include "lookup/CallbookPosition.h"
#include "lookup/HamCallRecord.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/LookupResults.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// A last name this long with no first name holds both.
constexpr qsizetype joinedNameLength = 31;

// Selects the spots that hamCallSentData hands to loadSpotFromQSO after mapping; for other spots
// that step is left out.
bool fromSpotSourceOrClick(const DXSpotObject &spot)
{
    return spot.fromSpotSource() || spot.origin == DXSpotObject::OriginLookup;
}

QString encoded(const QString &text) { return TextEscaping::stringByUrlEncoding(text); }

} // namespace

HamCallClient::HamCallClient(LookupDispatcher &dispatcher, LookupResults &results, Settings settings)
    : CallbookClient(dispatcher)
    , m_results(results)
    , m_settings(std::move(settings))
{
}

QString HamCallClient::siteRoot() const
{
    QString host = dispatcher().host().serviceHost(serviceIndex()).trimmed();
    if (host.isEmpty())
        return QLatin1String(defaultSiteRoot);
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QUrl HamCallClient::requestUrl(const QString &call, const QString &username, const QString &password) const
{
    // Each value is encoded first, so an ampersand in a password cannot begin another parameter.
    // All values go into one arg() call because that replaces the markers in a single pass; with
    // chained calls, the "%20" of an encoded space could be taken for a marker.
    const QString address = QStringLiteral("%1/call?username=%2&password=%3&rawlookup=1&callsign=%4&program=%5")
                                .arg(siteRoot(), encoded(username), encoded(password), encoded(call),
                                     encoded(m_settings.agentString));
    // The text is already percent-encoded, so it is read in that form.
    return QUrl::fromEncoded(address.toUtf8());
}

// Returns true only when a record was mapped into the spot. A null spot, a failed parse, an
// unknown call and a reply that does not name the call all give false, and none of them reaches
// the display step here.
bool HamCallClient::hamCallSentData(const SpotRecord &spot, const QByteArray &cacheData, const QString &callSign,
                                    bool display)
{
    if (!spot)
        return false;
    HamCallRecord record;
    const bool read = record.parseHamCallBuffer(cacheData, callSign);
    if (record.longLinesSkipped > 0)
        debugLog(QStringLiteral("hamCallSentData: %1 line(s) over %2 bytes skipped, call:[%3]")
                     .arg(record.longLinesSkipped)
                     .arg(HamCallRecord::longestLine)
                     .arg(callSign));
    if (!read) {
        // Added, not put in place of the comments: the cluster's stay.
        spot->addSpotQSOComment(QLatin1String(authenticationNote));
        return false;
    }
    // A "NOT FOUND" line sets callAnswered as well, so without this test the reply would be mapped
    // as a record with no fields.
    if (record.call_NotFound) {
        if (display)
            dispatcher().serviceNote(*spot, QStringLiteral("Not Found"), QStringLiteral("HamCall"));
        // Done whether or not the note was displayed, so the set also learns from replies handled
        // without display.
        dispatcher().callsNotFound().insert(callSign);
        return false;
    }
    if (!record.callAnswered) {
        // A reply that names the call nowhere tells nothing: it is not kept.
        debugLog(QStringLiteral("hamCallSentData: no line answers call:[%1]").arg(callSign));
        return false;
    }
    mapRecord(*spot, record, callSign);
    // Must follow mapRecord, which fills the QSO this step loads from.
    if (fromSpotSourceOrClick(*spot))
        m_results.loadSpotFromQSO(*spot);
    if (display)
        dispatcher().host().completeDisplayAndStoreSpot(spot);
    return true;
}

// Empty record fields are passed over, so what the spot already holds stays. The URL is the
// exception: it is set on every call.
void HamCallClient::mapRecord(DXSpotObject &spot, const HamCallRecord &record, const QString &callSign) const
{
    QSOObject &qso = spot.spotQSO();
    // Read once, so a switch changed during the mapping cannot apply to half of the record.
    const bool comments = includeComments();
    mapName(qso, record);
    if (comments && !record.comments.isEmpty())
        spot.addSpotQSOComment(record.comments);
    if (comments && !record.previous_call.isEmpty())
        spot.addSpotQSOComment(QStringLiteral("Previous:%1").arg(record.previous_call));
    mapAddress(qso, record);
    if (comments && !record.license_class.isEmpty())
        spot.addSpotQSOComment(QStringLiteral("Class:%1").arg(record.license_class));
    if (comments && !record.dob.isEmpty())
        spot.addSpotQSOComment(QStringLiteral("DOB:%1").arg(record.dob));
    if (!record.iota.isEmpty())
        qso.setIota(record.iota);
    if (!record.ten_ten.isEmpty())
        qso.setTen_ten(record.ten_ten);
    // A comma means several zones: none of them is the station's.
    if (!record.cq.isEmpty() && !record.cq.contains(QLatin1Char(',')))
        qso.setCq_zone(record.cq);
    if (!record.itu.isEmpty() && !record.itu.contains(QLatin1Char(',')))
        qso.setItu(record.itu);
    CallbookPosition::apply(spot, m_results, record.latitude, record.longitude, record.grid,
                            CallbookPosition::GridRule::onlyWhenItConverts);
    if (!record.email.isEmpty())
        qso.setEmail(record.email);
    // Without a web address of its own, the station gets the link to its HamCall page.
    qso.setUrl(!record.web.isEmpty() ? record.web
                                     : QStringLiteral("%1/call?callsign=%2").arg(siteRoot(), encoded(callSign)));
    if (!record.qsl_manager.isEmpty()) {
        // The spot and its QSO keep separate route lists that may differ, so each is joined and
        // checked for repeats against itself.
        spot.qsl_via = StringToolkit::addWithOptionalCommaIfNotRedundant(spot.qsl_via, record.qsl_manager);
        qso.setQsl_via(StringToolkit::addWithOptionalCommaIfNotRedundant(qso.qsl_via(), record.qsl_manager));
    }
}

void HamCallClient::mapName(QSOObject &qso, const HamCallRecord &record)
{
    if (record.first_name.isEmpty() && record.last_name.size() >= joinedNameLength) {
        // Integer division: a name of 31 characters gives 15 to the first name and 16 to the last.
        // Middle name and suffix are not used in this case.
        const qsizetype half = record.last_name.size() / 2;
        qso.setFirst_name(record.last_name.left(half));
        qso.setLast_name(record.last_name.mid(half));
        return;
    }
    if (!record.first_name.isEmpty())
        qso.setFirst_name(record.first_name);
    // Appended to what the QSO holds at this point, so it must come after the first name is set:
    // "John" and "Q" give "John, Q".
    if (!record.middle_name.isEmpty())
        qso.setFirst_name(qso.first_name() + QStringLiteral(", ") + record.middle_name);
    if (!record.last_name.isEmpty())
        qso.setLast_name(record.last_name);
    // The same order holds here: the last name is set first, then the suffix follows it after a
    // space.
    if (!record.suffix.isEmpty())
        qso.setLast_name(qso.last_name() + QLatin1Char(' ') + record.suffix);
}

void HamCallClient::mapAddress(QSOObject &qso, const HamCallRecord &record)
{
    if (!record.street.isEmpty())
        qso.setStreet(record.street);
    if (!record.city.isEmpty())
        qso.setCity(record.city);
    // ext_val_3 takes the callbook's state each time, while the state field is filled only when
    // empty, so a state entered earlier is not overwritten.
    if (!record.state.isEmpty()) {
        qso.setExt_val_3(record.state);
        if (qso.state().isEmpty())
            qso.setState(record.state);
    }
    if (!record.county.isEmpty())
        qso.setCounty(record.county);
    if (!record.postal_country.isEmpty())
        qso.setPostal_country(record.postal_country);
    if (!record.zip.isEmpty())
        qso.setZip(record.zip);
}

// The status callback is optional, but the spot is completed in either case, so a failed request
// does not leave its display pending.
void HamCallClient::showTransportFailure(const SpotRecord &spot, const QString &shownError)
{
    if (m_settings.showStatus)
        m_settings.showStatus(shownError);
    dispatcher().host().completeDisplayAndStoreSpot(spot);
}

void HamCallClient::showRefusedReply(const SpotRecord &spot, const QString &call)
{
    if (m_settings.showStatus)
        m_settings.showStatus(QStringLiteral("%1 NOT found").arg(call));
    dispatcher().host().completeDisplayAndStoreSpot(spot);
}
