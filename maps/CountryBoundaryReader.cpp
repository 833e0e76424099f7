/*
 * Reads polylines from a shapefile in one forward pass. The file header is checked first, then
 * each record is taken as an 8-byte header, a fixed 48-byte block and the rest of its content, and
 * each of its parts becomes one polygon of the result. Nothing seeks, so the reads of a record
 * have to add up to its stated length, or the next record header is taken from the wrong place.
 * Headers are read as big-endian and record contents as little-endian, hence the two integer
 * helpers.
 */
#include "maps/CountryBoundaryReader.h"

#include "platform/DebugLog.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace {

constexpr int headerSize = 100;
constexpr qint32 fileCode = 9994;
constexpr int polyLineHeaderSize = 48;
constexpr qint32 polyLineType = 3;

qint32 bigEndian(const char *bytes) { return qFromBigEndian<qint32>(bytes); }
qint32 littleEndian(const char *bytes) { return qFromLittleEndian<qint32>(bytes); }
double littleEndianDouble(const char *bytes)
{
    // The byte order is settled on the integer form; memcpy then moves the bits into the double
    // without breaking the aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Takes 100 bytes off the file, which leaves it at the first record. Only the file code is
// checked; the other header fields are not looked at.
bool readHeader(QFile &file)
{
    const QByteArray header = file.read(headerSize);
    if (header.size() < headerSize) {
        debugLog(QStringLiteral("readShapeFileHeaderFromFile:Error result:[%1] lSize:[%2]")
                     .arg(QString::asprintf("%08x", unsigned(header.size())))
                     .arg(headerSize));
        debugLog(QStringLiteral("readCountryBoundaries:Error Reading Shape File Header"));
        return false;
    }
    const qint32 code = bigEndian(header.constData());
    if (code != fileCode) {
        debugLog(QStringLiteral("readShapeFileHeaderFromFile:fileCode:[%1]").arg(QString::asprintf("%08x", unsigned(code))));
        debugLog(QStringLiteral("readCountryBoundaries:Error Reading Shape File Header"));
        return false;
    }
    return true;
}

} // namespace

QList<QPolygonF> CountryBoundaryReader::readCountryBoundaries(const QString &path)
{
    QList<QPolygonF> boundaries;
    if (path.isEmpty() || !QFile::exists(path))
        return boundaries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("readCountryBoundaries: Failed to open file, Error:%1(%2) path:%3")
                     .arg(file.errorString())
                     .arg(int(file.error()))
                     .arg(path));
        return boundaries;
    }
    if (!readHeader(file))
        return boundaries;
    for (;;) {
        // The normal end of the file and a cut-off record header both end the loop here, without a
        // log line.
        const QByteArray recordHeader = file.read(8);
        if (recordHeader.size() < 8)
            break;
        const qint32 recordNumber = bigEndian(recordHeader.constData());
        const qint32 contentWords = bigEndian(recordHeader.constData() + 4);
        if (recordNumber < 1 || contentWords < 1) {
            debugLog(QStringLiteral("readShapeRecordHeaderFromFile:Error in recordNumber:[%1] recordLength:[%2]")
                         .arg(recordNumber)
                         .arg(contentWords));
            break;
        }
        const QByteArray fixed = file.read(polyLineHeaderSize);
        if (fixed.size() < polyLineHeaderSize) {
            debugLog(QStringLiteral("readPolyLineHeaderFromFile:lSize:[%1] result:[%2]").arg(polyLineHeaderSize).arg(fixed.size()));
            debugLog(QStringLiteral("readCountryBoundaries:Error Reading PolyLine Header"));
            break;
        }
        const qint32 shapeType = littleEndian(fixed.constData());
        if (shapeType != polyLineType) {
            debugLog(QStringLiteral("readPolyLineHeaderFromFile:Error shapeType:[%1]").arg(shapeType));
            debugLog(QStringLiteral("readCountryBoundaries:Error Reading PolyLine Header"));
            break;
        }
        const qint32 numParts = littleEndian(fixed.constData() + 36);
        const qint32 numPoints = littleEndian(fixed.constData() + 40);
        // The length counts 16-bit words and includes the 48 bytes already read: 64 words are 128
        // bytes, which leaves 80, the five points of a one-part record.
        const qint64 restSize = qint64(contentWords) * 2 - polyLineHeaderSize;
        // The rest is read (or skipped) even for an empty record, so the
        // next record header is where the file has it.
        const QByteArray rest = restSize > 0 ? file.read(restSize) : QByteArray();
        if (numPoints < 1 || numParts < 1)
            continue;
        // The first part's start lies in the fixed block, so only the other numParts - 1 starts
        // come before the points. Two parts and 5 points need 4 + 80 = 84 bytes. The sum is made
        // in 64 bits so that large counts don't overflow it.
        const qint64 needed = qint64(numParts - 1) * 4 + qint64(numPoints) * 16;
        if (rest.size() < restSize || rest.size() < needed)
            continue; // a truncated record adds nothing
        QList<qint32> starts{littleEndian(fixed.constData() + 44)};
        for (qint32 part = 1; part < numParts; ++part)
            starts.append(littleEndian(rest.constData() + (part - 1) * 4));
        const char *points = rest.constData() + qint64(numParts - 1) * 4;
        for (qint32 part = 0; part < numParts; ++part) {
            // The clamps keep each range inside the points and stop it from running backwards.
            // With 5 points, starts 0 and 3 give points 0 to 2 and 3 to 4; starts 3 and 1 give an
            // empty first part, which still adds its empty polygon.
            const qint32 first = std::clamp(starts[part], 0, numPoints);
            const qint32 end = part + 1 < numParts ? std::clamp(starts[part + 1], first, numPoints) : numPoints;
            QPolygonF line;
            line.reserve(end - first);
            for (qint32 i = first; i < end; ++i)
                line.append(QPointF(littleEndianDouble(points + i * 16), littleEndianDouble(points + i * 16 + 8)));
            boundaries.append(line);
        }
    }
    return boundaries;
}
