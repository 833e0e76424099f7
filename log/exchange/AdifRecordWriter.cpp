/*
 * Turns one log entry into one ADIF record, appended as tagged fields to a byte buffer. The
 * entry's call sign is checked before the buffer is touched; then a short-lived composer runs a
 * fixed series of steps that share one field sink, and the last step closes the record and commits
 * the sink. The series is also the order of the fields in the record. Numbers pass through small
 * helpers that keep NaN, infinity and a negative zero out of the text. The stream variant builds
 * the record in a buffer of its own first and hands it over in one write.
 */
#include "log/exchange/AdifRecordWriter.h"

#include "core/CallSign.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "core/TextLines.h"
#include "log/exchange/AdifAddress.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifFieldSink.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifNumberText.h"
#include "log/exchange/AdifLocation.h"
#include "log/exchange/AdifModeFields.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <QIODevice>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

using Field = QSOObject::TextField;

// Entities whose counties ADIF writes as "STATE,County".
bool countyCarriesState(qint32 entity)
{
    // CNTY gets the state in front only for these entity numbers; for others the county stands
    // alone.
    return entity == 6 || entity == 291 || entity == 110 || entity == 1;
}

// Not the same set as countyCarriesState: entity 1 is left out here, so an own station in entity 1
// gets no MY_CNTY from writeOwnStation, while a contact in entity 1 still gets "STATE,County" in
// CNTY.
bool ownCountyCarriesState(qint32 entity)
{
    return entity == 6 || entity == 291 || entity == 110;
}

// NaN and infinity become 0, which the callers' "!= 0.0" tests then treat as unset; without this
// the record could carry "nan" or "inf" as a number.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Formats as "%g" does with the given precision: with six digits 123.456789 becomes "123.457", and
// trailing zeros are dropped.
AdifNumberText generalText(double value, int significantDigits)
{
    AdifNumberText text;
    // Adding 0.0 turns -0.0 into +0.0, so a zero never reads "-0". std::to_chars writes no
    // terminating null, so the length has to come from the end pointer it returns.
    text.size = std::to_chars(text.digits, text.digits + sizeof text.digits, finiteOrZero(value) + 0.0,
                              std::chars_format::general, significantDigits)
                    .ptr
                - text.digits;
    return text;
}

// The shortest text that reads back as the same number is the usual answer
// and the cheapest to make; when it needs an exponent or a 17th digit, "%.16g"
// gives the form.
AdifNumberText frequencyForm(double value)
{
    // Cleaned once here, so that the shortest form and the 16-digit fallback start from the same
    // finite number.
    const double number = finiteOrZero(value) + 0.0;
    AdifNumberText text;
    text.size = std::to_chars(text.digits, text.digits + sizeof text.digits, number).ptr - text.digits;
    // Counts digits from the first non-zero one on: "0.00705" has three, because its leading zeros
    // only place the decimal point.
    qsizetype significant = 0;
    for (const char c : text.view()) {
        // The shortest form picks an exponent when that is shorter: 100000 comes out as "1e+05",
        // and the 16-digit form turns it back into "100000".
        if (c == 'e')
            return generalText(number, 16);
        // A zero counts only after a non-zero digit; the sign and the decimal point never count.
        if ((c >= '1' && c <= '9') || (c == '0' && significant > 0))
            ++significant;
    }
    // A 17th digit is usually rounding noise: 0.1 + 0.2 reads "0.30000000000000004" in shortest
    // form, which is 17 digits, and becomes "0.3" here.
    return significant > 16 ? generalText(number, 16) : text;
}

// A comma marks a value as a list: writeEntity leaves such a zone or island value out, and
// writeGrid spreads it over two tags.
bool holdsComma(const QString &text)
{
    return text.contains(u',');
}

// "JO62,JO72" gives "JO62"; a text without a comma comes back whole.
QString textBeforeFirstComma(const QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? text : text.first(comma);
}

// The eight characters after a stamp token when they are a date.
std::optional<QString> stampDate(const QString &text, qsizetype tokenEnd)
{
    // sliced needs the full range to exist, so a stamp cut short must be turned away first. With
    // "LoTW:" at index 0 the date starts at index 5 and the text needs at least 13 characters.
    if (tokenEnd + 8 > text.size())
        return std::nullopt;
    const QString date = text.sliced(tokenEnd, 8);
    // Other text may follow the token; the caller then still writes the received flag, only
    // without a date.
    if (!LogFieldRules::validADIFDate(date))
        return std::nullopt;
    return date;
}

// One record under construction; each step writes one group of rows.
class RecordComposer
{
public:
    // Keeps references to the buffer and the entry and copies neither, so a composer must not
    // outlive the appendAdifQSO call that made it.
    RecordComposer(QByteArray &out, const QSOObject &qso, RecordCompletionHost *host)
        : m_sink(out), m_qso(qso), m_host(host)
    {
    }

    void writeStation(const QString &call, bool includeAddress);
    void writeTimes(const AdifDateFormatter &dateFormatter, const AdifDateFormatter &timeFormatter);
    void writeExtraFields(const QString &extraFields);
    void writeFrequenciesAndMode(const QString &call);
    void writeSignalFields();
    void writeQslFields();
    void writeEntity();
    void writeProgrammes();
    void writeContestAndPosition();
    void writeOwnStation();
    void writeComment();
    void finish();

private:
    QString text(Field field) const { return m_qso.text(field); }
    void writeQslReceived(const QString &received);
    void writeSigPair(QByteArrayView sigTag, QByteArrayView infoTag, const QString &sig, const QString &info);
    // sigWritten is both read and set: the caller passes the same flag for all programmes of one
    // side, which is how the first reference claims the SIG pair.
    void writeReference(QByteArrayView refTag, const QString &reference, QByteArrayView sigTag,
                        QByteArrayView infoTag, const char *programme, bool &sigWritten);
    void writeGrid(QByteArrayView gridTag, QByteArrayView listTag, const QString &grid);
    void writeCommentItem(const QString &comments, const QString &item, QByteArrayView tag);
    QString continentOf(qint32 entity) const;

    // The steps write through this one sink, so code that writes to the buffer directly has to be
    // placed between commit and resume, as in writeFrequenciesAndMode.
    AdifFieldSink m_sink;
    const QSOObject &m_qso;
    // Borrowed and must not be null: the band, continent and own-station steps call it directly.
    RecordCompletionHost *m_host;
};

void RecordComposer::writeStation(const QString &call, bool includeAddress)
{
    m_sink.text("CALL", call);
    // ADIF's NAME is a single field, so the entry's two name parts are joined. AdxRecordTransfer
    // splits a name again at its first blank.
    m_sink.text("NAME", StringToolkit::addWithOptionalSpace(text(Field::first_name), text(Field::last_name)));
    m_sink.text("QTH", text(Field::city));
    const QString state = text(Field::state);
    m_sink.text("STATE", state);
    const QString county = text(Field::county);
    if (!county.isEmpty()) {
        // For entity 291 with state "XX" and county "Yyy" this writes "XX,Yyy". Without a state
        // the county goes out alone, so the value never starts with a bare comma.
        if (countyCarriesState(m_qso.dxcc_id()) && !state.isEmpty())
            m_sink.text("CNTY", state + u',' + county);
        else
            m_sink.text("CNTY", county);
    }
    if (includeAddress) {
        const QString address = AdifAddress::encodeAdifAddress(&m_qso);
        if (!address.isEmpty()) {
            // These line breaks lie between fields, not inside a field's counted data, so they put
            // ADDRESS on a line of its own without changing its value.
            m_sink.raw("\n");
            m_sink.text("ADDRESS", address);
            m_sink.raw("\n");
        }
    }
}

void RecordComposer::writeTimes(const AdifDateFormatter &dateFormatter, const AdifDateFormatter &timeFormatter)
{
    const QDateTime start = m_qso.qso_start();
    const QDateTime done = m_qso.qso_done();
    // With neither time known no date or time field is written; past this point at least one of
    // the two is valid.
    if (!start.isValid() && !done.isValid())
        return;
    // A missing end is filled from the other one, so the four fields come as a full set; an entry
    // with only a start time ends when it began.
    const QDateTime on = start.isValid() ? start : done;
    const QDateTime off = done.isValid() ? done : start;
    m_sink.ascii("QSO_DATE", dateFormatter.bytesFromDate(on));
    m_sink.ascii("TIME_ON", timeFormatter.bytesFromDate(on));
    m_sink.ascii("QSO_DATE_OFF", dateFormatter.bytesFromDate(off));
    m_sink.ascii("TIME_OFF", timeFormatter.bytesFromDate(off));
}

void RecordComposer::writeExtraFields(const QString &extraFields)
{
    // Goes in as it stands, with no tag or length added, so the text must already consist of
    // complete ADIF fields.
    if (!extraFields.isEmpty())
        m_sink.raw(extraFields.toUtf8());
}

void RecordComposer::writeFrequenciesAndMode(const QString &call)
{
    const double tx = finiteOrZero(m_qso.tx_frequency());
    const double rx = finiteOrZero(m_qso.rx_frequency());
    // Without a transmit frequency an ordinary contact is taken as simplex: rx 14.074 and tx 0
    // give FREQ 14.074 alone. With tx 7.1 and rx 7.05 the record gets FREQ_RX 7.05 and FREQ 7.1.
    // Satellite and EME contacts always get both fields, even when one is 0.
    const bool split = tx != 0.0 || m_qso.satelliteQSO() || m_qso.emeQSO();
    if (split)
        m_sink.ascii("FREQ_RX", frequencyForm(rx).view());
    // view() points into the temporary number text, which lives only to the end of the statement;
    // do not keep the view in a variable of its own.
    m_sink.ascii("FREQ", frequencyForm(split ? tx : rx).view());

    const QString bandTx = text(Field::band_tx);
    // A band stored in the entry wins; the host's band plan is asked only when there is none and
    // the frequency is not zero.
    if (!bandTx.isEmpty())
        m_sink.text("BAND", bandTx);
    else if (tx != 0.0)
        m_sink.text("BAND", m_host->frequencyToBand(tx));
    const QString bandRx = text(Field::band_rx);
    if (!bandRx.isEmpty())
        m_sink.text("BAND_RX", bandRx);
    else if (rx != 0.0)
        m_sink.text("BAND_RX", m_host->frequencyToBand(rx));

    const QString mode = text(Field::mode);
    if (!mode.isEmpty()) {
        // The mode helper appends straight to the byte buffer, so the sink must commit what it
        // holds first and resume afterwards. Without that pair the mode fields could land in the
        // wrong place or be overwritten.
        AdifModeFields::emitADIFModeCheck(call, mode, &m_sink.commit());
        m_sink.resume();
    }
}

void RecordComposer::writeSignalFields()
{
    // Zero stands for "not recorded" in power and in both angles, so an azimuth of exactly 0 is
    // not written either. Power takes the frequency form, the angles six significant digits.
    if (const double power = finiteOrZero(m_qso.power()); power != 0.0)
        m_sink.ascii("TX_PWR", frequencyForm(power).view());
    if (const double azimuth = finiteOrZero(m_qso.azimuth()); azimuth != 0.0)
        m_sink.ascii("ANT_AZ", generalText(azimuth, 6).view());
    if (const double elevation = finiteOrZero(m_qso.elevation()); elevation != 0.0)
        m_sink.ascii("ANT_EL", generalText(elevation, 6).view());
    // Satellite is tested first, so an entry flagged as both gets a single PROP_MODE, "SAT".
    if (m_qso.satelliteQSO()) {
        m_sink.text("SAT_NAME", text(Field::satellite));
        m_sink.ascii("PROP_MODE", "SAT");
    } else if (m_qso.emeQSO()) {
        m_sink.ascii("PROP_MODE", "EME");
    }
    m_sink.text("RST_SENT", text(Field::rst_sent));
    m_sink.text("RST_RCVD", text(Field::rst_received));
}

void RecordComposer::writeQslFields()
{
    m_sink.text("QSL_VIA", text(Field::qsl_via));
    const QString sent = text(Field::qsl_sent);
    // A proper ADIF status passes in upper case. Other text becomes "Y" if qslStatus accepts it,
    // and otherwise no QSL_SENT is written.
    if (LogFieldRules::validQSLSentEnumeration(sent))
        m_sink.text("QSL_SENT", sent.toUpper());
    else if (LogFieldRules::qslStatus(sent))
        m_sink.ascii("QSL_SENT", "Y");
    const QString received = text(Field::qsl_received);
    if (!received.isEmpty())
        writeQslReceived(received);
}

// The received text is an enumeration, or the stamps that confirmations and
// card marking leave in it.
void RecordComposer::writeQslReceived(const QString &received)
{
    // A plain status settles the matter; the stamps below are looked for only in text that is no
    // status.
    if (LogFieldRules::validQSLReceivedEnumeration(received)) {
        m_sink.text("QSL_RCVD", received.toUpper());
        return;
    }
    // Reached only when the enumeration check turned "V" down; it is then written as a plain "Y".
    if (received.compare(u"V", Qt::CaseInsensitive) == 0) {
        m_sink.ascii("QSL_RCVD", "Y");
        return;
    }
    static const QString lotwToken = QStringLiteral("LoTW:");
    static const QString eqslToken = QStringLiteral("eqsl.cc");
    static const QString cardToken = QStringLiteral("CardC:");
    // The stamps do not exclude each other: one text can hold a LoTW, an eQSL and a card stamp and
    // give the fields of all three. The date is expected directly after the token, with no blank
    // between.
    if (const qsizetype lotw = received.indexOf(lotwToken); lotw >= 0) {
        m_sink.ascii("LOTW_QSL_RCVD", "Y");
        if (const std::optional<QString> date = stampDate(received, lotw + lotwToken.size()))
            m_sink.text("LOTW_QSLRDATE", *date);
    }
    // This token is matched in any case, unlike the other two, and no date is read for it.
    if (received.contains(eqslToken, Qt::CaseInsensitive))
        m_sink.ascii("EQSL_QSL_RCVD", "Y");
    // The card stamp and the "Receive QSL" wording share one if/else, so QSL_RCVD is written at
    // most once.
    if (const qsizetype card = received.indexOf(cardToken); card >= 0) {
        m_sink.ascii("QSL_RCVD", "Y");
        if (const std::optional<QString> date = stampDate(received, card + cardToken.size()))
            m_sink.text("QSLRDATE", *date);
    } else if (received.contains(u"Receive QSL")) {
        m_sink.ascii("QSL_RCVD", "Y");
    }
}

void RecordComposer::writeEntity()
{
    const qint32 entity = m_qso.dxcc_id();
    m_sink.ascii("DXCC", AdifNumberText::ofInteger(entity).view());
    m_sink.text("COUNTRY", text(Field::dxcc_country));
    // Entity 0 means no entity is known; the lookup and its log line are skipped.
    if (entity != 0)
        m_sink.text("CONT", continentOf(entity));
    // A list of zones or islands has no ADIF form.
    const auto appendSingle = [this](QByteArrayView tag, const QString &value) {
        if (!holdsComma(value))
            m_sink.text(tag, value);
    };
    appendSingle("CQZ", text(Field::cq_zone));
    appendSingle("IOTA", text(Field::iota));
    appendSingle("ITUZ", text(Field::itu));
    appendSingle("TEN_TEN", text(Field::ten_ten));
    // SKCC bypasses the list check: a value with a comma is written as it is.
    m_sink.text("SKCC", text(Field::skcc));
}

QString RecordComposer::continentOf(qint32 entity) const
{
    // Fetched once, so that the emptiness test and the lookup below use the same table.
    const DxccPrefixTablesPtr table = m_host->publishedDxccTable();
    if (!table || table->dxccDictionary().isEmpty()) {
        debugLog(QStringLiteral("getContinentForDXCC:Not Loaded"));
        return QString();
    }
    // An entity the table does not know gives a null record, and from that an empty continent.
    const DxccPtr record = table->dxccDictionary().value(entity);
    return record ? record->continent : QString();
}

void RecordComposer::writeSigPair(QByteArrayView sigTag, QByteArrayView infoTag, const QString &sig,
                                  const QString &info)
{
    m_sink.text(sigTag, sig);
    m_sink.text(infoTag, info);
}

// A reference field, and the SIG pair that names it unless an earlier source
// already gave the pair: a record carries at most one.
void RecordComposer::writeReference(QByteArrayView refTag, const QString &reference, QByteArrayView sigTag,
                                    QByteArrayView infoTag, const char *programme, bool &sigWritten)
{
    // Returns before the flag is touched, so an empty reference leaves the SIG pair free for the
    // next programme.
    if (reference.isEmpty())
        return;
    m_sink.text(refTag, reference);
    if (!sigWritten) {
        writeSigPair(sigTag, infoTag, QString::fromLatin1(programme), reference);
        sigWritten = true;
    }
}

void RecordComposer::writeProgrammes()
{
    const QString sig = text(Field::sig);
    const QString sigInfo = text(Field::sig_info);
    // The entry's own pair counts only when both halves are filled; with just one of them the pair
    // stays open for a reference below.
    bool sigWritten = !sig.isEmpty() && !sigInfo.isEmpty();
    if (sigWritten)
        writeSigPair("SIG", "SIG_INFO", sig, sigInfo);
    const QString mySig = text(Field::my_sig);
    const QString mySigInfo = text(Field::my_sig_info);
    bool mySigWritten = !mySig.isEmpty() && !mySigInfo.isEmpty();
    if (mySigWritten)
        writeSigPair("MY_SIG", "MY_SIG_INFO", mySig, mySigInfo);

    // The call order ranks the programmes: POTA, then SOTA, then WWFF. An entry with a POTA and a
    // SOTA reference gets both reference fields, but SIG is "POTA" and SIG_INFO the POTA
    // reference. The own side has a flag of its own, so it may name another programme.
    writeReference("POTA_REF", text(Field::pota), "SIG", "SIG_INFO", "POTA", sigWritten);
    writeReference("MY_POTA_REF", text(Field::my_pota), "MY_SIG", "MY_SIG_INFO", "POTA", mySigWritten);
    writeReference("SOTA_REF", text(Field::sota), "SIG", "SIG_INFO", "SOTA", sigWritten);
    writeReference("MY_SOTA_REF", text(Field::my_sota), "MY_SIG", "MY_SIG_INFO", "SOTA", mySigWritten);
    writeReference("WWFF_REF", text(Field::wwff), "SIG", "SIG_INFO", "WWFF", sigWritten);
    writeReference("MY_WWFF_REF", text(Field::my_wwff), "MY_SIG", "MY_SIG_INFO", "WWFF", mySigWritten);
}

void RecordComposer::writeGrid(QByteArrayView gridTag, QByteArrayView listTag, const QString &grid)
{
    if (grid.isEmpty())
        return;
    if (!holdsComma(grid)) {
        m_sink.text(gridTag, grid);
        return;
    }
    // "JO62,JO72" gives the grid tag "JO62" and the list tag the whole text, so a reader that
    // knows only the single grid still gets one.
    m_sink.text(gridTag, textBeforeFirstComma(grid));
    m_sink.text(listTag, grid);
}

void RecordComposer::writeContestAndPosition()
{
    m_sink.text("CONTEST_ID", text(Field::contest_id));
    // A serial of 0 counts as unset. The number and the exchange string are separate sources, so
    // either may appear without the other.
    if (m_qso.srx_numeric() != 0)
        m_sink.ascii("SRX", AdifNumberText::ofInteger(m_qso.srx_numeric()).view());
    if (m_qso.stx_numeric() != 0)
        m_sink.ascii("STX", AdifNumberText::ofInteger(m_qso.stx_numeric()).view());
    m_sink.text("SRX_STRING", text(Field::srx));
    m_sink.text("STX_STRING", text(Field::stx));

    writeGrid("GRIDSQUARE", "VUCC_GRIDS", text(Field::grid));
    // 0 degrees means no position here, so a latitude or longitude of exactly 0 is left out; each
    // is judged by itself.
    if (const double latitude = finiteOrZero(m_qso.latitude()); latitude != 0.0)
        m_sink.text("LAT", AdifLocation::encodeAdifLatitude(latitude));
    if (const double longitude = finiteOrZero(m_qso.longitude()); longitude != 0.0)
        m_sink.text("LON", AdifLocation::encodeAdifLongitude(longitude));
    if (const double distance = finiteOrZero(m_qso.distance()); distance != 0.0)
        m_sink.ascii("DISTANCE", frequencyForm(distance).view());
}

void RecordComposer::writeOwnStation()
{
    writeGrid("MY_GRIDSQUARE", "MY_VUCC_GRIDS", text(Field::my_grid));
    m_sink.text("OPERATOR", text(Field::my_call));
    m_sink.text("MY_RIG", text(Field::my_rig));
    m_sink.text("EMAIL", text(Field::email));
    m_sink.text("WEB", text(Field::url));

    // ext_val_1 holds the own county and ext_val_2 the own state; AdxRecordTransfer fills them the
    // same way.
    const QString ownCounty = text(Field::ext_val_1);
    const QString ownState = text(Field::ext_val_2);
    m_sink.text("MY_STATE", ownState);
    const DxccPtr station = m_host->station_dxcc();
    // Without station data the entity is 0, which shuts off both MY_CNTY and MY_DXCC below.
    const qint32 stationEntity = station ? station->dxcc_numeric : 0;
    // Unlike CNTY there is no form without the state: a county with no state, or in another
    // entity, is not written here.
    if (!ownCounty.isEmpty() && !ownState.isEmpty() && ownCountyCarriesState(stationEntity))
        m_sink.text("MY_CNTY", ownState + u',' + ownCounty);
    // An entity above 0 also proves that station is not null, which the next line relies on.
    if (!ownState.isEmpty() && stationEntity > 0)
        m_sink.text("MY_DXCC", station->dxccCode);
}

void RecordComposer::writeCommentItem(const QString &comments, const QString &item, QByteArrayView tag)
{
    m_sink.text(tag, TextLines::extractTag(comments, item));
}

// Fields without a place in the log entry travel in the comment as "TAG:value"
// items; they are written back as fields of their own.
void RecordComposer::writeComment()
{
    const QString comments = text(Field::comments);
    if (comments.isEmpty())
        return;
    m_sink.text("COMMENT", comments);
    // Each item has the form "TAG:value", so a comment without a colon cannot hold one and the
    // searches are skipped.
    if (!comments.contains(u':'))
        return;

    const QString stationCall =
        CallSign::cleanCombinedCallSign(TextLines::extractTag(comments, QStringLiteral("STATION_CALLSIGN:")));
    m_sink.text("STATION_CALLSIGN", stationCall);
    // The comment's item stands in only when the entry's own field is empty, so a filled field is
    // not overruled by older comment text. The state and the four SIG items below follow the same
    // rule, each by its own field.
    if (text(Field::ext_val_1).isEmpty())
        writeCommentItem(comments, QStringLiteral("MY_CNTY:"), "MY_CNTY");
    if (text(Field::ext_val_2).isEmpty())
        writeCommentItem(comments, QStringLiteral("MY_STATE:"), "MY_STATE");
    writeCommentItem(comments, QStringLiteral("POTA_REF:"), "POTA_REF");
    writeCommentItem(comments, QStringLiteral("MY_POTA_REF:"), "MY_POTA_REF");
    writeCommentItem(comments, QStringLiteral("WWFF_REF:"), "WWFF_REF");
    writeCommentItem(comments, QStringLiteral("MY_WWFF_REF:"), "MY_WWFF_REF");
    if (text(Field::sig).isEmpty())
        writeCommentItem(comments, QStringLiteral("SIG:"), "SIG");
    if (text(Field::sig_info).isEmpty())
        writeCommentItem(comments, QStringLiteral("SIG_INFO:"), "SIG_INFO");
    if (text(Field::my_sig).isEmpty())
        writeCommentItem(comments, QStringLiteral("MY_SIG:"), "MY_SIG");
    if (text(Field::my_sig_info).isEmpty())
        writeCommentItem(comments, QStringLiteral("MY_SIG_INFO:"), "MY_SIG_INFO");
    // These two have no field of their own in the entry: whatever the SIG
    // fields hold, the comment is their only carrier.
    writeCommentItem(comments, QStringLiteral("MY_IOTA:"), "MY_IOTA");
    writeCommentItem(comments, QStringLiteral("SAT_MODE:"), "SAT_MODE");
}

void RecordComposer::finish()
{
    // The end marker must be the last thing written, as AdifRecordSplitter cuts the text there,
    // and the commit has to follow it so that the caller's buffer holds the whole record.
    m_sink.raw("<EOR>\n");
    m_sink.commit();
}

} // namespace

AdifRecordWriter::AdifRecordWriter(RecordCompletionHost *host)
    : m_host(host)
{
}

// The copy is needed: the view points into a number text that is gone when the function returns.
QByteArray AdifRecordWriter::frequencyText(double value)
{
    return frequencyForm(value).view().toByteArray();
}

QByteArray AdifRecordWriter::shortNumberText(double value)
{
    return generalText(value, 6).view().toByteArray();
}

bool AdifRecordWriter::appendAdifQSO(QByteArray &out, const QSOObject &qso, bool includeAddress,
                                     const AdifDateFormatter *dateFormatter,
                                     const AdifDateFormatter *timeFormatter, const QString &extraFields) const
{
    // The trimmed call is the one tested, written to CALL and passed to the mode check, so a call
    // of blanks only counts as missing. The test comes before the composer exists, which leaves
    // out unchanged on false.
    const QString call = qso.call().trimmed();
    if (call.isEmpty()) {
        debugLog(QStringLiteral("exportAdifQSO:Missing Call Sign - cannot export"));
        return false;
    }
    // This pair is the fallback; either one can be replaced alone, as the two parameters are
    // tested separately below.
    const AdifDateFormatter ownDateFormatter = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter ownTimeFormatter = AdifDateFormatter::createADIFTimeFormatter();

    RecordComposer record(out, qso, m_host);
    record.writeStation(call, includeAddress);
    record.writeTimes(dateFormatter ? *dateFormatter : ownDateFormatter,
                      timeFormatter ? *timeFormatter : ownTimeFormatter);
    record.writeExtraFields(extraFields);
    record.writeFrequenciesAndMode(call);
    record.writeSignalFields();
    record.writeQslFields();
    record.writeEntity();
    record.writeProgrammes();
    record.writeContestAndPosition();
    record.writeOwnStation();
    record.writeComment();
    record.finish();
    return true;
}

void AdifRecordWriter::exportAdifQSO(QIODevice *stream, const QSOObject &qso, bool includeAddress,
                                     const AdifDateFormatter *dateFormatter,
                                     const AdifDateFormatter *timeFormatter, const QString &extraFields) const
{
    QByteArray record;
    // Only a starting size that saves regrowth; a longer record still fits.
    record.reserve(1024);
    // A refused entry or a null stream writes nothing; otherwise the stream gets the complete
    // record in one call.
    if (appendAdifQSO(record, qso, includeAddress, dateFormatter, timeFormatter, extraFields) && stream)
        stream->write(record);
}
