/*
 * Fills one log entry from the fields of one ADIF record. Each field's name is looked up as a tag
 * and its value offered to six groups of cases, until one takes it. Numbers go straight to the
 * entry, while texts wait in slots marked by two bit masks, one for texts of its own and one for
 * texts shared across the pass; storeTexts then hands them over together. Dates, times and the
 * creator are set aside in m_time, and remarks in m_comments. Fields may come in any order, so
 * several cases look at what is already held before they write.
 */
#include "log/exchange/AdifRecordMapper.h"

#include "core/GridSquare.h"
#include "core/LenientNumber.h"
#include "log/exchange/AdifAddress.h"
#include "log/exchange/AdifFieldTokenizer.h"
#include "log/exchange/AdifLocation.h"
#include "log/exchange/AdifReadPass.h"
#include "platform/DebugLog.h"

#include <bit>
#include <cmath>

namespace {

using Field = QSOObject::TextField;

const QByteArrayView qrzLogbookCreator = "QRZLogbook";

bool isNo(QByteArrayView value)
{
    // Just the single letter counts: "No" in full is taken as a value like another.
    return value.size() == 1 && (value[0] == 'N' || value[0] == 'n');
}

// "MA,Middlesex" gives "Middlesex", and "Middlesex" alone stays as it is. Only the first comma
// splits, so later ones remain in the result.
QByteArrayView afterFirstComma(QByteArrayView value)
{
    const qsizetype comma = value.indexOf(',');
    return comma < 0 ? value : value.sliced(comma + 1);
}

} // namespace

// Every member but mapRecord runs for each field or record and is called from
// this file only: `inline` lets the compiler fold the field groups into the
// dispatch, as it would for functions private to the file.

// Values that repeat from contact to contact are held as one shared text of
// the pass; calls, names, locators and free text repeat too seldom within
// one file to be worth the look-up and the pass's table.
inline bool AdifRecordMapper::isRepeated(Field field)
{
    // A field not listed falls to the default and gets a text of its own, which is correct but
    // uses more memory when its values repeat.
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
        return true;
    default:
        return false;
    }
}

inline void AdifRecordMapper::set(Field field, QByteArrayView value)
{
    // An empty value keeps its own (empty) text: a record holds no slot for it.
    if (isRepeated(field) && !value.isEmpty()) {
        // Null comes back for a value that is too long or not plain ASCII; it then takes the
        // ordinary path below.
        if (const QSOSharedText *shared = m_pass.sharedText(value)) {
            setShared(field, shared);
            return;
        }
    }
    setText(field, QString::fromUtf8(value));
}

// Hands the waiting texts to the entry and empties the slots, so a further call with nothing new
// does nothing. It can run more than once for a record, since an ADDRESS field needs the earlier
// texts in place.
void AdifRecordMapper::storeTexts()
{
    if ((m_textsSet | m_sharedSet) == 0)
        return;
    // The joined mask names the fields being set, and m_sharedSet tells which of them come from
    // m_shared instead of texts().
    m_qso->setTexts(m_textsSet | m_sharedSet, texts(), m_sharedSet, m_shared, m_pass.arena());
    endTexts();
}

void AdifRecordMapper::endTexts()
{
    // Visits the set bits from the lowest up: with mask 10 (binary 1010) it ends slot 1, the mask
    // becomes 8, then it ends slot 3 and the mask becomes 0. Slots whose bit is clear hold no
    // QString and must not be destroyed.
    for (quint64 rest = m_textsSet; rest; rest &= rest - 1)
        texts()[std::countr_zero(rest)].~QString();
    m_textsSet = 0;
    // Shared texts are borrowed from the pass, so forgetting their bits is enough. Both masks must
    // be cleared here, or the next call would destroy the same strings again.
    m_sharedSet = 0;
}

inline void AdifRecordMapper::finishTexts()
{
    // Joined once the last field is read, because comments, notes and labelled items may be spread
    // over the whole record.
    if (!m_comments.isEmpty())
        setText(Field::comments, m_comments.joinedWith(current(Field::comments)));
    // Blanks can only be at the ends: most calls have none to trim.
    const QString &call = current(Field::call);
    // The test for empty comes first because front() and back() need at least one character.
    if (!call.isEmpty() && (call.front().isSpace() || call.back().isSpace()))
        setText(Field::call, call.trimmed());
}

// Returns true when at least one field was taken. The texts are then still waiting in their slots
// and reach the entry with storeTexts.
bool AdifRecordMapper::mapRecord(QByteArrayView record)
{
    AdifFieldTokenizer tokenizer(record);
    AdifField field;
    bool recognised = false;
    while (tokenizer.next(field)) {
        // A field without data is passed over, so it neither clears a value read earlier nor makes
        // the record count as recognised.
        if (field.tag.isEmpty() || field.data.isEmpty())
            continue;
        const AdifImportTag tag = AdifImportTags::lookup(field.tag);
        if (tag != AdifImportTag::Unknown && map(tag, field.data))
            recognised = true;
    }
    // Nothing was taken, so there are no comments to join and no call to trim.
    if (!recognised)
        return false;
    finishTexts();
    return true;
}

// Band names are a few letters: upper-cased on the stack, they reach the
// shared buffers of the pass without a temporary copy on the heap.
inline void AdifRecordMapper::setBand(Field field, QByteArrayView value)
{
    // " 20m " becomes "20M". Trimming comes before the length test, so surrounding blanks do not
    // push a short name onto the slower path.
    const QByteArrayView name = value.trimmed();
    char upper[16];
    if (name.size() > qsizetype(sizeof upper)) {
        set(field, name.toByteArray().toUpper());
        return;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Only a to z change; the bytes of other UTF-8 characters pass through unharmed.
        upper[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    set(field, QByteArrayView(upper, name.size()));
}

inline bool AdifRecordMapper::map(AdifImportTag tag, QByteArrayView value)
{
    // No tag stands in two groups, so their order decides speed and not the result. A tag that its
    // own group refuses runs through the remaining ones and ends as false.
    return mapStationField(tag, value) || mapContactField(tag, value) || mapConfirmationField(tag, value)
           || mapReferenceField(tag, value) || mapOwnStationField(tag, value) || mapCommentField(tag, value);
}

inline bool AdifRecordMapper::mapStationField(AdifImportTag tag, QByteArrayView value)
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
        // Refused when addresses are not wanted, so a record holding nothing else does not count
        // as recognised.
        if (!m_withAddress)
            return false;
        // The decoder weighs what the entry already holds.
        storeTexts();
        // Works on the entry itself, where texts still waiting in the slots would not be seen;
        // hence storeTexts just before. Texts read after this field gather anew.
        AdifAddress::decodeAdifAddress(QString::fromUtf8(value), m_qso);
        return true;
    case AdifImportTag::STATE:
    // Both tags fill the one state field; if a record has both, the later one stands.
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
        // Known but not stored: the field still counts as recognised.
        return true;
    case AdifImportTag::DXCC:
        m_qso->setDxcc_id(qint32(LenientNumber::leadingInteger(value)));
        return true;
    case AdifImportTag::COUNTRY:
        set(Field::dxcc_country, value);
        return true;
    case AdifImportTag::DXCC_PREF:
        // Set aside in m_time and not written to the entry here.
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

inline bool AdifRecordMapper::mapContactField(AdifImportTag tag, QByteArrayView value)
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
    // Replaces a mode already read, while MODE below gives way to one. With MODE "MFSK" and
    // SUBMODE "FT4" the entry gets "FT4" in either order.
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
        // Passed on with a label that keeps the tag's name, like AGE and MY_ANTENNA in
        // mapCommentField.
        addItem("SAT_MODE:", value);
        return true;
    case AdifImportTag::QSO_DATE:
        // Dates and times come as separate fields in any order, so the four parts are only noted
        // here and none is converted yet.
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
    // The exchange as text and as number go to different fields, so SRX_STRING and SRX can stand
    // in one record without replacing each other; the same holds for STX.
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

inline bool AdifRecordMapper::mapConfirmationField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::QSL_RCVD:
        // "N" is taken but not stored. Stored, it would fill the field and keep out a confirmation
        // from the two tags below, which write only to an empty one: QSL_RCVD "N" followed by
        // LOTW_QSL_RCVD "Y" gives "Y".
        if (!isNo(value))
            set(Field::qsl_received, value);
        return true;
    case AdifImportTag::EQSL_QSL_RCVD:
    case AdifImportTag::LOTW_QSL_RCVD:
        if (!isNo(value))
            setWhenEmpty(Field::qsl_received, value);
        return true;
    case AdifImportTag::LOTW_QSLRDATE:
        // The date itself is not kept: its presence says that the contact is confirmed, and an
        // answer already held is left alone.
        setWhenEmpty(Field::qsl_received, "Y");
        return true;
    case AdifImportTag::QSLRDATE:
    case AdifImportTag::APP_QRZLOG_QSLDATE:
        set(Field::qsl_received, value);
        return true;
    case AdifImportTag::APP_QRZLOG_LOGID:
        // This tag marks the record as one of QRZ Logbook, so it names the creator as PROGRAMID
        // would.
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

// Each tag here has a field of its own, so their order in the record does not matter.
inline bool AdifRecordMapper::mapReferenceField(AdifImportTag tag, QByteArrayView value)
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

inline bool AdifRecordMapper::mapOwnStationField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    // The station's call replaces one taken from OPERATOR, and OPERATOR below fills only an empty
    // field, so STATION_CALLSIGN wins in either order.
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
        // Counts as recognised, but its value is not stored.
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
    // The own state has its own field, apart from the county above, which is why the county can
    // drop its prefix.
    case AdifImportTag::MY_STATE:
        set(Field::ext_val_2, value);
        return true;
    default:
        return false;
    }
}

inline bool AdifRecordMapper::mapCommentField(AdifImportTag tag, QByteArrayView value)
{
    switch (tag) {
    case AdifImportTag::AGE:
        addItem("AGE:", value);
        return true;
    case AdifImportTag::COMMENT:
        // Comments and notes are handed to m_comments as two kinds; finishTexts joins them into
        // the comments field.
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
inline void AdifRecordMapper::mapCall(QByteArrayView value)
{
    // The common case goes through set without building a second string. Otherwise each underscore
    // in the call is replaced, so one ending in "_P" comes out ending in "/P".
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

inline void AdifRecordMapper::mapName(QByteArrayView value)
{
    // Splits at the first blank only: "A B C" gives first_name "A" and last_name "B C". Without a
    // blank, last_name is not touched.
    const qsizetype blank = value.indexOf(' ');
    if (blank < 0) {
        set(Field::first_name, value);
        return;
    }
    set(Field::first_name, value.first(blank));
    set(Field::last_name, value.sliced(blank + 1));
}

inline void AdifRecordMapper::mapGridSquare(QByteArrayView value)
{
    // A locator already held stays, and mapVuccGrids writes over one. So a valid VUCC_GRIDS list
    // wins over the single GRIDSQUARE whichever comes first, and an invalid list leaves the single
    // one in place.
    if (!current(Field::grid).isEmpty())
        return;
    QString grid = QString::fromUtf8(value);
    if (!GridSquare::validGrid(grid)) {
        debugLog(QStringLiteral("processADIFImportTagDic:Rejected Invalid GRIDSQUARE:[%1]").arg(grid));
        return;
    }
    // One valid locator passes the list check too.
    m_gridChecked = !grid.contains(u',');
    // Moved last, because the comma test above still needs the text.
    setText(Field::grid, std::move(grid));
}

// The writer puts the whole list of an own grid line beside MY_GRIDSQUARE as
// MY_VUCC_GRIDS; read like VUCC_GRIDS, the list comes back whole.
inline void AdifRecordMapper::mapVuccGrids(Field field, const char *tagName, QByteArrayView value)
{
    QString grids = QString::fromUtf8(value);
    if (GridSquare::validGrids(grids)) {
        setText(field, std::move(grids));
        // Only the contact's grid has this flag: a list for my_grid leaves it as it was, and once
        // true it is not lowered here.
        m_gridChecked = m_gridChecked || field == Field::grid;
    }
    else
        debugLog(QStringLiteral("processADIFImportTagDic:Rejected Invalid %1:[%2]").arg(QLatin1String(tagName), grids));
}

inline void AdifRecordMapper::mapLocation(AdifImportTag tag, QByteArrayView value)
{
    const bool latitude = tag == AdifImportTag::LAT;
    const double degrees = AdifLocation::decodeAdifLocation(value);
    // Exactly 90 and 180 are still accepted. "N095 00.000" decodes to 95 and is turned away as a
    // latitude, while "E095 00.000" is a good longitude. A rejected value is logged and leaves the
    // entry's coordinate unchanged.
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
