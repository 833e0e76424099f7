/*
 * Saves a DX spot to a keyed CBOR map, restores it, and fills a spot's call fields from one call.
 * Saving and restoring share a single walk over the fields, archiveFields, and the SpotArchiver
 * handed to it decides the direction: encodeWithCoder gives it a map to fill, initWithCoder a map
 * to read. When reading, the archiver gathers errors in one flag, which initWithCoder tests after
 * the walk to keep or drop the whole spot.
 */
#include "spots/intake/DXSpotObject.h"

#include "core/CallSign.h"
#include "platform/KeyedArchive.h"

#include <QDateTime>
#include <utility>

namespace {

// One field's way into and out of the archive, so both directions name the
// same keys.
class SpotArchiver
{
public:
    // The constructor chosen fixes the direction: the field methods test m_out alone and otherwise
    // read from m_in. Both maps are held by pointer, so the caller's map must outlive the
    // archiver.
    explicit SpotArchiver(QCborMap *out) : m_out(out) {}
    explicit SpotArchiver(const QCborMap &in) : m_in(&in) {}

    // Writing never clears this; reading clears it for good at the first value that is present but
    // of the wrong kind.
    bool ok() const { return m_ok; }

    void text(const char *key, QString &field)
    {
        if (m_out)
            return void(m_out->insert(QLatin1String(key), field));
        const QCborValue value = read(key);
        if (value.isString())
            field = value.toString();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void flag(const char *key, bool &field)
    {
        if (m_out)
            return void(m_out->insert(QLatin1String(key), field));
        const QCborValue value = read(key);
        if (value.isBool())
            field = value.toBool();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void date(const char *key, QDateTime &field)
    {
        if (m_out) {
            // An invalid date is written as no key at all, so reading leaves the field at its
            // default instead of failing the whole spot.
            if (field.isValid())
                m_out->insert(QLatin1String(key), QCborValue(field.toUTC()));
            return;
        }
        const QCborValue value = read(key);
        // A date-time value that is not valid counts as a wrong kind, not as missing.
        if (value.isDateTime() && value.toDateTime().isValid())
            field = value.toDateTime().toUTC();
        else
            m_ok = m_ok && isAbsent(value);
    }
    void real(const char *key, double &field)
    {
        if (m_out)
            return void(m_out->insert(QLatin1String(key), field));
        const QCborValue value = read(key);
        // Whole numbers are taken too, so an archive holding 14 for megahertz reads as 14.0.
        if (value.isDouble() || value.isInteger())
            field = value.toDouble();
        else
            m_ok = m_ok && isAbsent(value);
    }
    template <typename Integer>
    void integer(const char *key, Integer &field)
    {
        if (m_out)
            return void(m_out->insert(QLatin1String(key), qint64(field)));
        const QCborValue value = read(key);
        // The range is tested before the cast narrows the value: 40000 read for the 16-bit origin
        // fails the spot, where a bare cast would give -25536.
        if (value.isInteger() && std::in_range<Integer>(value.toInteger()))
            field = Integer(value.toInteger());
        else
            m_ok = m_ok && isAbsent(value);
    }

private:
    // A missing key gives undefined, which isAbsent accepts; that is how a missing field is told
    // from a wrong one.
    QCborValue read(const char *key) const { return m_in->value(QLatin1String(key)); }
    static bool isAbsent(const QCborValue &value) { return value.isUndefined() || value.isNull(); }

    QCborMap *m_out = nullptr;
    const QCborMap *m_in = nullptr;
    bool m_ok = true;
};

// The key texts are the stored format. Renaming one makes older archives load that field's default
// with no error, and changing a field's kind, say from text to number, makes them fail as a whole.
// A new field needs one line here for both directions; older archives, lacking its key, still
// load.
void archiveFields(DXSpotObject &spot, SpotArchiver &archiver)
{
    archiver.integer("origin", spot.origin);
    archiver.flag("lotw", spot.lotw);
    archiver.text("qsl_via", spot.qsl_via);
    archiver.integer("dxcc_id", spot.dxcc_id);
    archiver.text("combinedCallsign", spot.combinedCallsign);
    archiver.text("baseCall", spot.baseCall);
    archiver.text("dxcc_country", spot.dxcc_country);
    archiver.text("grid", spot.grid);
    archiver.text("state", spot.state);
    archiver.text("mode", spot.mode);
    archiver.integer("mode_type", spot.mode_type);
    archiver.integer("band_numeric", spot.band_numeric);
    archiver.text("continent", spot.continent);
    archiver.date("worked", spot.worked);
    archiver.text("first_name", spot.first_name);
    archiver.flag("log_first_name_override", spot.log_first_name_override);
    archiver.integer("callStatus", spot.callStatus);
    archiver.integer("dxccStatus", spot.dxccStatus);
    archiver.integer("dxccModeStatus", spot.dxccModeStatus);
    archiver.integer("dxccBandStatus", spot.dxccBandStatus);
    archiver.integer("gridStatus", spot.gridStatus);
    archiver.integer("stateStatus", spot.stateStatus);
    archiver.integer("continentStatus", spot.continentStatus);
    archiver.integer("sotaStatus", spot.sotaStatus);
    archiver.integer("potaStatus", spot.potaStatus);
    archiver.integer("wwffStatus", spot.wwffStatus);
    archiver.integer("bandWorkedMap", spot.bandWorkedMap);
    archiver.integer("bandConfirmedMap", spot.bandConfirmedMap);
    archiver.integer("dxccWorkedMap", spot.dxccWorkedMap);
    archiver.integer("dxccConfirmedMap", spot.dxccConfirmedMap);
    archiver.flag("processedSync", spot.processedSync);
    archiver.integer("locator", spot.locator);
    archiver.real("latitude", spot.latitude);
    archiver.real("longitude", spot.longitude);
    archiver.text("iota", spot.iota);
    archiver.text("prefixCall", spot.prefixCall);
    archiver.text("dxde", spot.dxde);
    archiver.text("band", spot.band);
    archiver.text("comments", spot.comments);
    archiver.text("cq_zone", spot.cq_zone);
    archiver.text("itu_zone", spot.itu_zone);
    archiver.text("city", spot.city);
    archiver.text("postal_state", spot.postal_state);
    archiver.text("source", spot.source);
    archiver.text("reportingCountry", spot.reportingCountry);
    archiver.flag("dxde_skimmer", spot.dxde_skimmer);
    archiver.text("skimmer_mode", spot.skimmer_mode);
    archiver.text("pota", spot.pota);
    archiver.text("skcc", spot.skcc);
    archiver.integer("numeric_suffix", spot.numeric_suffix);
    archiver.real("megahertz", spot.megahertz);
    archiver.real("reportingDistance", spot.reportingDistance);
    archiver.real("reportersDistanceFromMe", spot.reportersDistanceFromMe);
    archiver.real("reportingLatitude", spot.reportingLatitude);
    archiver.real("reportingLongitude", spot.reportingLongitude);
    archiver.integer("minutesFromGMT", spot.minutesFromGMT);
    archiver.integer("dxcluster_flags", spot.dxcluster_flags);
    archiver.integer("native_numeric_mode", spot.native_numeric_mode);
    archiver.flag("eqsl_ag", spot.eqsl_ag);
    archiver.flag("portable", spot.portable);
    archiver.flag("bandsLabelVisible", spot.bandsLabelVisible);
    archiver.flag("dxde_vlmr_customer", spot.dxde_vlmr_customer);
    archiver.flag("alarm_raised", spot.alarm_raised);
    archiver.flag("alarm_hidden", spot.alarm_hidden);
    archiver.flag("workedBandAndMode", spot.workedBandAndMode);
    archiver.date("timestamp", spot.timestamp);
}

} // namespace

DXSpotObject::DXSpotObject() = default;

void DXSpotObject::loadSpotWithCall(const QString &call)
{
    // An empty call leaves all three fields as they were; it does not clear them.
    if (call.isEmpty())
        return;
    combinedCallsign = call;
    baseCall = CallSign::getBaseCall(call);
    prefixCall = CallSign::getPrefixOrSuffixCall(call);
}

QSet<QString> DXSpotObject::archiveClasses()
{
    return {QString::fromLatin1(archiveClassName)};
}

QCborMap DXSpotObject::encodeWithCoder() const
{
    QCborMap archive = KeyedArchive::newObject(QString::fromLatin1(archiveClassName));
    SpotArchiver archiver(&archive);
    // The walk takes the fields by reference; the writer only reads them.
    DXSpotObject copy = *this;
    archiveFields(copy, archiver);
    return archive;
}

std::optional<DXSpotObject> DXSpotObject::initWithCoder(const QCborValue &archived)
{
    if (!archived.isMap() || KeyedArchive::className(archived) != QLatin1String(archiveClassName))
        return std::nullopt;
    // Kept in a named local because the archiver stores only its address; handing it the temporary
    // from toMap() would leave it pointing at a dead map during the walk.
    const QCborMap archive = archived.toMap();
    SpotArchiver archiver(archive);
    DXSpotObject spot;
    archiveFields(spot, archiver);
    // The walk does not stop at a bad field, so the spot may be partly filled by now. It is
    // dropped whole rather than returned with defaults in place of the bad values.
    if (!archiver.ok())
        return std::nullopt;
    return spot;
}
