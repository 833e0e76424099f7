/*
 * Turns one log entry into a RECORD element on the caller's stream writer. writeRecord walks the
 * entry from top to bottom, so the order of its calls is the order of the elements, and nearly
 * every value passes through a small helper that cleans the text and drops it when empty. Mode and
 * QSL receipt have helpers of their own, because one stored text can become several elements
 * there. The host is asked only for a band the entry does not hold and for the entity table behind
 * the continent; with a null host both are simply left out.
 */
#include "log/exchange/AdxRecordWriter.h"

#include "core/LogFieldRules.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "core/TextLines.h"
#include "log/exchange/AdifAddress.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifLocation.h"
#include "log/exchange/AdifRecordWriter.h"
#include "records/QSOObject.h"

#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>

namespace {

// The band lookup's answer for a frequency outside every band; no ADIF band.
const QString kAdxNoBand = QStringLiteral("???");

// Receives single UTF-16 units from cleanedValue, which passes complete surrogate pairs through
// before asking. A surrogate that arrives here therefore has no partner and is refused.
bool adxLegalXmlCharacter(char32_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Emptiness is tested twice: the raw value first, and the cleaned one again, because a value made
// only of forbidden characters shrinks to nothing. A text holding just U+0001 thus writes no
// element instead of an empty one.
void addAdxElement(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    if (value.isEmpty())
        return;
    const QString cleaned = AdxRecordWriter::cleanedValue(value);
    if (!cleaned.isEmpty())
        xml.writeTextElement(name, cleaned);
}

// Zero counts as "no value" for these fields, and -0.0 compares equal to it. NaN and the
// infinities have no decimal text and are dropped as well.
void addAdxNonZero(QXmlStreamWriter &xml, const QString &name, double value)
{
    if (std::isfinite(value) && value != 0.0)
        addAdxElement(xml, name, AdxRecordWriter::numberText(value));
}

// "EM12,EM13" gives "EM12"; a text without a comma comes back whole, and one that starts with a
// comma gives an empty text, for which no element is written.
QString adxTextBeforeFirstComma(const QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? text : text.first(comma);
}

// The eight characters after a stamp token, when they are a date.
QString adxStampDate(const QString &text, qsizetype tokenEnd)
{
    // tokenEnd is the index just past the token. sliced() requires all eight characters to exist,
    // so a shorter rest has to be turned away first; the empty result makes the caller's date
    // element disappear while its "Y" elements stay.
    if (tokenEnd + 8 > text.size())
        return QString();
    const QString date = text.sliced(tokenEnd, 8);
    return LogFieldRules::validADIFDate(date) ? date : QString();
}

// A callbook lookup can leave its QRZ XML request in the web field; it is no
// address of the station.
bool isQrzXmlLookupAddress(const QString &text)
{
    const QUrl url(text);
    // Host, path and the "s" query item must all fit. Another page on the same host is still
    // written as WEB.
    return url.host().compare(QLatin1String("xmldata.qrz.com"), Qt::CaseInsensitive) == 0
           && url.path().startsWith(QLatin1String("/xml/current/"))
           && QUrlQuery(url).hasQueryItem(QStringLiteral("s"));
}

// The first table that knows the mode decides, so the order of the lookups matters for a name that
// several of them hold. The first three are asked with the upper-case text, the satellite and
// native maps with the text as stored.
void writeAdxMode(QXmlStreamWriter &xml, const QString &mode)
{
    const QString upper = mode.toUpper();
    if (const QString common = commonADIFMode(upper); !common.isEmpty()) {
        addAdxElement(xml, QStringLiteral("MODE"), common);
        // The stored name survives as SUBMODE when the common mode has a different name; when both
        // are equal a SUBMODE would only repeat MODE.
        if (common != upper)
            addAdxElement(xml, QStringLiteral("SUBMODE"), upper);
        return;
    }
    if (majorADIFMode(upper)) {
        addAdxElement(xml, QStringLiteral("MODE"), upper);
        return;
    }
    if (const QString major = subADIFMode(upper); !major.isEmpty()) {
        addAdxElement(xml, QStringLiteral("MODE"), major);
        addAdxElement(xml, QStringLiteral("SUBMODE"), upper);
        return;
    }
    if (const QString satellite = adifMapSatModes(mode); !satellite.isEmpty()) {
        addAdxElement(xml, QStringLiteral("MODE"), satellite);
        return;
    }
    const QString native = adifMapNativeModes(mode);
    // Last resort: a mode that no table knows goes out exactly as the entry holds it, so it is not
    // lost.
    addAdxElement(xml, QStringLiteral("MODE"), native.isEmpty() ? mode : native);
}

// An entry confirmed in several ways carries several QSL_RCVD elements.
void writeAdxQslReceived(QXmlStreamWriter &xml, const QString &received)
{
    // A plain enumeration value is the simple case and ends here. Any other text is searched for
    // stamps, case-sensitively, and a text without a known one writes nothing.
    if (LogFieldRules::validQSLReceivedEnumeration(received)) {
        addAdxElement(xml, QStringLiteral("QSL_RCVD"), received.toUpper());
        return;
    }
    const QString yes = QStringLiteral("Y");
    static const QString lotwToken = QStringLiteral("LoTW:");
    static const QString eqslToken = QStringLiteral("eqsl.cc");
    static const QString cardToken = QStringLiteral("CardC:");
    // With "LoTW:20240105" the token is found at 0 and is 5 long, so the date is read from index
    // 5: QSL_RCVD and LOTW_QSL_RCVD become Y and LOTW_QSLRDATE becomes 20240105. Without a valid
    // date behind the token only the two Y elements are written.
    if (const qsizetype lotw = received.indexOf(lotwToken); lotw >= 0) {
        addAdxElement(xml, QStringLiteral("QSL_RCVD"), yes);
        addAdxElement(xml, QStringLiteral("LOTW_QSL_RCVD"), yes);
        addAdxElement(xml, QStringLiteral("LOTW_QSLRDATE"), adxStampDate(received, lotw + lotwToken.size()));
    }
    if (received.contains(eqslToken)) {
        addAdxElement(xml, QStringLiteral("QSL_RCVD"), yes);
        addAdxElement(xml, QStringLiteral("EQSL_QSL_RCVD"), yes);
    }
    // The words "Receive QSL" are looked at only when there is no card stamp, so a text holding
    // both gives one QSL_RCVD for the card, not two.
    if (const qsizetype card = received.indexOf(cardToken); card >= 0) {
        addAdxElement(xml, QStringLiteral("QSL_RCVD"), yes);
        addAdxElement(xml, QStringLiteral("QSLRDATE"), adxStampDate(received, card + cardToken.size()));
    } else if (received.contains(u"Receive QSL")) {
        addAdxElement(xml, QStringLiteral("QSL_RCVD"), yes);
    }
}

} // namespace

AdxRecordWriter::AdxRecordWriter(RecordCompletionHost *host)
    : m_host(host)
{
}

QString AdxRecordWriter::cleanedValue(const QString &value)
{
    const QString withoutControls = StringToolkit::removeBadControls(value);
    QString cleaned;
    cleaned.reserve(withoutControls.size());
    const qsizetype size = withoutControls.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = withoutControls.at(i);
        // A valid pair is copied as two units, and the ++i steps over its second half. Tested one
        // by one, both halves would be refused and characters beyond U+FFFF would vanish from
        // names and comments.
        if (c.isHighSurrogate() && i + 1 < size && withoutControls.at(i + 1).isLowSurrogate()) {
            cleaned.append(c);
            cleaned.append(withoutControls.at(++i));
        } else if (adxLegalXmlCharacter(c.unicode())) {
            cleaned.append(c);
        }
    }
    return cleaned;
}

QString AdxRecordWriter::numberText(double value)
{
    // Fixed notation, as few digits as read back the same number.
    char digits[400];
    // Adding 0.0 turns -0.0 into 0.0, so that it prints as "0" and not "-0". NaN and the
    // infinities are written as 0.
    const double number = std::isfinite(value) ? value + 0.0 : 0.0;
    // The largest double needs 309 digits in fixed notation and the smallest ones fewer than 330
    // characters, so the buffer holds any finite value. to_chars writes no terminating zero; the
    // length comes from the returned pointer.
    const auto written = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed);
    if (written.ec != std::errc())
        return QString::fromLatin1(AdifRecordWriter::frequencyText(value));
    return QString::fromLatin1(digits, written.ptr - digits);
}

// Opens and closes RECORD itself, so the caller supplies only the elements around it. Most values
// go through addAdxElement; CALL and DXCC are written directly because they must appear whatever
// they hold.
void AdxRecordWriter::writeRecord(QXmlStreamWriter &xml, const QSOObject &qso, bool exportAddresses) const
{
    xml.writeStartElement(QStringLiteral("RECORD"));
    // CALL comes first even when empty, so that every record names its station.
    xml.writeTextElement(QStringLiteral("CALL"), cleanedValue(qso.call()));

    const AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
    // An invalid start leaves out date and time together, so neither appears without the other.
    // The end time below follows the same rule.
    if (const QDateTime start = qso.qso_start(); start.isValid()) {
        addAdxElement(xml, QStringLiteral("QSO_DATE"), dates.stringFromDate(start));
        addAdxElement(xml, QStringLiteral("TIME_ON"), times.stringFromDate(start));
    }
    if (const QDateTime done = qso.qso_done(); done.isValid()) {
        addAdxElement(xml, QStringLiteral("QSO_DATE_OFF"), dates.stringFromDate(done));
        addAdxElement(xml, QStringLiteral("TIME_OFF"), times.stringFromDate(done));
    }
    addAdxElement(xml, QStringLiteral("NAME"), StringToolkit::addWithOptionalSpace(qso.first_name(), qso.last_name()));
    addAdxElement(xml, QStringLiteral("QTH"), qso.city());
    addAdxElement(xml, QStringLiteral("STATE"), qso.state());
    // CNTY carries the state in front of the county, as in "TX,Travis"; a county without its state
    // is therefore not written.
    if (!qso.state().isEmpty() && !qso.county().isEmpty())
        addAdxElement(xml, QStringLiteral("CNTY"), qso.state() + u',' + qso.county());
    if (exportAddresses)
        addAdxElement(xml, QStringLiteral("ADDRESS"), AdifAddress::encodeAdifAddress(&qso));

    const double tx = std::isfinite(qso.tx_frequency()) ? qso.tx_frequency() : 0.0;
    const double rx = std::isfinite(qso.rx_frequency()) ? qso.rx_frequency() : 0.0;
    const bool satellite = qso.satelliteQSO();
    // An entry with one frequency keeps it on the receive side. With rx 14.074 and tx 0 only FREQ
    // 14.074 is written; with tx 14.08 it is FREQ 14.08 and FREQ_RX 14.074. A satellite contact
    // counts as split even without a transmit frequency, and FREQ is then 0.
    const bool split = tx != 0.0 || satellite;
    if (split)
        addAdxElement(xml, QStringLiteral("FREQ_RX"), numberText(rx));
    addAdxElement(xml, QStringLiteral("FREQ"), numberText(split ? tx : rx));
    // A frequency outside every band has no ADIF band: no element rather
    // than the lookup's "???", which readers refuse.
    const auto band = [&](const QString &stored, double megahertz) {
        // A stored band wins over the lookup. For a satellite contact or a frequency of 0 nothing
        // is looked up, so an empty band stays empty.
        if (!stored.isEmpty() || satellite || megahertz == 0.0)
            return stored == kAdxNoBand ? QString() : stored;
        const QString looked = m_host ? m_host->frequencyToBand(megahertz) : QString();
        return looked == kAdxNoBand ? QString() : looked;
    };
    addAdxElement(xml, QStringLiteral("BAND"), band(qso.band_tx(), tx));
    addAdxElement(xml, QStringLiteral("BAND_RX"), band(qso.band_rx(), rx));
    if (!qso.mode().isEmpty())
        writeAdxMode(xml, qso.mode());

    addAdxNonZero(xml, QStringLiteral("TX_PWR"), qso.power());
    addAdxNonZero(xml, QStringLiteral("ANT_AZ"), qso.azimuth());
    addAdxNonZero(xml, QStringLiteral("ANT_EL"), qso.elevation());
    if (satellite) {
        addAdxElement(xml, QStringLiteral("SAT_NAME"), qso.satellite());
        addAdxElement(xml, QStringLiteral("PROP_MODE"), QStringLiteral("SAT"));
    }
    if (qso.emeQSO())
        addAdxElement(xml, QStringLiteral("PROP_MODE"), QStringLiteral("EME"));
    addAdxElement(xml, QStringLiteral("RST_SENT"), qso.rst_sent());
    addAdxElement(xml, QStringLiteral("RST_RCVD"), qso.rst_received());
    addAdxElement(xml, QStringLiteral("QSL_VIA"), qso.qsl_via());
    // Any other non-empty text in this field counts as sent and becomes Y.
    if (const QString sent = qso.qsl_sent(); !sent.isEmpty())
        addAdxElement(xml, QStringLiteral("QSL_SENT"),
                   LogFieldRules::validQSLSentEnumeration(sent) ? sent.toUpper() : QStringLiteral("Y"));
    if (const QString received = qso.qsl_received(); !received.isEmpty())
        writeAdxQslReceived(xml, received);

    xml.writeTextElement(QStringLiteral("DXCC"), QString::number(qso.dxcc_id()));
    addAdxElement(xml, QStringLiteral("COUNTRY"), qso.dxcc_country());
    // The continent is looked up by entity number when writing. Without a host, a published table
    // or a record for the number, CONT is left out.
    if (m_host) {
        if (const DxccPrefixTablesPtr table = m_host->publishedDxccTable())
            if (const DxccPtr record = table->dxccDictionary().value(qso.dxcc_id()))
                addAdxElement(xml, QStringLiteral("CONT"), record->continent);
    }
    // These elements hold a single value. A list is left out whole rather than cut to its first
    // part: a zone of "4,5" writes no CQZ.
    const auto addSingle = [&](const QString &name, const QString &value) {
        if (!value.contains(u','))
            addAdxElement(xml, name, value);
    };
    addSingle(QStringLiteral("CQZ"), qso.cq_zone());
    addSingle(QStringLiteral("IOTA"), qso.iota());
    addSingle(QStringLiteral("ITUZ"), qso.itu());
    addAdxElement(xml, QStringLiteral("SOTA_REF"), qso.sota());
    addAdxElement(xml, QStringLiteral("MY_SOTA_REF"), qso.my_sota());
    addAdxElement(xml, QStringLiteral("POTA_REF"), qso.pota());
    addAdxElement(xml, QStringLiteral("MY_POTA_REF"), qso.my_pota());
    addAdxElement(xml, QStringLiteral("WWFF_REF"), qso.wwff());
    addAdxElement(xml, QStringLiteral("MY_WWFF_REF"), qso.my_wwff());
    addAdxElement(xml, QStringLiteral("SKCC"), qso.skcc());
    addAdxElement(xml, QStringLiteral("TEN_TEN"), qso.ten_ten());
    addAdxElement(xml, QStringLiteral("CONTEST_ID"), qso.contest_id());
    if (qso.srx_numeric() != 0)
        addAdxElement(xml, QStringLiteral("SRX"), QString::number(qso.srx_numeric()));
    if (qso.stx_numeric() != 0)
        addAdxElement(xml, QStringLiteral("STX"), QString::number(qso.stx_numeric()));
    addAdxElement(xml, QStringLiteral("SRX_STRING"), qso.srx());
    addAdxElement(xml, QStringLiteral("STX_STRING"), qso.stx());
    // Unlike the zones, a list of grids is kept: "EM12,EM13" gives the first grid, EM12, under the
    // grid name and the full text under the list name. A single grid writes only the first of the
    // two.
    const auto addGrid = [&](const QString &gridName, const QString &listName, const QString &grid) {
        addAdxElement(xml, gridName, adxTextBeforeFirstComma(grid));
        if (grid.contains(u','))
            addAdxElement(xml, listName, grid);
    };
    addGrid(QStringLiteral("GRIDSQUARE"), QStringLiteral("VUCC_GRIDS"), qso.grid());
    // A latitude of 0 means that none is set, and the same goes for the longitude; the two are
    // tested separately.
    if (std::isfinite(qso.latitude()) && qso.latitude() != 0.0)
        addAdxElement(xml, QStringLiteral("LAT"), AdifLocation::encodeAdifLatitude(qso.latitude()));
    if (std::isfinite(qso.longitude()) && qso.longitude() != 0.0)
        addAdxElement(xml, QStringLiteral("LON"), AdifLocation::encodeAdifLongitude(qso.longitude()));
    addAdxNonZero(xml, QStringLiteral("DISTANCE"), qso.distance());
    addGrid(QStringLiteral("MY_GRIDSQUARE"), QStringLiteral("MY_VUCC_GRIDS"), qso.my_grid());
    addAdxElement(xml, QStringLiteral("OPERATOR"), qso.my_call());
    addAdxElement(xml, QStringLiteral("MY_RIG"), qso.my_rig());
    addAdxElement(xml, QStringLiteral("MY_CNTY"), qso.ext_val_1());
    addAdxElement(xml, QStringLiteral("MY_STATE"), qso.ext_val_2());
    const QString comments = qso.comments();
    addAdxElement(xml, QStringLiteral("COMMENT"), comments);
    addAdxElement(xml, QStringLiteral("EMAIL"), qso.email());
    if (!isQrzXmlLookupAddress(qso.url()))
        addAdxElement(xml, QStringLiteral("WEB"), qso.url());

    // Fields without a place in the entry travel in the comment as items.
    if (comments.contains(u':')) {
        static const QStringList items = {QStringLiteral("SIG"),         QStringLiteral("SIG_INFO"),
                                          QStringLiteral("MY_SIG"),      QStringLiteral("MY_SIG_INFO"),
                                          QStringLiteral("MY_STATE"),    QStringLiteral("MY_CNTY"),
                                          QStringLiteral("WWFF_REF"),    QStringLiteral("MY_WWFF_REF")};
        // The tag searched for is the name with its colon, such as "SIG_INFO:". COMMENT has
        // already gone out in full, so an item found here stays readable there too; an empty
        // result writes no element.
        for (const QString &item : items)
            addAdxElement(xml, item, TextLines::extractTag(comments, item + u':'));
    }
    xml.writeEndElement();
}
