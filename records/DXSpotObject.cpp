/*
 * Compares, annotates, colours and archives a single spot, and works out the great-circle points
 * from its reporter to its station. Archiving runs through SpotArchiver: walkSpotFields hands it
 * the fields in a fixed order, and the constructor chosen decides whether they go to a map or a
 * stream, are read back, or are only noted. spotFieldTable() makes the noting pass once over a
 * fresh spot; the stream writer uses the result to leave fields out, the reader to find entries by
 * position. An archiver therefore serves one walk, from the first field to the last.
 */
#include "records/DXSpotObject.h"

#include "core/CallSign.h"
#include "core/GreatCircle.h"
#include "core/StringToolkit.h"
#include "platform/KeyedArchive.h"
#include "records/DXSpotFieldWalk.h"
#include "records/QSOObject.h"

#include <QCborArray>
#include <QCborStreamWriter>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {


void appendTo(QCborStreamWriter &writer, const QString &value) { writer.append(value); }
void appendTo(QCborStreamWriter &writer, bool value) { writer.append(value); }
void appendTo(QCborStreamWriter &writer, double value) { writer.append(value); }
void appendTo(QCborStreamWriter &writer, qint64 value) { writer.append(value); }
void appendTo(QCborStreamWriter &writer, const QByteArray &value) { writer.append(value); }
void appendTo(QCborStreamWriter &writer, const QCborValue &value) { value.toCbor(writer); }

// One field's way into and out of the archive, so both directions name the
// same keys. It writes into a map or straight to a stream, and reads a map;
// the walk's position names the field each call is about.
class SpotArchiver
{
public:
    explicit SpotArchiver(QCborMap *out) : m_out(out) {}
    // Leaves out each field that holds the value a new spot starts with
    // (empty, zero, false, none): the reader then keeps that value, and a
    // long list is written and read in a fraction of the bytes.
    explicit SpotArchiver(QCborStreamWriter *writer, const SpotFieldTable &table)
        : m_writer(writer), m_table(&table) {}
    // Notes the keys of the walk in order, and whether the spot's values are
    // empty.
    explicit SpotArchiver(SpotFieldTable *probe) : m_probe(probe) {}
    // Each entry is placed once by its key, so a field is found in one step
    // whatever the order of the map.
    explicit SpotArchiver(const QCborMap &in) : m_in(&in)
    {
        const SpotFieldTable &table = spotFieldTable();
        // Each slot starts at the end iterator, which read() takes as no entry. The iterators and
        // m_in point into the caller's map, so that map must outlive the archiver unchanged.
        m_entries.assign(table.startsEmpty.size(), in.constEnd());
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            // Keys outside the walk give -1 and are passed over without failing the read.
            const int field = table.indexOfKey.value(it.key().toString(), -1);
            if (field >= 0)
                m_entries[field] = it;
        }
    }

    // Turns false at the first entry of a wrong type or range and stays so. The walk still runs to
    // its end, and initWithCoder then drops the whole spot.
    bool ok() const { return m_ok; }
    bool writing() const { return m_out || m_writer || m_probe; }

    // The other typed calls follow the same pattern: write if there is an output, otherwise read
    // once. A missing entry leaves the field as it was, and an entry of another type fails the
    // archive.
    void text(const char *key, QString &field)
    {
        if (writing())
            return write(key, field.isEmpty(), field);
        const QCborValue value = read(key);
        if (value.isString())
            field = value.toString();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void flag(const char *key, bool &field)
    {
        if (writing())
            return write(key, !field, field);
        const QCborValue value = read(key);
        if (value.isBool())
            field = value.toBool();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void date(const char *key, QDateTime &field)
    {
        if (writing()) {
            // A date never set is left out of every archive.
            if (m_probe)
                return m_probe->add(key, !field.isValid());
            // Dates do not pass through write(), so the position is advanced here. Without this,
            // later fields would be checked against the wrong startsEmpty entry.
            ++m_field;
            if (field.isValid())
                put(key, QCborValue(field.toUTC()));
            return;
        }
        const QCborValue value = read(key);
        if (value.isDateTime() && value.toDateTime().isValid())
            field = value.toDateTime().toUTC();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void real(const char *key, double &field)
    {
        // Negative zero equals 0.0 but is not the value a new spot starts with, so it is not
        // counted as empty and its sign survives.
        if (writing())
            return write(key, field == 0.0 && !std::signbit(field), field);
        const QCborValue value = read(key);
        if (value.isDouble() || value.isInteger())
            field = value.toDouble();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void segments(const char *key, QList<greatCircleSegment> &field)
    {
        if (writing() && field.isEmpty())
            return write(key, true, QCborValue(QCborArray()));
        if (writing()) {
            QCborArray points;
            for (const greatCircleSegment &segment : field)
                points.append(segment.encode());
            return write(key, false, QCborValue(points));
        }
        const QCborValue value = read(key);
        if (!value.isArray()) {
            m_ok = m_ok && isAbsent(value);
            return;
        }
        // Collected apart from the field, so a bad point leaves the field untouched.
        QList<greatCircleSegment> points;
        for (const QCborValue &point : value.toArray()) {
            const std::optional<greatCircleSegment> segment = greatCircleSegment::decode(point);
            if (!segment) {
                m_ok = false;
                return;
            }
            points.append(*segment);
        }
        field = points;
    }
    void bytes(const char *key, QByteArray &field)
    {
        if (writing())
            return write(key, field.isEmpty(), field);
        const QCborValue value = read(key);
        if (value.isByteArray())
            field = value.toByteArray();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void point(const char *key, QPointF &field)
    {
        if (writing())
            return write(key, field.isNull(), QCborValue(QCborArray{field.x(), field.y()}));
        const QCborValue value = read(key);
        const QCborArray xy = value.toArray();
        if (value.isArray() && xy.size() == 2 && isNumber(xy.at(0)) && isNumber(xy.at(1)))
            field = QPointF(xy.at(0).toDouble(), xy.at(1).toDouble());
        else
            m_ok = m_ok && isAbsent(value);
    }
    // An empty lookup record is written as null, so a new spot's archive
    // stays small; null reads back as the record still to be made.
    void record(const char *key, std::shared_ptr<QSOObject> &field)
    {
        if (writing())
            return write(key, !field, field ? QCborValue(field->encodeWithCoder()) : QCborValue());
        const QCborValue value = read(key);
        if (isAbsent(value))
            return;
        std::optional<QSOObject> qso = QSOObject::initWithCoder(value);
        if (qso)
            field = std::make_shared<QSOObject>(std::move(*qso));
        else
            m_ok = false;
    }
    template <typename Integer>
    void integer(const char *key, Integer &field)
    {
        if (writing())
            return write(key, field == 0, qint64(field));
        const QCborValue value = read(key);
        // A number that does not fit the field's type, such as 300 for an 8-bit field, fails the
        // archive instead of being cut down.
        if (value.isInteger() && std::in_range<Integer>(value.toInteger()))
            field = Integer(value.toInteger());
        else
            m_ok = m_ok && isAbsent(value);
    }

private:
    template <typename Value>
    void write(const char *key, bool empty, const Value &value)
    {
        if (m_probe)
            return m_probe->add(key, empty);
        const std::size_t field = m_field++;
        // Both conditions are needed: a zero in a field that starts with another value must be
        // written, or the reader would bring back the starting value. Without a table nothing is
        // left out here.
        if (m_table && empty && field < m_table->startsEmpty.size() && m_table->startsEmpty[field])
            return;
        put(key, value);
    }
    template <typename Value>
    void put(const char *key, const Value &value)
    {
        if (m_writer) {
            m_writer->append(QLatin1String(key));
            appendTo(*m_writer, value);
        } else {
            m_out->insert(QLatin1String(key), QCborValue(value));
        }
    }
    QCborValue read(const char *key)
    {
        // Counts one step per call, so each typed call must read exactly once, even when it then
        // rejects the value.
        const std::size_t field = m_field++;
        if (field < m_entries.size())
            return m_entries[field] == m_in->constEnd() ? QCborValue() : QCborValue(m_entries[field].value());
        return m_in->value(QLatin1String(key));
    }
    static bool isAbsent(const QCborValue &value) { return value.isUndefined() || value.isNull(); }
    static bool isNumber(const QCborValue &value) { return value.isDouble() || value.isInteger(); }

    QCborMap *m_out = nullptr;
    QCborStreamWriter *m_writer = nullptr;
    const SpotFieldTable *m_table = nullptr;
    SpotFieldTable *m_probe = nullptr;
    // The walk's position: the field each call is about.
    std::size_t m_field = 0;
    const QCborMap *m_in = nullptr;
    std::vector<QCborMap::ConstIterator> m_entries;
    bool m_ok = true;
};



// Lets a spotter compare equal with and without the mark: "N0CALL-@" becomes "N0CALL".
QString withoutSkimmerMarks(QString spotter)
{
    return spotter.remove(QStringLiteral("-@"));
}

} // namespace

const SpotFieldTable &spotFieldTable()
{
    // Built on the first call and shared from then on. The probe's constructor must not ask for
    // this table, which is still being built here; only the reading constructor does.
    static const SpotFieldTable table = [] {
        SpotFieldTable walked;
        SpotArchiver probe(&walked);
        DXSpotObject fresh;
        walkSpotFields(fresh, probe);
        return walked;
    }();
    return table;
}

DXSpotObject::DXSpotObject() = default;

void DXSpotObject::loadSpotWithCall(const QString &call)
{
    if (call.isEmpty())
        return;
    // The intake splits a spot's own call again: no self-assignment then.
    if (&call != &combinedCallsign)
        combinedCallsign = call;
    CallSign::splitCall(call, &baseCall, &prefixCall);
}

// Both spots must come from a spot source and agree in call (ignoring case), mode and both
// frequencies; spotter and time are compared last.
bool DXSpotObject::duplicatesSpot(const DXSpotObject &other, bool ignoreTime) const
{
    // In megahertz, so 100 Hz: 14.07400 and 14.07405 count as the same, 14.0740 and 14.0742 do
    // not.
    constexpr double sameFrequency = 0.0001;
    if (!fromSpotSource() || !other.fromSpotSource())
        return false;
    if (combinedCallsign.compare(other.combinedCallsign, Qt::CaseInsensitive) != 0)
        return false;
    if (native_numeric_mode != other.native_numeric_mode)
        return false;
    if (std::fabs(megahertz - other.megahertz) >= sameFrequency
        || std::fabs(qsx_megahertz - other.qsx_megahertz) >= sameFrequency)
        return false;
    // Ignoring the time also ignores who reported the spot, since both tests come after this
    // return.
    if (ignoreTime)
        return true;
    if (withoutSkimmerMarks(dxde) != withoutSkimmerMarks(other.dxde))
        return false;
    // A spot without a time stamp is never within 5 s of another.
    if (!timestamp.isValid() || !other.timestamp.isValid())
        return false;
    return std::llabs(timestamp.msecsTo(other.timestamp)) < 5000;
}

// Looser than duplicatesSpot in that mode, source, spotter and time do not count, but the call
// must match in case as well.
bool DXSpotObject::similarSpot(const DXSpotObject &other) const
{
    return std::fabs(megahertz - other.megahertz) < 0.0001 && combinedCallsign == other.combinedCallsign;
}

// Allows no tolerance: frequencies and time must be equal, and a skimmer mark on the spotter makes
// a difference.
bool DXSpotObject::exactSpot(const DXSpotObject &other) const
{
    return origin == other.origin && combinedCallsign.compare(other.combinedCallsign, Qt::CaseInsensitive) == 0
        && native_numeric_mode == other.native_numeric_mode && megahertz == other.megahertz
        && qsx_megahertz == other.qsx_megahertz && dxde == other.dxde && timestamp == other.timestamp;
}

// Orders the newest first: 12:05 against 12:00 gives -1. A spot without a time comes after the
// dated ones, and two such spots are equal.
int DXSpotObject::compareTimes(const DXSpotObject &other) const
{
    if (!timestamp.isValid())
        return other.timestamp.isValid() ? 1 : 0;
    if (!other.timestamp.isValid())
        return -1;
    if (timestamp == other.timestamp)
        return 0;
    return timestamp > other.timestamp ? -1 : 1;
}

int DXSpotObject::compareTimesReversed(const DXSpotObject &other) const
{
    // Plain negation, so spots without a time come first in this order.
    return -compareTimes(other);
}

double DXSpotObject::distanceFromSpot(const DXSpotObject &other) const
{
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, longitude, latitude, other.longitude, other.latitude);
    return distance;
}

void DXSpotObject::addSpotNote(const QString &note)
{
    if (note.isEmpty())
        return;
    comments = comments.isEmpty() ? note : StringToolkit::addWithOptionalCommaIfNotRedundant(comments, note);
}

void DXSpotObject::addAlarmType(const QString &type)
{
    if (alarms.isEmpty())
        alarms = type;
    else if (!alarms.contains(type))
        alarms = StringToolkit::addWithOptionalComma(alarms, type);
}

void DXSpotObject::addSpotQSOComment(const QString &comment)
{
    // Must come before spotQSO(), which would otherwise create a lookup record just to hold
    // nothing.
    if (comment.isEmpty())
        return;
    QSOObject &record = spotQSO();
    const QString current = record.comments();
    record.setComments(current.isEmpty() ? comment
                                         : StringToolkit::addWithOptionalCommaIfNotRedundant(current, comment));
}

// Creates the record on first use with the call the spot has at that moment; an existing record is
// returned as it is.
QSOObject &DXSpotObject::spotQSO()
{
    if (!spot_qso) {
        spot_qso = std::make_shared<QSOObject>();
        spot_qso->setCall(combinedCallsign);
    }
    return *spot_qso;
}

// The whole message is coloured first so that the report's run, added later, wins. "CQ N0CALL -07"
// with snr -7 gets a run over all 13 characters and one from 10 with length 3. The range is judged
// by snr; the text only gives the place.
ColouredText DXSpotObject::wsjtComments(quint32 wholeMessage, quint32 negativeReport, quint32 positiveReport) const
{
    ColouredText result{comments, {}};
    const bool message = comments.startsWith(QLatin1String("CQ")) || comments.startsWith(QLatin1String("QRZ"))
                      || comments.startsWith(QLatin1String("DE"));
    if (!message)
        return result;
    result.colour(0, comments.size(), wholeMessage);
    const qsizetype minus = comments.indexOf(u'-');
    if (minus >= 0) {
        // Only a weak report is marked; a deep one reads as noise.
        if (snr >= -9 && snr <= 0)
            result.colour(minus, comments.size() - minus, negativeReport);
        // Once a minus is found no plus is looked for, even if the report was left unmarked.
        return result;
    }
    const qsizetype plus = comments.indexOf(u'+');
    if (plus >= 0 && snr >= 0)
        result.colour(plus, comments.size() - plus, positiveReport);
    return result;
}

// Colours words already present in the text and adds none. "LoTW eQSL_AG" with both list flags
// gets runs at 0 (length 4) and 5 (length 7).
ColouredText DXSpotObject::qsl_via_attributed_string(quint32 clusterFlag, quint32 listMember) const
{
    ColouredText result{qsl_via, {}};
    if (qsl_via.isEmpty() || (!lotw && !eqsl_ag && dxcluster_flags == 0))
        return result;
    const QString lotwWord = QStringLiteral("LoTW");
    const QString eqslWord = QStringLiteral("eQSL_AG");
    if (lotw) {
        qsizetype at = qsl_via.indexOf(lotwWord);
        if (at < 0)
            at = qsl_via.indexOf(lotwWord, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.colour(at, lotwWord.size(), listMember);
    }
    if (eqsl_ag) {
        const qsizetype at = qsl_via.indexOf(eqslWord);
        if (at >= 0)
            result.colour(at, eqslWord.size(), listMember);
    }
    // Comes last so that the cluster's colour wins where the word was already coloured as a list
    // member.
    if (dxcluster_flags != 0) {
        const qsizetype at = qsl_via.indexOf(lotwWord, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.colour(at, lotwWord.size(), clusterFlag);
    }
    return result;
}

DXSpotObject DXSpotObject::copy() const
{
    DXSpotObject result = *this;
    result.labelRect2D = QRectF();
    // The assignment above shares the record through its pointer, so without a duplicate an edit
    // to one spot's record would show in the other.
    if (spot_qso)
        result.spot_qso = std::make_shared<QSOObject>(spot_qso->copy());
    return result;
}

void DXSpotObject::calculateSegments()
{
    if (!fromSpotSource() || locator == 0)
        return;
    // A pair of zero coordinates is taken as a position that is not known.
    if ((reportingLatitude == 0.0 && reportingLongitude == 0.0) || (latitude == 0.0 && longitude == 0.0))
        return;
    if (reportingLatitude == latitude && reportingLongitude == longitude)
        return;
    greatCircleSegments.clear();
    const double lat1 = reportingLatitude * degreesToRadians;
    const double lon1 = reportingLongitude * degreesToRadians;
    const double lat2 = latitude * degreesToRadians;
    const double lon2 = longitude * degreesToRadians;
    // Clamped: rounding can take the cosine a hair beyond 1 for close points.
    const double cosine = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1);
    const double d = std::acos(std::clamp(cosine, -1.0, 1.0));
    // Unequal but very close points can still round to no distance, which leaves no arc to divide;
    // the list then stays empty.
    if (d == 0.0)
        return;
    // The arc d is in radians and gets 40 steps per radian, with at least 3. An arc of 1.5 gives
    // 60, and 0.05 gives 2, which is raised to 3: two points between and the end. The starting
    // point is not stored.
    int points = int(d * 40.0);
    if (points < 4)
        points = 3;
    const double step = 1.0 / points;
    for (int i = 1; i < points; ++i) {
        greatCircleSegment segment;
        intermediatePointOnGreatCircle(segment.latitude, segment.longitude, lon1, lat1, lon2, lat2, d, step * i);
        greatCircleSegments.append(segment);
    }
    // The end is taken from the spot itself and not calculated, so the line meets the station
    // without a rounding error.
    greatCircleSegment last;
    last.latitude = latitude;
    last.longitude = longitude;
    greatCircleSegments.append(last);
}

QSet<QString> DXSpotObject::archiveClasses()
{
    return {QString::fromLatin1(archiveClassName), QString::fromLatin1(greatCircleSegment::archiveClassName),
            QSOObject::archiveClassName()};
}

QCborMap DXSpotObject::encodeWithCoder() const
{
    QCborMap archive = KeyedArchive::newObject(QString::fromLatin1(archiveClassName));
    // With no table given, empty and zero fields are written too; only unset dates are missing.
    SpotArchiver archiver(&archive);
    // The walk takes the fields by reference; the writer only reads them.
    DXSpotObject copy = *this;
    walkSpotFields(copy, archiver);
    return archive;
}

void DXSpotObject::encodeWithCoder(QCborStreamWriter &writer) const
{
    // Opened without a length, because the number of fields left out is not known before the walk.
    writer.startMap();
    writer.append(KeyedArchive::classKeyName());
    writer.append(QLatin1String(archiveClassName));
    SpotArchiver archiver(&writer, spotFieldTable());
    // The walk takes the fields by reference; the writer only reads them.
    DXSpotObject copy = *this;
    walkSpotFields(copy, archiver);
    writer.endMap();
}

std::optional<DXSpotObject> DXSpotObject::initWithCoder(const QCborValue &archived)
{
    if (!archived.isMap() || KeyedArchive::className(archived) != QLatin1String(archiveClassName))
        return std::nullopt;
    // Kept in a local variable declared before the archiver, which holds iterators into it during
    // the walk.
    const QCborMap archive = archived.toMap();
    SpotArchiver archiver(archive);
    DXSpotObject spot;
    walkSpotFields(spot, archiver);
    if (!archiver.ok())
        return std::nullopt;
    return spot;
}
