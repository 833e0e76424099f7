/*
 * Reads a station's elements into text fields and rates how closely the position among them can be
 * relied on. One table ties an element name to a member; describeRecord() feeds it to the model
 * class builder, and modelClassDescription() builds and registers the result on first use. The
 * checks then work on the stored text and change nothing: checkGeolocValidity() weighs the geoloc
 * word against hasValidPosition(), the grid or the entity number and returns a rating, with 0 for
 * a refusal.
 */
#include "lookup/QRZRecord.h"

#include "core/GridSquare.h"

#include <iterator>

namespace {

// One row of the table: the element's name in the XML and the member that receives its text.
// describeRecord() forms the setter name from fieldName when setter is null.
struct FieldDescription
{
    const char *element;
    const char *setter; // nullptr: "set" + the field name with a capital
    QString QRZRecord::*member;
    const char *fieldName;
};

// #field makes text of the member's name, so the name and the member pointer in a row can't drift
// apart. "class" is a C++ keyword, which is why that element needs a member with another name.
#define QRZ_FIELD(element, field) {element, nullptr, &QRZRecord::field, #field}
#define QRZ_NAMED(element, setter, field) {element, setter, &QRZRecord::field, #field}

const FieldDescription recordFields[] = {
    QRZ_FIELD("call", call),         QRZ_FIELD("aliases", aliases),
    QRZ_FIELD("dxcc", dxcc),         QRZ_FIELD("nickname", nickname),
    QRZ_FIELD("fname", fname),       QRZ_FIELD("name", name),
    QRZ_FIELD("addr1", addr1),       QRZ_FIELD("addr2", addr2),
    QRZ_FIELD("state", state),       QRZ_FIELD("zip", zip),
    QRZ_FIELD("country", country),   QRZ_FIELD("ccode", ccode),
    QRZ_FIELD("lat", lat),           QRZ_FIELD("lon", lon),
    QRZ_FIELD("grid", grid),         QRZ_FIELD("geoloc", geoloc),
    QRZ_FIELD("county", county),     QRZ_FIELD("fips", fips),
    QRZ_FIELD("land", land),         QRZ_FIELD("efdate", efdate),
    QRZ_FIELD("expdate", expdate),   QRZ_FIELD("p_call", p_call),
    QRZ_NAMED("class", "setLicense_class", license_class),
    QRZ_FIELD("codes", codes),       QRZ_FIELD("qslmgr", qslmgr),
    QRZ_FIELD("email", email),       QRZ_FIELD("url", url),
    QRZ_NAMED("u_views", "setViews", views),
    QRZ_FIELD("bio", bio),           QRZ_FIELD("image", image),
    QRZ_FIELD("imageinfo", imageinfo), QRZ_FIELD("serial", serial),
    QRZ_FIELD("moddate", moddate),
    QRZ_NAMED("MSA", "setMsa", msa),
    QRZ_NAMED("AreaCode", "setAreaCode", areaCode),
    QRZ_NAMED("TimeZone", "setTimeZone", timeZone),
    QRZ_NAMED("GMTOffset", "setGmtOffset", gmtOffset),
    QRZ_NAMED("DST", "setDst", dst),
    QRZ_FIELD("eqsl", eqsl),         QRZ_FIELD("mqsl", mqsl),
    QRZ_FIELD("cqzone", cqzone),     QRZ_FIELD("ituzone", ituzone),
    QRZ_FIELD("locref", locref),     QRZ_FIELD("born", born),
    QRZ_FIELD("user", user),         QRZ_FIELD("lotw", lotw),
    QRZ_FIELD("iota", iota),
};

#undef QRZ_FIELD
#undef QRZ_NAMED

// A row added or dropped by accident stops the build here. Change the number together with the
// table and the members.
static_assert(std::size(recordFields) == 47);

XMLModelClass describeRecord()
{
    XMLModelClassBuilder<QRZRecord> builder(QStringLiteral("QRZRecord"));
    for (const FieldDescription &field : recordFields) {
        const QString fieldName = QString::fromLatin1(field.fieldName);
        // Only the first letter is changed: fname gives "setFname" and p_call gives "setP_call".
        const QString setter = field.setter ? QString::fromLatin1(field.setter)
                                            : QStringLiteral("set") + fieldName.left(1).toUpper() + fieldName.mid(1);
        builder.field(QString::fromLatin1(field.element), setter,
                      [member = field.member](QRZRecord &record, const QString &text) { record.*member = text; });
    }
    return builder.build();
}

// Entities too large for a country-level position to stand for a station:
// none, Canada, Asiatic and European Russia, the United States, China, India.
bool tooLargeForItsPosition(qint32 entity)
{
    for (qint32 excluded : {0, 1, 15, 54, 291, 318, 324}) {
        if (entity == excluded)
            return true;
    }
    return false;
}

} // namespace

const XMLModelClass &QRZRecord::modelClassDescription()
{
    // A static local is initialized once even when several threads arrive together, so the class
    // is registered a single time and the returned reference holds for the rest of the run.
    static const XMLModelClass description = [] {
        XMLModelClass built = describeRecord();
        XMLModelObject::registerClass(built);
        return built;
    }();
    return description;
}

bool QRZRecord::hasValidPosition() const
{
    bool latitudeRead = false;
    bool longitudeRead = false;
    const double latitude = lat.toDouble(&latitudeRead);
    const double longitude = lon.toDouble(&longitudeRead);
    return latitudeRead && longitudeRead && qAbs(latitude) <= 90.0 && qAbs(longitude) <= 180.0
        && !(latitude == 0.0 && longitude == 0.0);
}

qint32 QRZRecord::checkGeolocValidity(const QString &call, qint32 spot_dxcc, bool geoloc_debug) const
{
    // Refusals return through this lambda, so the result is 0 whether or not the reason is logged.
    auto reject = [&](const QString &reason) {
        if (geoloc_debug)
            logGeolocError(call, geoloc, reason);
        return 0;
    };
    const QString positionReason = QStringLiteral("invalid lat-lon [%1 %2] Grid:[%3]").arg(lat, lon, grid);
    const bool position = hasValidPosition();
    if (geoloc.isEmpty())
        return reject(QStringLiteral("null geoloc"));
    if (geoloc == QLatin1String("user"))
        return position ? 1 : reject(positionReason);
    if (geoloc == QLatin1String("geocode"))
        return position ? 2 : reject(positionReason);
    // This rating rests on the grid alone; the coordinates may be missing. The "zip" case below
    // accepts either of the two.
    if (geoloc == QLatin1String("grid"))
        return !GridSquare::zeroGrid(grid) ? 3 : reject(QStringLiteral("invalid Grid:[%1]").arg(grid));
    if (geoloc == QLatin1String("zip"))
        return position || !GridSquare::zeroGrid(grid) ? 4 : reject(positionReason);
    if (geoloc == QLatin1String("state"))
        return position ? 5 : reject(positionReason);
    if (geoloc == QLatin1String("dxcc")) {
        if (dxcc.isEmpty())
            return reject(QStringLiteral("no dxcc"));
        // Text that isn't a number gives 0 here. It can equal a spot whose entity is 0, but 0 is
        // in the excluded list, so that pair is refused too. A reply of "230" for a spot in 230
        // gives 6, while "291" for 291 gives 0.
        const qint32 replyEntity = dxcc.toInt();
        if (replyEntity == spot_dxcc && !tooLargeForItsPosition(spot_dxcc))
            return 6;
        return reject(QStringLiteral("qrz: %1 spot: %2 invalid or geographical area too big")
                          .arg(replyEntity, 3, 10, QLatin1Char('0'))
                          .arg(spot_dxcc, 3, 10, QLatin1Char('0')));
    }
    if (geoloc == QLatin1String("none"))
        return reject(QStringLiteral("no geoloc"));
    return reject(QStringLiteral("unknown geoloc"));
}

void QRZRecord::logGeolocError(const QString &, const QString &, const QString &) {}
