/*
 * Converts a placemark to and from a keyed archive and keeps that archive in a cache file.
 * encodeWithCoder and initWithCoder must use the same keys, because files written by one are read
 * by the other. A read gives a complete result or nothing; a field of the wrong kind rejects the
 * whole archive.
 */
#include "station/Placemark.h"

#include "core/CacheFolderIndex.h"
#include "platform/KeyedArchive.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A placemark file holds one small object; anything larger is not ours.
constexpr qint64 largestPlacemarkFile = 64 * 1024;

const QString &className()
{
    static const QString name = QString::fromLatin1(Placemark::archiveClassName);
    return name;
}

// False means a value of the wrong kind. A missing or null key counts as success and leaves the
// field at its default, so an archive without postalCode still loads.
bool readText(const QCborMap &map, const char *key, QString &field)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (value.isString())
        field = value.toString();
    return value.isString() || value.isUndefined() || value.isNull();
}

// Follows the rules of readText, and takes integers too, so a coordinate stored as 10 reads as
// 10.0.
bool readReal(const QCborMap &map, const char *key, double &field)
{
    const QCborValue value = map.value(QLatin1String(key));
    if (value.isDouble() || value.isInteger())
        field = value.toDouble();
    return value.isDouble() || value.isInteger() || value.isUndefined() || value.isNull();
}

} // namespace

QCborMap Placemark::encodeWithCoder() const
{
    QCborMap archive = KeyedArchive::newObject(className());
    archive.insert(QLatin1String("name"), name);
    archive.insert(QLatin1String("locality"), locality);
    archive.insert(QLatin1String("administrativeArea"), administrativeArea);
    archive.insert(QLatin1String("subAdministrativeArea"), subAdministrativeArea);
    archive.insert(QLatin1String("postalCode"), postalCode);
    archive.insert(QLatin1String("country"), country);
    archive.insert(QLatin1String("ISOcountryCode"), isoCountryCode);
    archive.insert(QLatin1String("timeZone"), timeZone);
    archive.insert(QLatin1String("latitude"), latitude);
    archive.insert(QLatin1String("longitude"), longitude);
    return archive;
}

std::optional<Placemark> Placemark::initWithCoder(const QCborValue &archived)
{
    if (!archived.isMap() || KeyedArchive::className(archived) != className())
        return std::nullopt;
    const QCborMap map = archived.toMap();
    Placemark placemark;
    // The chain stops at the first field of the wrong kind; the partly filled local is then
    // discarded.
    const bool ok = readText(map, "name", placemark.name) && readText(map, "locality", placemark.locality)
                    && readText(map, "administrativeArea", placemark.administrativeArea)
                    && readText(map, "subAdministrativeArea", placemark.subAdministrativeArea)
                    && readText(map, "postalCode", placemark.postalCode)
                    && readText(map, "country", placemark.country)
                    && readText(map, "ISOcountryCode", placemark.isoCountryCode)
                    && readText(map, "timeZone", placemark.timeZone)
                    && readReal(map, "latitude", placemark.latitude)
                    && readReal(map, "longitude", placemark.longitude);
    if (!ok)
        return std::nullopt;
    return placemark;
}

std::optional<Placemark> Placemark::readFile(const QString &path)
{
    QFile file(path);
    // A missing file has size 0, so it passes the size test and fails at open. Testing the size
    // first keeps readAll within the limit.
    if (path.isEmpty() || file.size() > largestPlacemarkFile || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QCborValue root = KeyedArchive::decode(file.readAll(), {className()});
    if (root.isArray()) {
        const QCborArray list = root.toArray();
        return list.isEmpty() ? std::nullopt : initWithCoder(list.first());
    }
    return initWithCoder(root);
}

bool Placemark::writeFile(const QString &path) const
{
    // mkpath also succeeds when the folder already exists.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The data goes to a temporary file that replaces the target at commit, so a failed write
    // leaves the old file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(KeyedArchive::encode(encodeWithCoder()));
    // commit also fails after an earlier write error, which is why the result of write is not
    // tested.
    if (!file.commit())
        return false;
    // Noted after the commit, so the index does not learn of a file that was not written. Cache
    // readers ask the index before they touch the disk.
    CacheFolderIndex::shared().noteWritten(path);
    return true;
}
