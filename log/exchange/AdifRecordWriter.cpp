#include "log/exchange/AdifRecordWriter.h"

#include "core/CallSign.h"
#include "core/StringToolkit.h"
#include "log/exchange/AdifAddress.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/AdifEntryPanelHost.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifLocation.h"
#include "log/exchange/AdifModeFields.h"
#include "log/store/QSOObject.h"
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
    return entity == 6 || entity == 291 || entity == 110 || entity == 1;
}

bool ownCountyCarriesState(qint32 entity)
{
    return entity == 6 || entity == 291 || entity == 110;
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

QByteArray numberText(double value, int significantDigits)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, finiteOrZero(value) + 0.0,
                                      std::chars_format::general, significantDigits);
    return QByteArray(digits, result.ptr - digits);
}

QByteArray integerText(qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QByteArray(digits, result.ptr - digits);
}

// Values the writer makes itself are ASCII already: no conversion needed.
void appendAsciiField(QByteArray &out, QByteArrayView tag, QByteArrayView value)
{
    if (value.isEmpty())
        return;
    out.append('<');
    out.append(tag);
    out.append(':');
    out.append(integerText(value.size()));
    out.append('>');
    out.append(value);
    out.append(' ');
}

void appendField(QByteArray &out, QByteArrayView tag, const QString &value)
{
    AdifFieldWriter::appendField(out, tag, value);
}

bool holdsComma(const QString &text)
{
    return text.contains(u',');
}

QString textBeforeFirstComma(const QString &text)
{
    const qsizetype comma = text.indexOf(u',');
    return comma < 0 ? text : text.first(comma);
}

// The eight characters after a stamp token when they are a date.
std::optional<QString> stampDate(const QString &text, qsizetype tokenEnd)
{
    if (tokenEnd + 8 > text.size())
        return std::nullopt;
    const QString date = text.sliced(tokenEnd, 8);
    if (!StringToolkit::validADIFDate(date))
        return std::nullopt;
    return date;
}

// One record under construction; each step writes one group of rows.
class RecordComposer
{
public:
    RecordComposer(QByteArray &out, const QSOObject &qso, AdifEntryPanelHost *host)
        : m_out(out), m_qso(qso), m_host(host)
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

private:
    QString text(Field field) const { return m_qso.text(field); }
    void writeQslReceived(const QString &received);
    void writeSigPair(QByteArrayView sigTag, QByteArrayView infoTag, const QString &sig, const QString &info);
    void writeReference(QByteArrayView refTag, const QString &reference, QByteArrayView sigTag,
                        QByteArrayView infoTag, const char *programme, bool &sigWritten);
    void writeGrid(QByteArrayView gridTag, QByteArrayView listTag, const QString &grid);
    void writeCommentItem(const QString &comments, const QString &item, QByteArrayView tag);
    QString continentOf(qint32 entity) const;

    QByteArray &m_out;
    const QSOObject &m_qso;
    AdifEntryPanelHost *m_host;
};

void RecordComposer::writeStation(const QString &call, bool includeAddress)
{
    appendField(m_out, "CALL", call);
    appendField(m_out, "NAME", StringToolkit::addWithOptionalSpace(text(Field::first_name), text(Field::last_name)));
    appendField(m_out, "QTH", text(Field::city));
    const QString state = text(Field::state);
    appendField(m_out, "STATE", state);
    const QString county = text(Field::county);
    if (!county.isEmpty()) {
        if (countyCarriesState(m_qso.dxcc_id()) && !state.isEmpty())
            appendField(m_out, "CNTY", state + u',' + county);
        else
            appendField(m_out, "CNTY", county);
    }
    if (includeAddress) {
        const QString address = AdifAddress::encodeAdifAddress(&m_qso);
        if (!address.isEmpty()) {
            m_out.append('\n');
            appendField(m_out, "ADDRESS", address);
            m_out.append('\n');
        }
    }
}

void RecordComposer::writeTimes(const AdifDateFormatter &dateFormatter, const AdifDateFormatter &timeFormatter)
{
    const QDateTime start = m_qso.qso_start();
    const QDateTime done = m_qso.qso_done();
    if (!start.isValid() && !done.isValid())
        return;
    const QDateTime on = start.isValid() ? start : done;
    const QDateTime off = done.isValid() ? done : start;
    appendAsciiField(m_out, "QSO_DATE", dateFormatter.bytesFromDate(on));
    appendAsciiField(m_out, "TIME_ON", timeFormatter.bytesFromDate(on));
    appendAsciiField(m_out, "QSO_DATE_OFF", dateFormatter.bytesFromDate(off));
    appendAsciiField(m_out, "TIME_OFF", timeFormatter.bytesFromDate(off));
}

void RecordComposer::writeExtraFields(const QString &extraFields)
{
    if (!extraFields.isEmpty())
        m_out.append(extraFields.toUtf8());
}

void RecordComposer::writeFrequenciesAndMode(const QString &call)
{
    const double tx = finiteOrZero(m_qso.tx_frequency());
    const double rx = finiteOrZero(m_qso.rx_frequency());
    const bool split = tx != 0.0 || m_qso.satelliteQSO() || m_qso.emeQSO();
    if (split)
        appendAsciiField(m_out, "FREQ_RX", AdifRecordWriter::frequencyText(rx));
    appendAsciiField(m_out, "FREQ", AdifRecordWriter::frequencyText(split ? tx : rx));

    const QString bandTx = text(Field::band_tx);
    if (!bandTx.isEmpty())
        appendField(m_out, "BAND", bandTx);
    else if (tx != 0.0)
        appendField(m_out, "BAND", m_host->frequencyToBand(tx));
    const QString bandRx = text(Field::band_rx);
    if (!bandRx.isEmpty())
        appendField(m_out, "BAND_RX", bandRx);
    else if (rx != 0.0)
        appendField(m_out, "BAND_RX", m_host->frequencyToBand(rx));

    const QString mode = text(Field::mode);
    if (!mode.isEmpty())
        AdifModeFields::emitADIFModeCheck(call, mode, &m_out);
}

void RecordComposer::writeSignalFields()
{
    if (const double power = finiteOrZero(m_qso.power()); power != 0.0)
        appendAsciiField(m_out, "TX_PWR", AdifRecordWriter::frequencyText(power));
    if (const double azimuth = finiteOrZero(m_qso.azimuth()); azimuth != 0.0)
        appendAsciiField(m_out, "ANT_AZ", AdifRecordWriter::shortNumberText(azimuth));
    if (const double elevation = finiteOrZero(m_qso.elevation()); elevation != 0.0)
        appendAsciiField(m_out, "ANT_EL", AdifRecordWriter::shortNumberText(elevation));
    if (m_qso.satelliteQSO()) {
        appendField(m_out, "SAT_NAME", text(Field::satellite));
        appendAsciiField(m_out, "PROP_MODE", "SAT");
    } else if (m_qso.emeQSO()) {
        appendAsciiField(m_out, "PROP_MODE", "EME");
    }
    appendField(m_out, "RST_SENT", text(Field::rst_sent));
    appendField(m_out, "RST_RCVD", text(Field::rst_received));
}

void RecordComposer::writeQslFields()
{
    appendField(m_out, "QSL_VIA", text(Field::qsl_via));
    const QString sent = text(Field::qsl_sent);
    if (StringToolkit::validQSLSentEnumeration(sent))
        appendField(m_out, "QSL_SENT", sent.toUpper());
    else if (StringToolkit::qslStatus(sent))
        appendAsciiField(m_out, "QSL_SENT", "Y");
    const QString received = text(Field::qsl_received);
    if (!received.isEmpty())
        writeQslReceived(received);
}

// The received text is an enumeration, or the stamps that confirmations and
// card marking leave in it.
void RecordComposer::writeQslReceived(const QString &received)
{
    if (StringToolkit::validQSLReceivedEnumeration(received)) {
        appendField(m_out, "QSL_RCVD", received.toUpper());
        return;
    }
    if (received.compare(u"V", Qt::CaseInsensitive) == 0) {
        appendAsciiField(m_out, "QSL_RCVD", "Y");
        return;
    }
    static const QString lotwToken = QStringLiteral("LoTW:");
    static const QString eqslToken = QStringLiteral("eqsl.cc");
    static const QString cardToken = QStringLiteral("CardC:");
    if (const qsizetype lotw = received.indexOf(lotwToken); lotw >= 0) {
        appendAsciiField(m_out, "LOTW_QSL_RCVD", "Y");
        if (const std::optional<QString> date = stampDate(received, lotw + lotwToken.size()))
            appendField(m_out, "LOTW_QSLRDATE", *date);
    }
    if (received.contains(eqslToken, Qt::CaseInsensitive))
        appendAsciiField(m_out, "EQSL_QSL_RCVD", "Y");
    if (const qsizetype card = received.indexOf(cardToken); card >= 0) {
        appendAsciiField(m_out, "QSL_RCVD", "Y");
        if (const std::optional<QString> date = stampDate(received, card + cardToken.size()))
            appendField(m_out, "QSLRDATE", *date);
    } else if (received.contains(u"Receive QSL")) {
        appendAsciiField(m_out, "QSL_RCVD", "Y");
    }
}

void RecordComposer::writeEntity()
{
    const qint32 entity = m_qso.dxcc_id();
    appendAsciiField(m_out, "DXCC", integerText(entity));
    appendField(m_out, "COUNTRY", text(Field::dxcc_country));
    if (entity != 0)
        appendField(m_out, "CONT", continentOf(entity));
    // A list of zones or islands has no ADIF form.
    const auto appendSingle = [this](QByteArrayView tag, const QString &value) {
        if (!holdsComma(value))
            appendField(m_out, tag, value);
    };
    appendSingle("CQZ", text(Field::cq_zone));
    appendSingle("IOTA", text(Field::iota));
    appendSingle("ITUZ", text(Field::itu));
    appendSingle("TEN_TEN", text(Field::ten_ten));
    appendField(m_out, "SKCC", text(Field::skcc));
}

QString RecordComposer::continentOf(qint32 entity) const
{
    const DxccPrefixTablesPtr table = m_host->publishedDxccTable();
    if (!table || table->dxccDictionary().isEmpty()) {
        debugLog(QStringLiteral("getContinentForDXCC:Not Loaded"));
        return QString();
    }
    const DxccPtr record = table->dxccDictionary().value(entity);
    return record ? record->continent : QString();
}

void RecordComposer::writeSigPair(QByteArrayView sigTag, QByteArrayView infoTag, const QString &sig,
                                  const QString &info)
{
    appendField(m_out, sigTag, sig);
    appendField(m_out, infoTag, info);
}

// A reference field, and the SIG pair that names it unless an earlier source
// already gave the pair: a record carries at most one.
void RecordComposer::writeReference(QByteArrayView refTag, const QString &reference, QByteArrayView sigTag,
                                    QByteArrayView infoTag, const char *programme, bool &sigWritten)
{
    if (reference.isEmpty())
        return;
    appendField(m_out, refTag, reference);
    if (!sigWritten) {
        writeSigPair(sigTag, infoTag, QString::fromLatin1(programme), reference);
        sigWritten = true;
    }
}

void RecordComposer::writeProgrammes()
{
    const QString sig = text(Field::sig);
    const QString sigInfo = text(Field::sig_info);
    bool sigWritten = !sig.isEmpty() && !sigInfo.isEmpty();
    if (sigWritten)
        writeSigPair("SIG", "SIG_INFO", sig, sigInfo);
    const QString mySig = text(Field::my_sig);
    const QString mySigInfo = text(Field::my_sig_info);
    bool mySigWritten = !mySig.isEmpty() && !mySigInfo.isEmpty();
    if (mySigWritten)
        writeSigPair("MY_SIG", "MY_SIG_INFO", mySig, mySigInfo);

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
        appendField(m_out, gridTag, grid);
        return;
    }
    appendField(m_out, gridTag, textBeforeFirstComma(grid));
    appendField(m_out, listTag, grid);
}

void RecordComposer::writeContestAndPosition()
{
    appendField(m_out, "CONTEST_ID", text(Field::contest_id));
    if (m_qso.srx_numeric() != 0)
        appendAsciiField(m_out, "SRX", integerText(m_qso.srx_numeric()));
    if (m_qso.stx_numeric() != 0)
        appendAsciiField(m_out, "STX", integerText(m_qso.stx_numeric()));
    appendField(m_out, "SRX_STRING", text(Field::srx));
    appendField(m_out, "STX_STRING", text(Field::stx));

    writeGrid("GRIDSQUARE", "VUCC_GRIDS", text(Field::grid));
    if (const double latitude = finiteOrZero(m_qso.latitude()); latitude != 0.0)
        appendField(m_out, "LAT", AdifLocation::encodeAdifLatitude(latitude));
    if (const double longitude = finiteOrZero(m_qso.longitude()); longitude != 0.0)
        appendField(m_out, "LON", AdifLocation::encodeAdifLongitude(longitude));
    if (const double distance = finiteOrZero(m_qso.distance()); distance != 0.0)
        appendAsciiField(m_out, "DISTANCE", AdifRecordWriter::frequencyText(distance));
}

void RecordComposer::writeOwnStation()
{
    writeGrid("MY_GRIDSQUARE", "MY_VUCC_GRIDS", text(Field::my_grid));
    appendField(m_out, "OPERATOR", text(Field::my_call));
    appendField(m_out, "MY_RIG", text(Field::my_rig));
    appendField(m_out, "EMAIL", text(Field::email));
    appendField(m_out, "WEB", text(Field::url));

    const QString ownCounty = text(Field::ext_val_1);
    const QString ownState = text(Field::ext_val_2);
    appendField(m_out, "MY_STATE", ownState);
    const DxccPtr station = m_host->station_dxcc();
    const qint32 stationEntity = station ? station->dxcc_numeric : 0;
    if (!ownCounty.isEmpty() && !ownState.isEmpty() && ownCountyCarriesState(stationEntity))
        appendField(m_out, "MY_CNTY", ownState + u',' + ownCounty);
    if (!ownState.isEmpty() && stationEntity > 0)
        appendField(m_out, "MY_DXCC", station->dxccCode);
}

void RecordComposer::writeCommentItem(const QString &comments, const QString &item, QByteArrayView tag)
{
    appendField(m_out, tag, StringToolkit::extractTag(comments, item));
}

// Fields without a place in the log entry travel in the comment as "TAG:value"
// items; they are written back as fields of their own.
void RecordComposer::writeComment()
{
    const QString comments = text(Field::comments);
    if (comments.isEmpty())
        return;
    appendField(m_out, "COMMENT", comments);
    if (!comments.contains(u':'))
        return;

    const QString stationCall =
        CallSign::cleanCombinedCallSign(StringToolkit::extractTag(comments, QStringLiteral("STATION_CALLSIGN:")));
    appendField(m_out, "STATION_CALLSIGN", stationCall);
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

} // namespace

AdifRecordWriter::AdifRecordWriter(AdifEntryPanelHost *host)
    : m_host(host)
{
}

QByteArray AdifRecordWriter::frequencyText(double value)
{
    return numberText(value, 16);
}

QByteArray AdifRecordWriter::shortNumberText(double value)
{
    return numberText(value, 6);
}

bool AdifRecordWriter::appendAdifQSO(QByteArray &out, const QSOObject &qso, bool includeAddress,
                                     const AdifDateFormatter *dateFormatter,
                                     const AdifDateFormatter *timeFormatter, const QString &extraFields) const
{
    const QString call = qso.call().trimmed();
    if (call.isEmpty()) {
        debugLog(QStringLiteral("exportAdifQSO:Missing Call Sign - cannot export"));
        return false;
    }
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
    out.append("<EOR>\n");
    return true;
}

void AdifRecordWriter::exportAdifQSO(QIODevice *stream, const QSOObject &qso, bool includeAddress,
                                     const AdifDateFormatter *dateFormatter,
                                     const AdifDateFormatter *timeFormatter, const QString &extraFields) const
{
    QByteArray record;
    record.reserve(1024);
    if (appendAdifQSO(record, qso, includeAddress, dateFormatter, timeFormatter, extraFields) && stream)
        stream->write(record);
}
