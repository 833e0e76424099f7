/*
 * Checks that a saved list of spots reads the same through DXSpotStreamReader as through
 * DXSpotObject::initWithCoder. The helpers build a spot, encode it, alter its CBOR where a case
 * needs that, and wrap the elements in a hand-written archive envelope. readSpotList then decodes
 * the same bytes with or without the stream reader and keeps the status, the message and the spots
 * encoded again, so that two outcomes can be compared directly. It also counts the streamed
 * elements, because a stream reader that declined everything would still give equal outcomes.
 */
#include "records/DXSpotStreamReader.h"

#include "platform/KeyedArchive.h"
#include "records/DXSpotObject.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QDateTime kStreamStamp(QDate(2026, 3, 1), QTime(12, 30, 15, 250), QTimeZone::utc());

DXSpotObject streamTestSpot()
{
    DXSpotObject spot;
    spot.loadSpotWithCall(QStringLiteral("K1ABC"));
    spot.origin = DXSpotObject::OriginTelnet;
    spot.megahertz = 14.025;
    spot.dxde = QStringLiteral("W3LPL-#");
    spot.comments = QStringLiteral("CW 24 dB 28 WPM CQ");
    spot.mode = QStringLiteral("CW");
    spot.timestamp = kStreamStamp;
    spot.worked = kStreamStamp.addDays(-30);
    // The explicit length of 10, two bytes plus eight letters, keeps the leading zero byte, which
    // would otherwise end the string at once. The literal is split because d and a are hex digits
    // and would be drawn into the \x01 escape.
    spot.reply = QByteArray("\x00\x01" "datagram", 10);
    spot.bandPosition = QPointF(12.5, 80.0);
    spot.snr = 0;
    spot.minutesFromGMT = -300;
    spot.dxcc_id = 291;
    return spot;
}

QByteArray streamedSpot(const DXSpotObject &spot)
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    spot.encodeWithCoder(writer);
    return bytes;
}

// Inserting a key the spot already has replaces its value, so a change can spoil one field and
// leave the others as encoded.
QByteArray spotMapWith(const std::function<void(QCborMap &)> &change)
{
    QCborMap map = streamTestSpot().encodeWithCoder();
    change(map);
    return map.toCborValue().toCbor();
}

// A saved list of the elements, as the session file holds it, each
// element's bytes as they stand.
QByteArray savedListOf(const QList<QByteArray> &elements)
{
    const auto text = [](const char *value) { return QCborValue(QString::fromLatin1(value)).toCbor(); };
    // 0xa3 opens a CBOR map of three pairs: format, version and root.
    QByteArray bytes("\xa3", 1);
    bytes += text("format") + text("vellumar-archive") + text("version") + QCborValue(1).toCbor() + text("root");
    // A single byte of 0x80 + n is a complete array header only up to 23 elements; beyond that
    // CBOR puts the length in further bytes. Three elements give 0x83.
    bytes += char(0x80 + elements.size()); // a short array
    for (const QByteArray &element : elements)
        bytes += element;
    return bytes;
}

struct SpotListOutcome
{
    KeyedArchive::ListRead read;
    QString error;
    QList<QCborMap> spots; // each spot as it archives again
    // Stays 0 when the list is read without the stream reader, since takeElement does not count.
    int streamed = 0;
};

SpotListOutcome readSpotList(const QByteArray &bytes, bool withStreamReader)
{
    SpotListOutcome outcome;
    // One reader serves the whole list, so anything it keeps from one element to the next is
    // exercised too.
    DXSpotStreamReader spotReader;
    const auto readElement = [&](QCborStreamReader &reader) {
        DXSpotObject spot;
        // Declining is not a failure of the list: the element is left to the value reading, which
        // decides whether it is a spot or a refusal.
        if (!spotReader.read(reader, spot))
            return KeyedArchive::ElementRead::NotRead;
        outcome.spots.append(spot.encodeWithCoder());
        ++outcome.streamed;
        return KeyedArchive::ElementRead::Taken;
    };
    const auto takeElement = [&](const QCborValue &value) {
        const std::optional<DXSpotObject> spot = DXSpotObject::initWithCoder(value);
        if (!spot)
            return false;
        outcome.spots.append(spot->encodeWithCoder());
        return true;
    };
    outcome.read = withStreamReader
                       ? KeyedArchive::decodeList(bytes, DXSpotObject::archiveClasses(), readElement, takeElement,
                                                  &outcome.error)
                       : KeyedArchive::decodeList(bytes, DXSpotObject::archiveClasses(), takeElement, &outcome.error);
    return outcome;
}

} // namespace

// Whatever an element holds, the list reads as it reads without the stream
// reader: the same spots, or the same refusal and message; the stream reader
// takes the plain spots a saved list holds itself.
TEST(SpotStreamReader, ReadsEveryElementAsTheValueReadingDoes)
{
    DXSpotObject withRecord = streamTestSpot();
    withRecord.addSpotQSOComment(QStringLiteral("from the callbook"));
    DXSpotObject withPath = streamTestSpot();
    withPath.reportingLatitude = 39.0;
    withPath.reportingLongitude = -77.0;
    withPath.latitude = 42.0;
    withPath.longitude = -71.0;
    withPath.locator = 1;
    withPath.calculateSegments();
    // Without segments the path case would hold no path, and its expectation that the stream
    // reader declines would test nothing.
    ASSERT_FALSE(withPath.greatCircleSegments.isEmpty());

    struct Case
    {
        const char *name;
        QByteArray element;
        bool streamed;
    };
    const QByteArray invalidUtf8("\x62\xff\xfe", 3); // a two-byte text that is not UTF-8
    const Case cases[] = {
        {"a saved spot", streamedSpot(streamTestSpot()), true},
        {"a new spot", streamedSpot(DXSpotObject()), true},
        {"every field as a map", streamTestSpot().encodeWithCoder().toCborValue().toCbor(), true},
        {"keys in reverse order",
         [] {
             // QCborMap keeps insertion order, so walking the source backwards writes its last key
             // first. The iterator starts past the end and must step back before it is used.
             QCborMap reversed;
             const QCborMap map = streamTestSpot().encodeWithCoder();
             for (auto it = map.constEnd(); it != map.constBegin();) {
                 --it;
                 reversed.insert(it.key(), it.value());
             }
             return reversed.toCborValue().toCbor();
         }(),
         true},
        {"a lookup record", streamedSpot(withRecord), false},
        {"a path", streamedSpot(withPath), false},
        {"an unknown plain key", spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("future"), 5); }), true},
        {"an unknown key holding a map",
         spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("future"), QCborMap{{1, 2}}); }), false},
        {"a null field", spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("grid"), QCborValue(nullptr)); }), true},
        {"text of the wrong kind", spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("bandPosition"), QStringLiteral("12,80")); }), false},
        {"an integer out of range",
         spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("reporter_locator"), qint64(1) << 40); }), false},
        {"a date with an offset",
         spotMapWith([](QCborMap &m) {
             // 14:30:15.250 at +02:00 is 12:30:15.250 UTC, the same moment as kStreamStamp.
             m.insert(QStringLiteral("timestamp"),
                      QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2026-03-01T14:30:15.250+02:00")));
         }),
         true},
        {"a date that is no date",
         spotMapWith([](QCborMap &m) {
             m.insert(QStringLiteral("timestamp"),
                      QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2026-02-30T10:00:00Z")));
         }),
         false},
        {"another class", spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("$class"), QStringLiteral("QSOObject")); }), false},
        {"no class", spotMapWith([](QCborMap &m) { m.remove(QStringLiteral("$class")); }), false},
        {"not a map", QCborValue(QStringLiteral("spot")).toCbor(), false},
        {"lists nested too deep", QByteArray(70, '\x81') + QByteArray(1, '\0'), false},
        {"an unknown key nested too deep",
         [] {
             QByteArray map = spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("zz"), 7); });
             // Swaps the value 7 for 70 one-element arrays around a zero. One value replaces
             // another, so the pair count in the map header still holds.
             return map.replace(QByteArray("\x62zz\x07", 4), QByteArray("\x62zz", 3) + QByteArray(70, '\x81') + QByteArray(1, '\0'));
         }(),
         false},
        {"a text that is not UTF-8",
         [&] {
             QByteArray map = spotMapWith([](QCborMap &m) { m.insert(QStringLiteral("zz"), QStringLiteral("ab")); });
             // Both texts take three bytes, so only the content becomes invalid. The literal is
             // split because a and b would otherwise extend the hex escape.
             return map.replace(QByteArray("\x62" "ab", 3), invalidUtf8);
         }(),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case sits between two plain spots, so a reader that leaves the stream at the wrong
        // place after it spoils the third element.
        const QByteArray bytes = savedListOf({streamedSpot(streamTestSpot()), c.element, streamedSpot(DXSpotObject())});
        const SpotListOutcome plain = readSpotList(bytes, false);
        const SpotListOutcome fast = readSpotList(bytes, true);
        EXPECT_EQ(fast.read, plain.read);
        EXPECT_EQ(fast.error, plain.error);
        EXPECT_EQ(fast.spots, plain.spots);
        // The two outer spots are always streamed, which gives 3 with the case and 2 without. A
        // refused list has no such fixed count.
        if (plain.read == KeyedArchive::ListRead::Read)
            EXPECT_EQ(fast.streamed, c.streamed ? 3 : 2);
    }
}

TEST(SpotStreamReader, DamagedListFailsWithTheValueReadingsMessage)
{
    QByteArray bytes = savedListOf({streamedSpot(streamTestSpot()), streamedSpot(streamTestSpot())});
    // The envelope takes 40 bytes, so that cut leaves an array header promising two spots and
    // nothing after it. The half cut falls 20 bytes before the end of the first spot, and the
    // first cut drops only the last byte.
    for (const qsizetype cut : {bytes.size() - 1, bytes.size() / 2, qsizetype(40)}) {
        SCOPED_TRACE(cut);
        const QByteArray truncated = bytes.left(cut);
        const SpotListOutcome plain = readSpotList(truncated, false);
        const SpotListOutcome fast = readSpotList(truncated, true);
        // Stated outright, since comparing the two readings alone would also pass if both accepted
        // the cut list.
        EXPECT_EQ(fast.read, KeyedArchive::ListRead::Failed);
        EXPECT_EQ(fast.read, plain.read);
        EXPECT_EQ(fast.error, plain.error);
    }
}
