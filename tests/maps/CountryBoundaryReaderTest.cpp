/*
 * Writes small hand-built shape files to a temporary directory and checks which lines the boundary
 * reader returns and which faults it logs. The helpers follow the format's mixed byte order: the
 * file code, record number and record length are big endian, while the content of a record is
 * little endian. Faulty files place a good record before the bad one, so the count of lines shows
 * what was kept. The last test covers how country labels are moved apart.
 */
#include "maps/CountryBoundaryReader.h"
#include "maps/CountryLabels.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

void putBig(QByteArray &bytes, qint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    bytes.append(b, 4);
}

void putLittle(QByteArray &bytes, qint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    bytes.append(b, 4);
}

// The bits are copied into an integer because the byte order is changed on integers; a cast would
// convert the value instead.
void putDouble(QByteArray &bytes, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    bytes.append(b, 8);
}

// Four bytes of code and 96 zeros make the 100 byte file header. The reader has to cope with the
// remaining header fields being zero.
QByteArray header(qint32 code = 9994)
{
    QByteArray bytes;
    putBig(bytes, code);
    bytes.append(QByteArray(96, '\0'));
    return bytes;
}

// One record: its number, the shape type, the parts' first points, the points.
QByteArray record(qint32 number, qint32 shapeType, const QList<qint32> &parts, const QList<QPointF> &points)
{
    QByteArray content;
    putLittle(content, shapeType);
    // These four zeros stand where the format has the record's bounding box; the part count must
    // follow them.
    for (int i = 0; i < 4; ++i)
        putDouble(content, 0.0);
    putLittle(content, qint32(parts.size()));
    putLittle(content, qint32(points.size()));
    for (qint32 part : parts)
        putLittle(content, part);
    for (const QPointF &p : points) {
        putDouble(content, p.x());
        putDouble(content, p.y());
    }
    QByteArray bytes;
    putBig(bytes, number);
    // The format counts length in 16-bit words. One part with two points takes 4 + 32 + 4 + 4 + 4
    // + 32 = 80 bytes, written as 40.
    putBig(bytes, qint32(content.size() / 2));
    return bytes + content;
}

// The file is closed when it goes out of scope, so its bytes are written out before the caller
// hands the path to the reader.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("boundaries")) + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(CountryBoundaryReader, PartsBecomeLinesAndEmptyRecordsAreSkipped)
{
    // Parts starting at 0 and 2 split five points into the first two and the last three. The
    // second record has a part but no points; it gives no line and does not stop the third from
    // being read.
    const QByteArray bytes = header() + record(1, 3, {0, 2}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}})
                             + record(2, 3, {0}, {}) + record(3, 3, {0}, {{-170, 60}, {-169, 61}});
    const QList<QPolygonF> lines = CountryBoundaryReader::readCountryBoundaries(writeFile("two.shp", bytes));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], (QPolygonF{QPointF(1, 2), QPointF(3, 4)}));
    EXPECT_EQ(lines[1], (QPolygonF{QPointF(5, 6), QPointF(7, 8), QPointF(9, 10)}));
    EXPECT_EQ(lines[2], (QPolygonF{QPointF(-170, 60), QPointF(-169, 61)}));
}

TEST(CountryBoundaryReader, FaultsKeepWhatWasReadBefore)
{
    // Captured lines pile up over the whole test, so the check that a missing file logs nothing
    // has to come first.
    LogCapture log;
    EXPECT_TRUE(CountryBoundaryReader::readCountryBoundaries(QStringLiteral("/nonexistent/none.shp")).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    // 1234 is 4d2 in hexadecimal, which the log pads to eight digits.
    EXPECT_TRUE(CountryBoundaryReader::readCountryBoundaries(writeFile("code.shp", header(1234))).isEmpty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("readShapeFileHeaderFromFile:fileCode:[000004d2]")));

    const QByteArray first = record(1, 3, {0}, {{1, 1}, {2, 2}});
    const QList<QPolygonF> polygon =
        CountryBoundaryReader::readCountryBoundaries(writeFile("polygon.shp", header() + first + record(2, 5, {0}, {{3, 3}})));
    EXPECT_EQ(polygon.size(), 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("readPolyLineHeaderFromFile:Error shapeType:[5]")));

    QByteArray truncated = record(2, 3, {0}, {{3, 3}, {4, 4}});
    // Ten bytes remove the last y and two bytes of the last x, while the record's length still
    // promises the full 80 bytes.
    truncated.chop(10);
    EXPECT_EQ(CountryBoundaryReader::readCountryBoundaries(writeFile("cut.shp", header() + first + truncated)).size(), 1);

    // Part starts beyond the points do not read outside the record.
    const QList<QPolygonF> wild =
        CountryBoundaryReader::readCountryBoundaries(writeFile("wild.shp", header() + record(1, 3, {0, 99}, {{1, 1}, {2, 2}})));
    // The first part ends at the two points that exist, not at 99, and the second part stays in
    // the list as an empty line.
    ASSERT_EQ(wild.size(), 2);
    EXPECT_EQ(wild[0].size(), 2);
    EXPECT_TRUE(wild[1].isEmpty());
}

TEST(CountryLabels, ALabelMeetingAnEarlierOneMovesAboveIt)
{
    const QRectF place(100, 50, 40, 12);
    const QList<CountryLabels::Label> placed =
        CountryLabels::arrange({{QStringLiteral("A"), 0, 0, place}, {QStringLiteral("B"), 0, 0, place},
                                {QStringLiteral("Far"), 0, 0, QRectF(500, 10, 40, 12)}});
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed[0].name, QStringLiteral("Far")); // the lowest first
    EXPECT_EQ(placed[1].rect, place);
    // The second label moves by three quarters of its height, from 50 to 59. Larger y is higher up
    // here, which is also why the label at y 10 is placed first.
    EXPECT_EQ(placed[2].rect, QRectF(100, 50 + 0.75 * 12, 40, 12));
}
