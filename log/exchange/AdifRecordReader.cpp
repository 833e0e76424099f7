#include "log/exchange/AdifRecordReader.h"

#include "core/GridSquare.h"
#include "core/LenientNumber.h"
#include "core/StringToolkit.h"
#include "log/exchange/AdifAddress.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifFieldTokenizer.h"
#include "log/exchange/AdifImportTag.h"
#include "log/exchange/AdifLocation.h"
#include "log/exchange/AdifReadPass.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <QDate>
#include <QList>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using Field = QSOObject::TextField;

constexpr qint64 millisecondsPerDay = 86400000;
constexpr qint64 julianDayOfUnixEpoch = 2440588;
const QByteArrayView qrzLogbookCreator = "QRZLogbook";
const QByteArrayView noonTime = "1200";

// What one record says that has no field of its own in the entry. The views
// point into the record text and live as long as one call of the reader.
struct ADIFTimeObject
{
    QByteArrayView adifCreator;
    QByteArrayView adifDxccPref;
    QByteArrayView adifDateOn;
    QByteArrayView adifDateOff;
    QByteArrayView adifTimeOn;
    QByteArrayView adifTimeOff;
    qint64 adifLogid = 0;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitsValue(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "yyyyMMdd" with "HHmmss" or "HHmm", UTC: milliseconds since the epoch, or
// nothing for a text that is not such a date and time.
std::optional<qint64> adifInstant(QByteArrayView date, QByteArrayView time)
{
    if (date.size() != 8 || (time.size() != 6 && time.size() != 4))
        return std::nullopt;
    const int year = digitsValue(date, 0, 4);
    const int month = digitsValue(date, 4, 2);
    const int day = digitsValue(date, 6, 2);
    const int hour = digitsValue(time, 0, 2);
    const int minute = digitsValue(time, 2, 2);
    const int second = time.size() == 6 ? digitsValue(time, 4, 2) : 0;
    if (year < 1 || !QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    const qint64 days = QDate(year, month, day).toJulianDay() - julianDayOfUnixEpoch;
    return days * millisecondsPerDay + ((hour * 60 + minute) * 60 + second) * qint64(1000);
}

bool isTimeText(QByteArrayView time)
{
    return time.size() == 6 || time.size() == 4;
}

QDateTime utcDate(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

bool isNo(QByteArrayView value)
{
    return value.size() == 1 && (value[0] == 'N' || value[0] == 'n');
}

QByteArrayView afterFirstComma(QByteArrayView value)
{
    const qsizetype comma = value.indexOf(',');
    return comma < 0 ? value : value.sliced(comma + 1);
}

// The comment of the entry is made of the COMMENT fields, the notes fields and
// the "TAG:value" items of fields without a place of their own. They are
// gathered first and joined once the record is read, so that no field's text
// is lost to another that comes later, whatever their order.
class CommentPieces
{
public:
    void addComment(const QString &text) { m_comments.append(text); }
    void addNote(const QString &text) { m_additions.append({text, false}); }
    // Items are kept once: written back from the comment, they come in again.
    void addItem(const QString &text) { m_additions.append({text, true}); }

    bool isEmpty() const { return m_comments.isEmpty() && m_additions.isEmpty(); }
    // The entry's comment with the pieces of the record: `held` is what the
    // entry held before, which the record's COMMENT replaces.
    QString joinedWith(const QString &held) const;

private:
    struct Addition
    {
        QString text;
        bool isItem;
    };
    QStringList m_comments;
    QList<Addition> m_additions;
};

QString CommentPieces::joinedWith(const QString &held) const
{
    if (m_comments.size() == 1 && m_additions.isEmpty())
        return m_comments.first();
    QStringList pieces;
    if (m_comments.isEmpty() && !held.isEmpty())
        pieces.append(held);
    for (const QString &comment : m_comments) {
        if (!pieces.contains(comment))
            pieces.append(comment);
    }
    QString joined = pieces.join(QStringLiteral(", "));
    for (const Addition &addition : m_additions) {
        if (addition.isItem) {
            joined = StringToolkit::addWithOptionalCommaIfNotRedundant(joined, addition.text);
        } else if (!pieces.contains(addition.text)) {
            pieces.append(addition.text);
            joined = StringToolkit::addWithOptionalComma(joined, addition.text);
        }
    }
    return joined;
}

// Maps the fields of one record onto the entry, in the order they come.
class RecordMapper
{
public:
    RecordMapper(QSOObject *qso, bool withAddress, AdifReadPass &pass)
        : m_qso(qso), m_withAddress(withAddress), m_pass(pass)
    {
    }

    // False for a field the reader does not take (so it marks nothing).
    bool map(AdifImportTag tag, QByteArrayView value);
    // Stores the texts gathered so far into the entry, all in one step.
    void storeTexts();
    // Completes the texts that depend on the whole record, then stores them.
    void finishTexts();

    const ADIFTimeObject &times() const { return m_time; }
    // The grid the record set has passed the locator checks already.
    bool gridChecked() const { return m_gridChecked; }

private:
    static quint64 bit(Field field) { return quint64(1) << int(field); }
    // The field's text as the record has set it so far, else the entry's.
    QString current(Field field) const
    {
        return (m_textsSet & bit(field)) ? m_texts[int(field)] : m_qso->text(field);
    }
    void setText(Field field, QString text)
    {
        m_texts[int(field)] = std::move(text);
        m_textsSet |= bit(field);
    }
    void set(Field field, QByteArrayView value) { setText(field, textOf(field, value)); }
    // ADIF band names are case-insensitive ("20m" from many programs); the log
    // keeps the band plan's spelling so both band fields of a contact agree
    // with the band a frequency gives.
    void setBand(Field field, QByteArrayView value) { set(field, value.toByteArray().trimmed().toUpper()); }
    void setWhenEmpty(Field field, QByteArrayView value)
    {
        if (current(field).isEmpty())
            set(field, value);
    }
    QString textOf(Field field, QByteArrayView value);
    void addItem(const char *label, QByteArrayView value)
    {
        m_comments.addItem(QLatin1String(label) + QString::fromUtf8(value));
    }

    bool mapStationField(AdifImportTag tag, QByteArrayView value);
    bool mapContactField(AdifImportTag tag, QByteArrayView value);
    bool mapConfirmationField(AdifImportTag tag, QByteArrayView value);
    bool mapReferenceField(AdifImportTag tag, QByteArrayView value);
    bool mapOwnStationField(AdifImportTag tag, QByteArrayView value);
    bool mapCommentField(AdifImportTag tag, QByteArrayView value);
    void mapCall(QByteArrayView value);
    void mapName(QByteArrayView value);
    void mapGridSquare(QByteArrayView value);
    void mapVuccGrids(Field field, const char *tagName, QByteArrayView value);
    void mapLocation(AdifImportTag tag, QByteArrayView value);

    QSOObject *m_qso;
    bool m_withAddress;
    AdifReadPass &m_pass;
    // Texts are gathered here and stored together: one allocation per record
    // instead of one per field.
    QString m_texts[QSOObject::textFieldCount];
    quint64 m_textsSet = 0;
    bool m_gridChecked = false;
    ADIFTimeObject m_time;
    CommentPieces m_comments;
};

// Values that repeat from contact to contact share one buffer; calls, names,
// locators and free text rarely do and are not worth the look-up.
QString RecordMapper::textOf(Field field, QByteArrayView value)
{
    switch (field) {
    case Field::mode:
    case Field::band_rx:
    case Field::band_tx:
    case Field::rst_sent:
    case Field::rst_received:
    case Field::qsl_sent:
    case Field::qsl_received:
    case Field::qsl_via:
    case Field::dxcc_country:
    case Field::cq_zone:
    case Field::itu:
    case Field::state:
    case Field::county:
    case Field::satellite:
    case Field::contest_id:
    case Field::sig:
    case Field::my_sig:
    case Field::my_call:
    case Field::my_grid:
    case Field::my_rig:
    case Field::ext_val_1:
    case Field::ext_val_2:
    case Field::first_name:
        return m_pass.text(value);
    default:
        return QString::fromUtf8(value);
    }
}

void RecordMapper::storeTexts()
{
    if (m_textsSet == 0)
        return;
    m_qso->setTexts(m_textsSet, m_texts);
    m_textsSet = 0;
}

void RecordMapper::finishTexts()
{
    if (!m_comments.isEmpty())
        setText(Field::comments, m_comments.joinedWith(current(Field::comments)));
    const QString call = current(Field::call);
    const QString trimmed = call.trimmed();
    if (trimmed.size() != call.size())
        setText(Field::call, trimmed);
    // The postal state that completing the entity would copy from the state
    // anyway, set here with the rest to spare the entry one more reallocation.
    if (!trimmed.isEmpty() && current(Field::ext_val_3).isEmpty() && !current(Field::state).isEmpty())
        setText(Field::ext_val_3, current(Field::state));
    storeTexts();
}

bool RecordMapper::map(AdifImportTag tag, QByteArrayView value)
{
    return mapStationField(tag, value) || mapContactField(tag, value) || mapConfirmationField(tag, value)
           || mapReferenceField(tag, value) || mapOwnStationField(tag, value) || mapCommentField(tag, value);
}

bool RecordMapper::mapStationField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::PROGRAMID:
        m_time.adifCreator = value;
        return true;
    case AdifImportTag::CALL:
        mapCall(value);
        return true;
    case AdifImportTag::NAME:
        mapName(value);
        return true;
    case AdifImportTag::ADDRESS:
        if (!m_withAddress)
            return false;
        // The decoder weighs what the entry already holds.
        storeTexts();
        AdifAddress::decodeAdifAddress(QString::fromUtf8(value), m_qso);
        return true;
    case AdifImportTag::STATE:
    case AdifImportTag::VE_PROV:
        set(Field::state, value);
        return true;
    case AdifImportTag::QSL_VIA:
        set(Field::qsl_via, value);
        return true;
    case AdifImportTag::QTH:
        set(Field::city, value);
        return true;
    case AdifImportTag::CONT:
        return true;
    case AdifImportTag::DXCC:
        m_qso->setDxcc_id(qint32(LenientNumber::leadingInteger(value)));
        return true;
    case AdifImportTag::COUNTRY:
        set(Field::dxcc_country, value);
        return true;
    case AdifImportTag::DXCC_PREF:
        m_time.adifDxccPref = value;
        return true;
    case AdifImportTag::CNTY:
        set(Field::county, afterFirstComma(value));
        return true;
    case AdifImportTag::EMAIL:
        set(Field::email, value);
        return true;
    case AdifImportTag::WEB:
        set(Field::url, value);
        return true;
    case AdifImportTag::GRIDSQUARE:
        mapGridSquare(value);
        return true;
    case AdifImportTag::VUCC_GRIDS:
        mapVuccGrids(Field::grid, "VUCC_GRIDS", value);
        return true;
    case AdifImportTag::LAT:
    case AdifImportTag::LON:
        mapLocation(tag, value);
        return true;
    case AdifImportTag::DISTANCE:
        m_qso->setDistance(LenientNumber::leadingDouble(value));
        return true;
    default:
        return false;
    }
}

bool RecordMapper::mapContactField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::FREQ:
        m_qso->setTx_frequency(LenientNumber::leadingDouble(value));
        return true;
    case AdifImportTag::FREQ_RX:
        m_qso->setRx_frequency(LenientNumber::leadingDouble(value));
        return true;
    case AdifImportTag::BAND:
        setBand(Field::band_tx, value);
        return true;
    case AdifImportTag::BAND_RX:
        setBand(Field::band_rx, value);
        return true;
    case AdifImportTag::SUBMODE:
        set(Field::mode, value);
        return true;
    case AdifImportTag::MODE:
    case AdifImportTag::APP_LOTW_MODE:
    case AdifImportTag::APP_LOTW_MODEGROUP:
        // A sub-mode read earlier names the mode more exactly.
        if (!current(Field::mode).isEmpty())
            return false;
        set(Field::mode, value);
        return true;
    case AdifImportTag::TX_PWR:
        m_qso->setPower(LenientNumber::leadingDouble(value));
        return true;
    case AdifImportTag::SAT_NAME:
        set(Field::satellite, value);
        return true;
    case AdifImportTag::SAT_MODE:
        addItem("SAT_MODE:", value);
        return true;
    case AdifImportTag::QSO_DATE:
        m_time.adifDateOn = value;
        return true;
    case AdifImportTag::QSO_DATE_OFF:
        m_time.adifDateOff = value;
        return true;
    case AdifImportTag::TIME_ON:
        m_time.adifTimeOn = value;
        return true;
    case AdifImportTag::TIME_OFF:
        m_time.adifTimeOff = value;
        return true;
    case AdifImportTag::ANT_AZ:
        m_qso->setAzimuth(LenientNumber::leadingDouble(value));
        return true;
    case AdifImportTag::ANT_EL:
        m_qso->setElevation(LenientNumber::leadingDouble(value));
        return true;
    case AdifImportTag::RST_SENT:
        set(Field::rst_sent, value);
        return true;
    case AdifImportTag::RST_RCVD:
        set(Field::rst_received, value);
        return true;
    case AdifImportTag::CONTEST_ID:
        set(Field::contest_id, value);
        return true;
    case AdifImportTag::SRX_STRING:
        set(Field::srx, value);
        return true;
    case AdifImportTag::STX_STRING:
        set(Field::stx, value);
        return true;
    case AdifImportTag::SRX:
        m_qso->setSrx_numeric(qint32(LenientNumber::leadingInteger(value)));
        return true;
    case AdifImportTag::STX:
        m_qso->setStx_numeric(qint32(LenientNumber::leadingInteger(value)));
        return true;
    default:
        return false;
    }
}

bool RecordMapper::mapConfirmationField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::QSL_RCVD:
        if (!isNo(value))
            set(Field::qsl_received, value);
        return true;
    case AdifImportTag::EQSL_QSL_RCVD:
    case AdifImportTag::LOTW_QSL_RCVD:
        if (!isNo(value))
            setWhenEmpty(Field::qsl_received, value);
        return true;
    case AdifImportTag::LOTW_QSLRDATE:
        setWhenEmpty(Field::qsl_received, "Y");
        return true;
    case AdifImportTag::QSLRDATE:
    case AdifImportTag::APP_QRZLOG_QSLDATE:
        set(Field::qsl_received, value);
        return true;
    case AdifImportTag::APP_QRZLOG_LOGID:
        m_time.adifCreator = qrzLogbookCreator;
        m_time.adifLogid = LenientNumber::leadingInteger64(value);
        return true;
    case AdifImportTag::QSL_SENT:
        if (!isNo(value))
            setWhenEmpty(Field::qsl_sent, value);
        return true;
    case AdifImportTag::QSLSDATE:
        set(Field::qsl_sent, value);
        return true;
    default:
        return false;
    }
}

bool RecordMapper::mapReferenceField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::IOTA:
        set(Field::iota, value);
        return true;
    case AdifImportTag::SOTA_REF:
        set(Field::sota, value);
        return true;
    case AdifImportTag::POTA_REF:
        set(Field::pota, value);
        return true;
    case AdifImportTag::WWFF_REF:
        set(Field::wwff, value);
        return true;
    case AdifImportTag::SKCC:
        set(Field::skcc, value);
        return true;
    case AdifImportTag::TEN_TEN:
        set(Field::ten_ten, value);
        return true;
    case AdifImportTag::ITUZ:
        set(Field::itu, value);
        return true;
    case AdifImportTag::CQZ:
        set(Field::cq_zone, value);
        return true;
    case AdifImportTag::SIG_INFO:
        set(Field::sig_info, value);
        return true;
    case AdifImportTag::SIG:
        set(Field::sig, value);
        return true;
    default:
        return false;
    }
}

bool RecordMapper::mapOwnStationField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::STATION_CALLSIGN:
        set(Field::my_call, value);
        return true;
    case AdifImportTag::OPERATOR:
        setWhenEmpty(Field::my_call, value);
        return true;
    case AdifImportTag::MY_GRIDSQUARE:
        set(Field::my_grid, value);
        return true;
    case AdifImportTag::MY_VUCC_GRIDS:
        mapVuccGrids(Field::my_grid, "MY_VUCC_GRIDS", value);
        return true;
    case AdifImportTag::MY_RIG:
        set(Field::my_rig, value);
        return true;
    case AdifImportTag::MY_IOTA:
        return true;
    case AdifImportTag::MY_SOTA_REF:
        set(Field::my_sota, value);
        return true;
    case AdifImportTag::MY_POTA_REF:
        set(Field::my_pota, value);
        return true;
    case AdifImportTag::MY_WWFF_REF:
        set(Field::my_wwff, value);
        return true;
    case AdifImportTag::MY_SIG:
        set(Field::my_sig, value);
        return true;
    case AdifImportTag::MY_SIG_INFO:
        set(Field::my_sig_info, value);
        return true;
    case AdifImportTag::MY_CNTY:
        // Written as "STATE,County" for the entities that name the state:
        // storing it whole would prefix the state once more at every export.
        set(Field::ext_val_1, afterFirstComma(value));
        return true;
    case AdifImportTag::MY_STATE:
        set(Field::ext_val_2, value);
        return true;
    default:
        return false;
    }
}

bool RecordMapper::mapCommentField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::AGE:
        addItem("AGE:", value);
        return true;
    case AdifImportTag::COMMENT:
        m_comments.addComment(QString::fromUtf8(value));
        return true;
    case AdifImportTag::QSL_COMMENT:
    case AdifImportTag::NOTES:
        m_comments.addNote(QString::fromUtf8(value));
        return true;
    case AdifImportTag::MY_ANTENNA:
        addItem("MY_ANTENNA:", value);
        return true;
    case AdifImportTag::APP_NETLOGGER_CLUBMEMBERID:
        addItem("NetLogger_ClubMemberId:", value);
        return true;
    case AdifImportTag::APP_NETLOGGER_NET:
        addItem("NetLogger_Net:", value);
        return true;
    default:
        return false;
    }
}

// Some programs write portable calls with "_" where "/" belongs.
void RecordMapper::mapCall(QByteArrayView value)
{
    if (!value.contains('_')) {
        set(Field::call, value);
        return;
    }
    const QString call = QString::fromUtf8(value);
    QString corrected = call;
    corrected.replace(u'_', u'/');
    debugLog(QStringLiteral("processADIFImportTagDic:call sign:[%1] corrected:[%2]").arg(call, corrected));
    setText(Field::call, corrected);
}

void RecordMapper::mapName(QByteArrayView value)
{
    const qsizetype blank = value.indexOf(' ');
    if (blank < 0) {
        set(Field::first_name, value);
        return;
    }
    set(Field::first_name, value.first(blank));
    setText(Field::last_name, QString::fromUtf8(value.sliced(blank + 1)));
}

void RecordMapper::mapGridSquare(QByteArrayView value)
{
    if (!current(Field::grid).isEmpty())
        return;
    QString grid = QString::fromUtf8(value);
    if (!GridSquare::validGrid(grid)) {
        debugLog(QStringLiteral("processADIFImportTagDic:Rejected Invalid GRIDSQUARE:[%1]").arg(grid));
        return;
    }
    // One valid locator passes the list check too.
    m_gridChecked = !grid.contains(u',');
    setText(Field::grid, std::move(grid));
}

// The writer puts the whole list of an own grid line beside MY_GRIDSQUARE as
// MY_VUCC_GRIDS; read like VUCC_GRIDS, the list comes back whole.
void RecordMapper::mapVuccGrids(Field field, const char *tagName, QByteArrayView value)
{
    QString grids = QString::fromUtf8(value);
    if (GridSquare::validGrids(grids)) {
        setText(field, std::move(grids));
        m_gridChecked = m_gridChecked || field == Field::grid;
    }
    else
        debugLog(QStringLiteral("processADIFImportTagDic:Rejected Invalid %1:[%2]").arg(QLatin1String(tagName), grids));
}

void RecordMapper::mapLocation(AdifImportTag tag, QByteArrayView value)
{
    const bool latitude = tag == AdifImportTag::LAT;
    const double degrees = AdifLocation::decodeAdifLocation(value);
    if (std::abs(degrees) > (latitude ? 90.0 : 180.0)) {
        debugLog(QStringLiteral("processADIFImportTagDic:Rejected Invalid %1:[%2]")
                     .arg(latitude ? QLatin1String("LAT") : QLatin1String("LON"), QString::fromUtf8(value)));
        return;
    }
    if (latitude)
        m_qso->setLatitude(degrees);
    else
        m_qso->setLongitude(degrees);
}

// Start and end of the contact from the dates and times of the record.
void applyTimes(const ADIFTimeObject &scratch, QSOObject *qso)
{
    QByteArrayView dateOn = scratch.adifDateOn;
    QByteArrayView dateOff = scratch.adifDateOff;
    QByteArrayView timeOn = scratch.adifTimeOn;
    QByteArrayView timeOff = scratch.adifTimeOff;
    bool endDateCopied = false;
    if (dateOn.size() == 8 && dateOff.isEmpty()) {
        dateOff = dateOn;
        endDateCopied = true;
    }

    std::optional<qint64> start;
    std::optional<qint64> done;
    if (dateOn.size() == 8) {
        if (isTimeText(timeOn)) {
            start = adifInstant(dateOn, timeOn);
        } else if (timeOn.isEmpty() && timeOff.isEmpty()) {
            // A date alone stands for the middle of that day.
            timeOn = noonTime;
            start = adifInstant(dateOn, timeOn);
        }
    }
    if (dateOff.size() == 8) {
        if (isTimeText(timeOff)) {
            done = adifInstant(dateOff, timeOff);
        } else if (timeOn.isEmpty() && timeOff.isEmpty()) {
            timeOff = noonTime;
            start = adifInstant(dateOff, timeOff);
        }
    }
    if (!start && done)
        start = done;
    if (!done && start)
        done = start;
    // A contact that ran past midnight, written without its end date.
    if (endDateCopied && done && *done < *start)
        *done += millisecondsPerDay;
    if (start)
        qso->setQso_start(utcDate(*start));
    if (done)
        qso->setQso_done(utcDate(*done));
}

void applyPosition(QSOObject *qso, bool gridChecked)
{
    const QString grid = qso->grid();
    if (!grid.isEmpty()) {
        if (qso->latitude() == 0.0 && qso->longitude() == 0.0 && (gridChecked || GridSquare::validGrids(grid))) {
            double longitude = 0.0;
            double latitude = 0.0;
            if (Grid2LatLon(grid.toUpper(), &longitude, &latitude)) {
                qso->setLatitude(latitude);
                qso->setLongitude(longitude);
            }
        }
    } else if (qso->latitude() != 0.0 || qso->longitude() != 0.0) {
        qso->setGrid(LatLon2Grid(qso->latitude(), qso->longitude()));
    }
}

struct ProgrammeFields
{
    Field pota;
    Field sota;
    Field wwff;
};

std::optional<Field> referenceFieldOf(const QString &programme, const ProgrammeFields &fields)
{
    if (programme.compare(u"POTA", Qt::CaseInsensitive) == 0)
        return fields.pota;
    if (programme.compare(u"SOTA", Qt::CaseInsensitive) == 0)
        return fields.sota;
    if (programme.compare(u"WWFF", Qt::CaseInsensitive) == 0)
        return fields.wwff;
    return std::nullopt;
}

void copyReference(QSOObject *qso, const QString &programme, const QString &reference,
                   const ProgrammeFields &fields)
{
    const std::optional<Field> target = referenceFieldOf(programme, fields);
    if (target && qso->text(*target).isEmpty())
        qso->setText(*target, reference);
}

// The reference of a SIG pair also fills the programme's own field; a
// reference without a programme is taken for a park.
void applyProgrammeReferences(QSOObject *qso)
{
    if (!qso->sig_info().isEmpty()) {
        if (qso->sig().isEmpty())
            qso->setSig(QStringLiteral("POTA"));
        copyReference(qso, qso->sig(), qso->sig_info(), {Field::pota, Field::sota, Field::wwff});
    }
    if (!qso->my_sig().isEmpty() && !qso->my_sig_info().isEmpty())
        copyReference(qso, qso->my_sig(), qso->my_sig_info(), {Field::my_pota, Field::my_sota, Field::my_wwff});
}

} // namespace

AdifRecordReader::AdifRecordReader(RecordCompletionHost *host)
    : m_host(host)
{
}

bool AdifRecordReader::importAdifRecord(const QString &record, QSOObject *qso, bool withAddress,
                                        AdifReadPass &pass) const
{
    const QByteArray utf8 = record.toUtf8();
    return importAdifRecord(QByteArrayView(utf8), qso, withAddress, pass);
}

bool AdifRecordReader::importAdifRecord(QByteArrayView record, QSOObject *qso, bool withAddress,
                                        AdifReadPass &pass) const
{
    if (!qso)
        return false;
    // -1 until a DXCC field or a lookup names the entity.
    qso->setDxcc_id(-1);

    RecordMapper mapper(qso, withAddress, pass);
    AdifFieldTokenizer tokenizer(record);
    AdifField field;
    bool recognised = false;
    while (tokenizer.next(field)) {
        if (field.tag.isEmpty() || field.data.isEmpty())
            continue;
        const AdifImportTag tag = AdifImportTags::lookup(field.tag);
        if (tag != AdifImportTag::Unknown && mapper.map(tag, field.data))
            recognised = true;
    }
    if (!recognised)
        return false;
    mapper.finishTexts();

    const ADIFTimeObject &scratch = mapper.times();
    if (!scratch.adifCreator.isEmpty())
        pass.setAdifCreator(QString::fromUtf8(scratch.adifCreator));
    pass.raiseAdifLastLogid(scratch.adifLogid);

    if (qso->call().isEmpty())
        return false;

    completeEntity(qso);
    applyPosition(qso, mapper.gridChecked());
    m_host->fillInQSOBandAndFrequency(qso);
    m_host->fillInMyStationDetails(qso);
    applyTimes(scratch, qso);
    applyProgrammeReferences(qso);
    return qso->validQSORecord();
}

void AdifRecordReader::completeEntity(QSOObject *qso) const
{
    const QString country = qso->dxcc_country();
    if (qso->dxcc_id() == -1 && !country.isEmpty()) {
        const qsizetype number = m_host->getDXCCByName(country);
        if (number >= 0 && number <= std::numeric_limits<qint32>::max())
            qso->setDxcc_id(qint32(number));
    }
    if (qso->dxcc_id() == -1) {
        // The whole-call resolution, so an imported record gets the entity
        // the entry panel shows for the same call.
        if (const DxccPtr entity = m_host->getDXCCFromCombinedCall(qso->call()))
            qso->setDxcc_id(entity->dxcc_numeric);
    }
    if (country.isEmpty() && qso->dxcc_id() != -1) {
        // A number that names no entity leaves the country as the record had it.
        const QString name = m_host->getDXCCName(qso->dxcc_id());
        if (!name.isEmpty() && name != RecordCompletionHost::unknownDxccName)
            qso->setDxcc_country(name);
    }
    qso->updatePostalState();
    if (qso->dxcc_id() == -1) {
        qso->setDxcc_id(0);
        debugLog(QStringLiteral("QSODataSource:importAdifRecord: could not determine a DXCC ID for call:[%1] "
                                "dxcc country:[%2]")
                     .arg(qso->call(), country));
    }
}
