/*
 * Builds the request for a callsign and puts the reply into the spot's lookup record. Online and
 * cached replies enter at tarnlicSentData(), which looks for the refusal text first, then has
 * readRecords() parse the XML and mapRecord() copy what each record holds. A refusal, a reply that
 * does not parse and one without records all return false and add the call to the dispatcher's
 * calls not found.
 */
#include "lookup/TarnlicClient.h"

#include "core/StringToolkit.h"
#include "core/TextEscaping.h"
#include "core/XMLReaderSAX.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/CallbookPosition.h"
#include "lookup/LookupDispatcher.h"
#include "lookup/LookupResults.h"
#include "lookup/ReplyCache.h"
#include "lookup/TarnlicDatabase.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// How much of a reply that did not parse goes into the log.
constexpr qsizetype loggedReplyBytes = 2000;

// Changes only the bytes A to Z of a copy, so UTF-8 sequences and the length stay as they were.
QByteArray asciiLower(const QByteArray &bytes)
{
    QByteArray lower(bytes);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

QString encoded(const QString &text) { return TextEscaping::stringByUrlEncoding(text); }

} // namespace

TarnlicClient::TarnlicClient(LookupDispatcher &dispatcher, LookupResults &results)
    : CallbookClient(dispatcher)
    , m_results(results)
{
    // readRecords() names this class in the reader's dictionary, so it has to be registered before
    // the first reply is read.
    XMLModelObject::registerClass(TarnlicDatabase::xmlClass());
}

QString TarnlicClient::siteRoot() const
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

QUrl TarnlicClient::requestUrl(const QString &call, const QString &, const QString &) const
{
    const QString address =
        QStringLiteral("%1/perl/quenbry.pl?callsign=%2&source=quenbry").arg(siteRoot(), encoded(call));
    // The callsign is already percent-encoded; fromEncoded() takes it as it stands instead of
    // encoding it a second time.
    return QUrl::fromEncoded(address.toUtf8());
}

bool TarnlicClient::isRefusal(const QByteArray &reply)
{
    return asciiLower(reply).contains(asciiLower(QByteArray(refusalText)));
}

bool TarnlicClient::tarnlicSentData(const SpotRecord &spot, const QByteArray &cacheData, const QString &callSign,
                                    bool display)
{
    if (!spot)
        return false;
    LookupHost &host = dispatcher().host();
    // Tested before the XML is read, so a refusal becomes a service note rather than a logged
    // parse error.
    if (isRefusal(cacheData)) {
        dispatcher().serviceNote(*spot, QStringLiteral("Not Found"), QStringLiteral("Tarnlic"));
        dispatcher().callsNotFound().insert(callSign);
        if (display)
            host.completeDisplayAndStoreSpot(spot);
        return false;
    }
    const bool found = readRecords(*spot, cacheData, callSign);
    if (found) {
        if (spot->fromSpotSource() || spot->origin == DXSpotObject::OriginLookup)
            m_results.loadSpotFromQSO(*spot);
    } else {
        spot->addSpotQSOComment(QStringLiteral("%1 Not Found").arg(callSign));
        dispatcher().callsNotFound().insert(callSign);
    }
    // With display set, the spot is completed and stored after a miss as well as a hit; only a
    // null spot skips this.
    if (display)
        host.completeDisplayAndStoreSpot(spot);
    return found;
}

bool TarnlicClient::readRecords(DXSpotObject &spot, const QByteArray &reply, const QString &callSign) const
{
    // No licence record comes near this size: a larger body is refused unread.
    XMLReaderSAX::Limits limits;
    limits.maxBytes = ReplyCache::largestReply;
    XMLReaderSAX reader(limits);
    reader.setModelObjectDictionary({{QStringLiteral("data"), QStringLiteral("TarnlicDatabase")}});
    XMLReaderSAX::ParseError error;
    const bool parsed = reader.parseXMLData(reply, &error);
    // A failed parse maps nothing, not even records read before the error, so the spot never gets
    // half a reply.
    if (!parsed) {
        debugLog(QStringLiteral("tarnlicSentData:parse error:[%1]\ncacheData:[%2]")
                     .arg(error.description,
                          QString::fromUtf8(reply.left(loggedReplyBytes))
                              + (reply.size() > loggedReplyBytes ? QStringLiteral("...") : QString())));
        return false;
    }
    bool any = false;
    // Several records are mapped in turn on the same spot: a later field that is not empty
    // replaces an earlier one, while an empty one leaves it.
    for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
        if (const auto *record = dynamic_cast<const TarnlicDatabase *>(object.get())) {
            mapRecord(spot, *record, callSign);
            any = true;
        }
    }
    return any;
}

void TarnlicClient::mapRecord(DXSpotObject &spot, const TarnlicDatabase &record, const QString &callSign) const
{
    QSOObject &qso = spot.spotQSO();
    // Either name part rules out the whole name, which otherwise goes undivided into the first
    // name.
    if (!record.first_name.isEmpty() || !record.last_name.isEmpty()) {
        if (!record.first_name.isEmpty())
            qso.setFirst_name(record.first_name);
        if (!record.last_name.isEmpty())
            qso.setLast_name(record.last_name);
    } else if (!record.name.isEmpty()) {
        qso.setFirst_name(record.name);
    }
    // The page of the call asked for: a base call's lookup links its own page.
    if (!record.call.isEmpty())
        qso.setUrl(QStringLiteral("%1/perl/ulsquery.pl?callsign=%2&detailed=yes").arg(siteRoot(), encoded(callSign)));
    if (!record.street1.isEmpty())
        qso.setStreet(record.street1);
    // Added to what street() holds by now, so street1 has to be set first.
    if (!record.street2.isEmpty())
        qso.setStreet(StringToolkit::addWithOptionalCommaIfNotRedundant(qso.street(), record.street2));
    if (!record.city.isEmpty())
        qso.setCity(record.city);
    // The extra field takes the record's state each time, but a state already in the log record is
    // kept.
    if (!record.state.isEmpty()) {
        qso.setExt_val_3(record.state);
        if (qso.state().isEmpty())
            qso.setState(record.state);
    }
    qso.setPostal_country(record.country.isEmpty() ? QStringLiteral("USA") : record.country);
    if (!record.zip.isEmpty())
        qso.setZip(record.zip);
    CallbookPosition::apply(spot, m_results, record.lat, record.lon, record.grid,
                            CallbookPosition::GridRule::alwaysTakeGrid);
}
