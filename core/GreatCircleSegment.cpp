/*
 * Converts a path point to and from a CBOR map. Both directions share the class name and the two
 * field keys, so changing any of them makes existing archives unreadable or lets their fields
 * decode as 0.
 */
#include "core/GreatCircleSegment.h"

#include "platform/KeyedArchive.h"

namespace {

const QString segmentLongitudeKey = QStringLiteral("longitude");
const QString segmentLatitudeKey = QStringLiteral("latitude");

std::optional<double> decodeDouble(const QCborMap &map, const QString &key)
{
    // A key that is not in the map reads as undefined, which is kept apart from a present value of
    // the wrong type: the first gives 0, the second fails.
    const QCborValue value = map.value(key);
    if (value.isUndefined())
        return 0.0;
    // Integers are accepted as well, since CBOR has a separate type for them.
    if (!value.isDouble() && !value.isInteger())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

QCborMap greatCircleSegment::encode() const
{
    QCborMap map = KeyedArchive::newObject(QString::fromLatin1(archiveClassName));
    map.insert(segmentLongitudeKey, longitude);
    map.insert(segmentLatitudeKey, latitude);
    return map;
}

std::optional<greatCircleSegment> greatCircleSegment::decode(const QCborValue &value)
{
    if (!value.isMap() || KeyedArchive::className(value) != QLatin1String(archiveClassName))
        return std::nullopt;
    const QCborMap map = value.toMap();
    const std::optional<double> decodedLongitude = decodeDouble(map, segmentLongitudeKey);
    const std::optional<double> decodedLatitude = decodeDouble(map, segmentLatitudeKey);
    // One bad field rejects the whole segment, so no half-read point is returned.
    if (!decodedLongitude || !decodedLatitude)
        return std::nullopt;
    greatCircleSegment segment;
    segment.longitude = *decodedLongitude;
    segment.latitude = *decodedLatitude;
    return segment;
}
