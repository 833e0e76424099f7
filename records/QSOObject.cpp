/*
 * Fills, copies, judges, orders, compares and archives contacts. Texts sit in one block indexed by
 * TextField, and the tables at the top tie those indexes to names, to the archive order and to the
 * fields a new call clears. Times are kept as milliseconds with one reserved value for an absent
 * time, so the comparisons test for that value before doing arithmetic. Archiving runs from
 * encodeWithCoder to bytes and back through initWithCoder, with absent texts and times left out on
 * the way out and restored as absent on the way in.
 */
#include "records/QSOObject.h"

#include "core/CallSign.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "platform/DebugLog.h"
#include "platform/KeyedArchive.h"

#include <QSet>
#include <cmath>

namespace {

using TextField = QSOObject::TextField;

// Indexed by the number of the TextField, so the order must follow the enum exactly. A swapped
// pair would still compile, but would archive two fields under each other's keys; a forgotten last
// entry would be a null pointer.
constexpr const char *textFieldNames[QSOObject::textFieldCount] = {
    "my_grid",        "my_call",      "my_rig",       "my_sota",      "call",
    "first_name",     "last_name",    "street",       "city",         "county",
    "state",          "postal_country", "zip",        "grid",         "dxcc_country",
    "iota",           "sota",         "cq_zone",      "itu",          "ten_ten",
    "skcc",           "email",        "url",          "mode",         "band_rx",
    "band_tx",        "rst_sent",     "rst_received", "qsl_via",      "qsl_sent",
    "qsl_received",   "srx",          "stx",          "comments",     "satellite",
    "contest_id",     "pota",         "my_pota",      "wwff",         "my_wwff",
    "sig",            "my_sig",       "sig_info",     "my_sig_info",  "ext_val_1",
    "ext_val_2",      "ext_val_3",    "ext_val_4",    "imageURLString",
};

// The logged text fields in the order the archive writes them.
constexpr TextField archivedTextOrder[QSOObject::loggedTextFieldCount] = {
    TextField::my_grid,      TextField::my_call,      TextField::my_rig,       TextField::my_sota,
    TextField::pota,         TextField::my_pota,      TextField::wwff,         TextField::my_wwff,
    TextField::sig,          TextField::my_sig,       TextField::sig_info,     TextField::my_sig_info,
    TextField::ext_val_1,    TextField::ext_val_2,    TextField::ext_val_3,    TextField::ext_val_4,
    TextField::call,         TextField::first_name,   TextField::last_name,    TextField::street,
    TextField::city,         TextField::county,       TextField::state,        TextField::postal_country,
    TextField::zip,          TextField::grid,         TextField::dxcc_country, TextField::iota,
    TextField::sota,         TextField::cq_zone,      TextField::itu,          TextField::ten_ten,
    TextField::skcc,         TextField::email,        TextField::url,          TextField::mode,
    TextField::band_rx,      TextField::band_tx,      TextField::rst_sent,     TextField::rst_received,
    TextField::qsl_via,      TextField::qsl_sent,     TextField::qsl_received, TextField::srx,
    TextField::stx,          TextField::comments,     TextField::satellite,    TextField::contest_id,
};

// What describes the worked station rather than the contact itself.
constexpr TextField newCallFields[] = {
    TextField::dxcc_country, TextField::first_name, TextField::last_name, TextField::street,
    TextField::city,         TextField::county,     TextField::state,     TextField::postal_country,
    TextField::zip,          TextField::grid,       TextField::iota,      TextField::sota,
    TextField::cq_zone,      TextField::itu,        TextField::skcc,      TextField::ten_ten,
    TextField::email,        TextField::url,        TextField::qsl_sent,  TextField::qsl_received,
};

// Pairs a bit of confirmed_by with the text whose presence in qsl_received sets it.
struct ConfirmationToken
{
    qint32 bit;
    const char *token;
};

// The eQSL service marks its confirmations with its domain name.
constexpr ConfirmationToken confirmationTokens[] = {
    {QSOObject::ConfirmedByLotw, "LoTW:"},
    {QSOObject::ConfirmedByEqsl, "eqsl.cc"},
    {QSOObject::ConfirmedByCard, "CardC:"},
    {QSOObject::ConfirmedByReceiveQsl, "Receive QSL"},
};

// Without a QString of `other`: the checks below run per contact in award
// passes over the whole log.
bool equalsIgnoringCase(QStringView text, const char *other)
{
    // An empty wanted text matches nothing, not even an empty field.
    const QLatin1String wanted(other);
    // Lengths first: the library's compare orders, so it never stops early
    // on a length that differs.
    return !wanted.isEmpty() && text.size() == wanted.size() && text.compare(wanted, Qt::CaseInsensitive) == 0;
}

// Compares instead of subtracting, since the difference of two 64-bit times can overflow and would
// not fit the int result.
int orderOf(qint64 mine, qint64 theirs)
{
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

int orderOf(double mine, double theirs)
{
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

// QString::compare promises only the sign of its result, while the orderings of this class promise
// exactly -1, 0 or 1.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Absent names are equal to each other and sort after every present name.
int compareNamesAbsentLast(const QString &mine, const QString &theirs)
{
    // Null is tested, not emptiness: an empty name counts as present and so sorts ahead of the
    // other present names, while a null one goes last.
    if (theirs.isNull())
        return mine.isNull() ? 0 : -1;
    if (mine.isNull())
        return 1;
    return sign(mine.compare(theirs, Qt::CaseSensitive));
}

// In megahertz, so 0.00001 is 10 Hz.
constexpr double sameFrequencyMegahertz = 0.00001;
constexpr double millisecondsPerMinute = 60000.0;

// The order of the two times does not matter. 59,999 ms apart gives 0.99998 and passes; 60,000 ms
// gives exactly 1.0 and fails. Callers must rule out absent times first, because subtracting with
// the smallest qint64 can overflow.
bool withinOneMinute(qint64 firstMSecs, qint64 secondMSecs)
{
    return std::fabs(double(firstMSecs - secondMSecs)) / millisecondsPerMinute < 1.0;
}

// Returns false in every case, so that a reader can store the reason and report failure in one
// return statement. A null error pointer just drops the reason.
bool failArchive(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Looking up a key that a QCborMap lacks gives an undefined value; an explicit null in the archive
// is treated the same way.
bool isMissing(const QCborValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString QSOObject::textFieldName(TextField field)
{
    return QLatin1String(textFieldNames[int(field)]);
}

// A new record has no imageURLString yet, so initStrings takes its quick path of copying the whole
// block.
QSOObject::QSOObject()
{
    initStrings();
}

QSOObject::QSOObject(qint64 primaryKey, QSODatabase *database)
    : m_database(database)
    , m_primaryKey(primaryKey)
{
    initStrings();
}

// The database pointer is borrowed, so nothing is closed or deleted here.
QSOObject::~QSOObject() = default;

void QSOObject::initStrings()
{
    // The loops below run over indexes 0 to 47 and rely on imageURLString being number 48, the
    // last. A new logged field must go before it, with both counts raised.
    static_assert(int(TextField::imageURLString) == loggedTextFieldCount
                  && textFieldCount == loggedTextFieldCount + 1);
    // Every record read from a file or a log is made here. Copying texts
    // that are all empty already is a few stores, where setting them one at
    // a time showed in reading; the copy also leaves the one field past the
    // logged ones absent, so it stands in only while that field is.
    static const QSOTextFields emptyTexts = [] {
        QSOTextFields texts;
        for (int field = 0; field < loggedTextFieldCount; ++field)
            texts.setValue(field, QStringLiteral(""));
        return texts;
    }();
    // Assigning the whole block also replaces imageURLString. When that field holds a text, the
    // slower loop below is used so that the text survives.
    if (m_texts.isAbsent(int(TextField::imageURLString))) {
        m_texts = emptyTexts;
        return;
    }
    // One static empty text shared by all fields: no conversion per field.
    static const QString empty = QStringLiteral("");
    for (int field = 0; field < loggedTextFieldCount; ++field)
        m_texts.setValue(field, empty);
}

// Members are copied by hand, so a new member must be added here too, or copies silently keep its
// default. The primary key is left at 0 on purpose. The text block replaces the empty texts from
// the constructor, so absent fields stay absent in the copy.
QSOObject QSOObject::copy() const
{
    QSOObject duplicate;
    duplicate.m_database = m_database;
    duplicate.m_texts = m_texts;
    duplicate.m_qsoStartMSecs = m_qsoStartMSecs;
    duplicate.m_qsoDoneMSecs = m_qsoDoneMSecs;
    duplicate.m_power = m_power;
    duplicate.m_latitude = m_latitude;
    duplicate.m_longitude = m_longitude;
    duplicate.m_txFrequency = m_txFrequency;
    duplicate.m_rxFrequency = m_rxFrequency;
    duplicate.m_azimuth = m_azimuth;
    duplicate.m_elevation = m_elevation;
    duplicate.m_distance = m_distance;
    duplicate.m_srxNumeric = m_srxNumeric;
    duplicate.m_stxNumeric = m_stxNumeric;
    duplicate.m_dxccId = m_dxccId;
    // Read through the atomic accessor, because another thread may be storing new bits during the
    // copy.
    duplicate.m_confirmedBy = confirmed_by();
    return duplicate;
}

QDateTime QSOObject::dateFromMSecs(qint64 msecs)
{
    if (msecs == absentTime)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// Keeps only the instant: a date given in local time comes back from dateFromMSecs as the same
// moment in UTC. Any invalid date becomes the absent value.
qint64 QSOObject::msecsFromDate(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : absentTime;
}

bool QSOObject::qslReceivedStatus() const
{
    return LogFieldRules::qslStatus(textView(TextField::qsl_received));
}

// A qsl_received of exactly "R" or "r" also counts as sent, whatever qsl_sent holds.
bool QSOObject::qslSentStatus() const
{
    return LogFieldRules::qslStatus(textView(TextField::qsl_sent))
           || equalsIgnoringCase(textView(TextField::qsl_received), "R");
}

// A mark in either of the two QSL fields is enough to keep the contact out.
bool QSOObject::ignoreForAwards() const
{
    return LogFieldRules::ignoreQsl(textView(TextField::qsl_sent))
           || LogFieldRules::ignoreQsl(textView(TextField::qsl_received));
}

// The satellite field also marks EME contacts, which must not count as satellite ones. " EME " is
// trimmed and gives false here but true in emeQSO; a blank field gives false in both; any other
// text is taken as a satellite.
bool QSOObject::satelliteQSO() const
{
    const QStringView trimmed = QStringView(textView(TextField::satellite)).trimmed();
    return !trimmed.isEmpty() && !equalsIgnoringCase(trimmed, "eme");
}

bool QSOObject::emeQSO() const
{
    return equalsIgnoringCase(QStringView(textView(TextField::satellite)).trimmed(), "eme");
}

// The call is checked before the times, so a record with several faults logs only the first one.
bool QSOObject::validQSORecord() const
{
    const QString &callSign = textView(TextField::call);
    if (callSign.isEmpty()) {
        debugLog(QStringLiteral("validQSORecord:no call sign"));
        return false;
    }
    if (!CallSign::legalQBCallSignString(callSign)) {
        debugLog(QStringLiteral("validQSORecord:invalid characters in call:[%1]").arg(callSign));
        return false;
    }
    // One of the two times is enough; a contact with only an end time passes.
    if (m_qsoStartMSecs != absentTime || m_qsoDoneMSecs != absentTime)
        return true;
    debugLog(QStringLiteral("validQSORecord:no valid times:[%1]").arg(callSign));
    return false;
}

// Both parts are needed: "AB" and "12" give "AB:12", while a missing group or reference gives an
// empty text rather than a lone colon.
QString QSOObject::sigString() const
{
    const QString group = sig();
    const QString reference = sig_info();
    if (group.isEmpty() || reference.isEmpty())
        return QLatin1String("");
    return group + QLatin1Char(':') + reference;
}

QString QSOObject::mySigString() const
{
    const QString group = my_sig();
    const QString reference = my_sig_info();
    if (group.isEmpty() || reference.isEmpty())
        return QLatin1String("");
    return group + QLatin1Char(':') + reference;
}

// Starts from 0, so a stamp that has gone from qsl_received loses its bit. The bits are gathered
// locally and stored once, so a concurrent reader never sees a half-built set.
void QSOObject::setQSOConfirmedByBitField()
{
    qint32 bits = 0;
    // Read in place and searched for as Latin-1: a log's open sets this on
    // every contact, and a text per token would cost an allocation each.
    const QString &received = textView(TextField::qsl_received);
    // Stamps count only when the field as a whole passes as received. If it does and contains both
    // "LoTW:" and "CardC:", the result is 1 | 4 = 5; with no known stamp it is 0.
    if (!received.isEmpty() && qslReceivedStatus()) {
        for (const ConfirmationToken &token : confirmationTokens) {
            if (received.contains(QLatin1StringView(token.token), Qt::CaseInsensitive))
                bits |= token.bit;
        }
    }
    setConfirmed_by(bits);
}

// Never overwrites an ext_val_3 that already has a value, so a second call changes nothing and
// returns false.
bool QSOObject::updatePostalState()
{
    if (!textView(TextField::ext_val_3).isEmpty())
        return false;
    const QString &stateName = textView(TextField::state);
    if (stateName.isEmpty())
        return false;
    // stateName refers into the text block; the setter takes its argument by value, so the text is
    // copied before the block is changed.
    setExt_val_3(stateName);
    return true;
}

// Texts become empty, not absent. The call, times, frequencies and own-station fields stay, and
// confirmed_by keeps its bits until setQSOConfirmedByBitField is run.
void QSOObject::clearNewCallFields()
{
    m_dxccId = 0;
    for (const TextField field : newCallFields)
        setText(field, QLatin1String(""));
}

// Contacts without a start sort before all dated ones, and tie with each other.
int QSOObject::compareTimesAscending(const QSOObject &other) const
{
    const bool mineAbsent = m_qsoStartMSecs == absentTime;
    const bool theirsAbsent = other.m_qsoStartMSecs == absentTime;
    if (mineAbsent || theirsAbsent)
        return mineAbsent == theirsAbsent ? 0 : (mineAbsent ? -1 : 1);
    return orderOf(m_qsoStartMSecs, other.m_qsoStartMSecs);
}

// Swapping the two records reverses the whole order, so contacts without a start come last here.
int QSOObject::compareTimesDescending(const QSOObject &other) const
{
    return other.compareTimesAscending(*this);
}

// Case matters, and an absent country sorts last; the descending form swaps the records and so
// puts it first.
int QSOObject::compareDxccAscending(const QSOObject &other) const
{
    return compareNamesAbsentLast(dxcc_country(), other.dxcc_country());
}

int QSOObject::compareDxccDescending(const QSOObject &other) const
{
    return other.compareDxccAscending(*this);
}

// Orders by the receive frequency, not by the band_rx text, so a contact whose frequency was left
// at 0 comes before those with a positive one.
int QSOObject::compareBandAscending(const QSOObject &other) const
{
    return orderOf(m_rxFrequency, other.m_rxFrequency);
}

int QSOObject::compareBandDescending(const QSOObject &other) const
{
    return orderOf(other.m_rxFrequency, m_rxFrequency);
}

// Because of the tolerances this is not an equivalence: with starts at 0, 40 and 80 seconds the
// first matches the second and the second the third, but not the first the third. It cannot serve
// as a key for sorting or hashing.
bool QSOObject::isEqualToQSO(const QSOObject &other) const
{
    if (m_qsoStartMSecs == absentTime || other.m_qsoStartMSecs == absentTime)
        return false;
    // Written as a negated "less than" so that a NaN frequency counts as different.
    if (!(std::fabs(m_rxFrequency - other.m_rxFrequency) < sameFrequencyMegahertz))
        return false;
    if (!withinOneMinute(m_qsoStartMSecs, other.m_qsoStartMSecs))
        return false;
    return call().compare(other.call(), Qt::CaseInsensitive) == 0;
}

bool QSOObject::duplicateQSO(const QSOObject *other) const
{
    if (!other || m_qsoStartMSecs == absentTime || other->m_qsoStartMSecs == absentTime)
        return false;
    const QString otherMode = other->mode();
    const QString otherCall = other->call();
    const QString myMode = mode();
    const QString myCall = call();
    // An empty or absent call or mode proves nothing, so two such records are not duplicates even
    // when both lack the same field.
    if (otherMode.isEmpty() || otherCall.isEmpty() || myMode.isEmpty() || myCall.isEmpty())
        return false;
    // No tolerance here, unlike isEqualToQSO: 14.074 and 14.074001 are different contacts.
    if (!(m_rxFrequency - other->m_rxFrequency == 0.0))
        return false;
    if (myMode.compare(otherMode, Qt::CaseInsensitive) != 0)
        return false;
    if (m_qsoStartMSecs != other->m_qsoStartMSecs)
        return false;
    return myCall.compare(otherCall, Qt::CaseInsensitive) == 0;
}

bool QSOObject::sameTime(const QSOObject &other) const
{
    if (m_qsoStartMSecs == absentTime || other.m_qsoStartMSecs == absentTime)
        return false;
    return withinOneMinute(m_qsoStartMSecs, other.m_qsoStartMSecs);
}

// A record without a start is never newer; one with a start is newer than any without.
bool QSOObject::isNewerThan(const QSOObject &other) const
{
    if (m_qsoStartMSecs == absentTime)
        return false;
    if (other.m_qsoStartMSecs == absentTime)
        return true;
    return m_qsoStartMSecs > other.m_qsoStartMSecs;
}

// Written into each archive and demanded again on reading, so changing it would make existing
// archives unreadable.
QString QSOObject::archiveClassName()
{
    return QStringLiteral("QSOObject");
}

// Absent texts and times get no key, while empty texts and zero numbers are written. That is what
// lets initWithCoder tell absent from empty. QCborMap keeps insertion order, so the order of the
// calls below is the order in the bytes.
QCborMap QSOObject::encodeWithCoder() const
{
    QCborMap archive = KeyedArchive::newObject(archiveClassName());
    const auto putText = [&](TextField field) {
        const QString value = text(field);
        if (!value.isNull())
            archive.insert(textFieldName(field), value);
    };
    const auto putDate = [&](const char *key, qint64 msecs) {
        if (msecs != absentTime)
            archive.insert(QLatin1String(key), QCborValue(dateFromMSecs(msecs)));
    };
    const auto putDouble = [&](const char *key, double value) { archive.insert(QLatin1String(key), value); };
    const auto putInteger = [&](const char *key, qint32 value) {
        archive.insert(QLatin1String(key), qint64(value));
    };

    for (const TextField field : archivedTextOrder)
        putText(field);
    putDate("qso_start", m_qsoStartMSecs);
    putDate("qso_done", m_qsoDoneMSecs);
    putDouble("power", m_power);
    putInteger("srx_numeric", m_srxNumeric);
    putInteger("stx_numeric", m_stxNumeric);
    putInteger("dxcc_id", m_dxccId);
    putDouble("latitude", m_latitude);
    putDouble("longitude", m_longitude);
    putDouble("tx_frequency", m_txFrequency);
    putDouble("rx_frequency", m_rxFrequency);
    putDouble("azimuth", m_azimuth);
    putDouble("elevation", m_elevation);
    putDouble("distance", m_distance);
    putInteger("confirmed_by", confirmed_by());
    // Not part of archivedTextOrder, which covers just the 48 logged fields, so it is written
    // separately.
    putText(TextField::imageURLString);
    return archive;
}

// Looks fields up by key, so their order in the archive does not matter and unknown keys are
// ignored. The error text is written only on failure; success is to be judged by the returned
// optional.
std::optional<QSOObject> QSOObject::initWithCoder(const QCborValue &archived, QString *error)
{
    const QString className = KeyedArchive::className(archived);
    if (className != archiveClassName()) {
        failArchive(error, QStringLiteral("not a %1 archive:[%2]").arg(archiveClassName(), className));
        return std::nullopt;
    }
    const QCborMap archive = archived.toMap();

    // Built without initStrings: a key missing from the archive leaves its
    // text absent, as it was when the record was written.
    QSOObject record;
    // The constructor has already made these texts empty, so they are set back to null here.
    // Without this, a field missing from the archive would come back as empty instead of absent.
    for (int field = 0; field < loggedTextFieldCount; ++field)
        record.m_texts.setValue(field, QString());

    // This and the next three readers return true for a missing key, leaving the record's default,
    // and false with the reason set for a value of the wrong type.
    const auto readText = [&](TextField field) {
        const QCborValue value = archive.value(textFieldName(field));
        if (isMissing(value))
            return true;
        if (!value.isString())
            return failArchive(error, QStringLiteral("%1 is not a text").arg(textFieldName(field)));
        // CBOR hands an empty text back as a null string; it was present.
        const QString decoded = value.toString();
        record.setText(field, decoded.isNull() ? QLatin1String("") : decoded);
        return true;
    };
    const auto readDate = [&](const char *key, qint64 *msecs) {
        const QCborValue value = archive.value(QLatin1String(key));
        if (isMissing(value))
            return true;
        const QDateTime date = value.toDateTime();
        // toDateTime gives an invalid date for a value of another type; the second test also
        // refuses a date value that could not be parsed.
        if (!value.isDateTime() || !date.isValid())
            return failArchive(error, QStringLiteral("%1 is not a date").arg(QLatin1String(key)));
        *msecs = msecsFromDate(date);
        return true;
    };
    const auto readDouble = [&](const char *key, double *number) {
        const QCborValue value = archive.value(QLatin1String(key));
        if (isMissing(value))
            return true;
        // A whole number may be stored as a CBOR integer, so both forms are accepted; 14 reads as
        // 14.0.
        if (!value.isDouble() && !value.isInteger())
            return failArchive(error, QStringLiteral("%1 is not a number").arg(QLatin1String(key)));
        *number = value.toDouble();
        return true;
    };
    const auto readInteger = [&](const char *key, qint32 *number) {
        const QCborValue value = archive.value(QLatin1String(key));
        if (isMissing(value))
            return true;
        // Kept at 64 bits until the range is checked: 2147483648 is refused instead of wrapping to
        // a negative number.
        const qint64 wide = value.toInteger();
        if (!value.isInteger() || wide < std::numeric_limits<qint32>::min()
            || wide > std::numeric_limits<qint32>::max())
            return failArchive(error, QStringLiteral("%1 is not a 32-bit integer").arg(QLatin1String(key)));
        *number = qint32(wide);
        return true;
    };

    // Stops at the first bad field, so the error names that one and is not overwritten by later
    // fields.
    bool ok = true;
    for (int field = 0; field < textFieldCount && ok; ++field)
        ok = readText(TextField(field));
    // The confirmation bits are taken as archived, not recomputed from qsl_received. Writing the
    // member directly is fine because no other thread can see this local record yet.
    ok = ok && readDate("qso_start", &record.m_qsoStartMSecs) && readDate("qso_done", &record.m_qsoDoneMSecs)
        && readDouble("power", &record.m_power) && readInteger("srx_numeric", &record.m_srxNumeric)
        && readInteger("stx_numeric", &record.m_stxNumeric) && readInteger("dxcc_id", &record.m_dxccId)
        && readDouble("latitude", &record.m_latitude) && readDouble("longitude", &record.m_longitude)
        && readDouble("tx_frequency", &record.m_txFrequency)
        && readDouble("rx_frequency", &record.m_rxFrequency) && readDouble("azimuth", &record.m_azimuth)
        && readDouble("elevation", &record.m_elevation) && readDouble("distance", &record.m_distance)
        && readInteger("confirmed_by", &record.m_confirmedBy);
    if (!ok)
        return std::nullopt;
    // The record cannot be copied, so it is moved into the optional. Its database is null and its
    // primary key 0.
    return record;
}

QByteArray QSOObject::archiveData() const
{
    return KeyedArchive::encode(encodeWithCoder());
}

// An undefined root means decoding failed. Otherwise initWithCoder checks the class of the root
// and the type of its fields.
std::optional<QSOObject> QSOObject::fromArchiveData(const QByteArray &bytes, QString *error)
{
    const QCborValue root = KeyedArchive::decode(bytes, {archiveClassName()}, error);
    if (root.isUndefined())
        return std::nullopt;
    return initWithCoder(root, error);
}
