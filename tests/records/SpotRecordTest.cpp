/*
 * Checks the record of one spotted station: when two spots count as the same, how spots are
 * ordered, the path drawn from spotter to station, coloured texts, and archiving. Most tests start
 * from telnetSpot() and change one field at a time, so a changed answer points to that field.
 * everyFieldSet() feeds the copy and archive tests, which compare whole encoded maps and so cover
 * the archived fields together. Two of its parts behave specially: the map label is in neither
 * copies nor archives, and the lookup record is made on first use and shared by plain assignment
 * but not by copy().
 */
#include "records/DXSpotObject.h"

#include "platform/KeyedArchive.h"
#include "records/QSOObject.h"

#include <QCborStreamWriter>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One fixed moment in UTC, so that differences in time come only from the offsets the tests add.
const QDateTime kStamp(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// The call goes in through loadSpotWithCall() and the remaining fields are set directly
// afterwards. The time is given as seconds after kStamp.
DXSpotObject telnetSpot(const QString &call, double megahertz, const QString &spotter, qint64 secondsLater)
{
    DXSpotObject spot;
    spot.loadSpotWithCall(call);
    spot.origin = DXSpotObject::OriginTelnet;
    spot.megahertz = megahertz;
    spot.native_numeric_mode = 3;
    spot.dxde = spotter;
    spot.timestamp = kStamp.addSecs(secondsLater);
    return spot;
}


// The first two spots differ in the case of the call, by 50 Hz (14.02505 against 14.0250 MHz), in
// the "-@" after the spotter and by 4 seconds, and still match. At 5 seconds they no longer do,
// unless the second argument is true, which lifts that time limit.
TEST(SpotRecord, DuplicatesAreTheSameStationFrequencyModeSpotterAndMoment)
{
    const DXSpotObject first = telnetSpot(QStringLiteral("k1abc"), 14.0250, QStringLiteral("W3LPL-@"), 0);
    const DXSpotObject within = telnetSpot(QStringLiteral("K1ABC"), 14.02505, QStringLiteral("W3LPL"), 4);
    const DXSpotObject later = telnetSpot(QStringLiteral("K1ABC"), 14.02505, QStringLiteral("W3LPL"), 5);
    EXPECT_TRUE(first.duplicatesSpot(within, false));
    EXPECT_TRUE(within.duplicatesSpot(first, false));
    EXPECT_FALSE(first.duplicatesSpot(later, false));
    EXPECT_TRUE(first.duplicatesSpot(later, true));

    // Each variant below copies the matching spot and changes one field, so that field alone
    // explains the refusal. Most pass true to keep time out of the answer.
    DXSpotObject otherSpotter = within;
    otherSpotter.dxde = QStringLiteral("w3lpl");
    EXPECT_FALSE(first.duplicatesSpot(otherSpotter, false)) << "spotters compare with case";
    DXSpotObject split = within;
    split.qsx_megahertz = 14.030;
    EXPECT_FALSE(first.duplicatesSpot(split, true));
    DXSpotObject otherMode = within;
    otherMode.native_numeric_mode = 1;
    EXPECT_FALSE(first.duplicatesSpot(otherMode, true));
    DXSpotObject schedule = within;
    schedule.origin = DXSpotObject::OriginSchedule;
    EXPECT_FALSE(first.duplicatesSpot(schedule, true));
    // A spot with the schedule origin is not a duplicate even of itself.
    EXPECT_FALSE(schedule.duplicatesSpot(schedule, true));
}

TEST(SpotRecord, PathRunsFromTheSpotterToTheStationInAtLeastThreePoints)
{
    DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    spot.locator = 11;
    // Spotter and station 0.05 radians apart along the equator.
    spot.reportingLatitude = 0.0;
    spot.reportingLongitude = 10.0;
    spot.latitude = 0.0;
    // Turns 0.05 radians into degrees, about 2.865, since the fields hold degrees.
    spot.longitude = 10.0 + 0.05 / 0.017453292519943295;
    spot.calculateSegments();
    ASSERT_EQ(spot.greatCircleSegments.size(), 3);
    const double span = spot.longitude - 10.0;
    // The points lie at one third, two thirds and the full distance, so the spotter's own position
    // is not among them. The last one must equal the station exactly, without rounding, so that
    // the line ends on it.
    EXPECT_NEAR(spot.greatCircleSegments[0].longitude, 10.0 + span / 3, 1e-9);
    EXPECT_NEAR(spot.greatCircleSegments[1].longitude, 10.0 + 2 * span / 3, 1e-9);
    EXPECT_EQ(spot.greatCircleSegments[2].longitude, spot.longitude);
    EXPECT_EQ(spot.greatCircleSegments[2].latitude, spot.latitude);

    DXSpotObject noSource = spot;
    // The copy brings its path along; clearing it makes sure that an empty list afterwards means
    // no new path was made.
    noSource.greatCircleSegments.clear();
    noSource.locator = 0;
    noSource.calculateSegments();
    EXPECT_TRUE(noSource.greatCircleSegments.isEmpty());
    DXSpotObject nowhere = noSource;
    nowhere.locator = 11;
    // Latitude and longitude both 0 count as no position known, even with a locator set. A
    // latitude of 0 alone is fine, as the equator path above shows.
    nowhere.latitude = nowhere.longitude = 0.0;
    nowhere.calculateSegments();
    EXPECT_TRUE(nowhere.greatCircleSegments.isEmpty());
}

TEST(SpotRecord, NearlyTheSamePositionsGiveNoBrokenPath)
{
    // Rounding can take the cosine of the angle a hair above 1.
    for (const double offset : {1e-9, 1e-8, 1e-7}) {
        // The arc cosine of a value above 1 is NaN, which would spread into each computed point.
        // An empty path is acceptable here as well, so only the upper limit on the number of
        // points is checked.
        DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
        spot.locator = 11;
        spot.reportingLatitude = 45.0;
        spot.reportingLongitude = 7.0;
        spot.latitude = 45.0 + offset;
        spot.longitude = 7.0 + offset;
        spot.calculateSegments();
        EXPECT_LE(spot.greatCircleSegments.size(), 3) << offset;
        for (const greatCircleSegment &point : std::as_const(spot.greatCircleSegments)) {
            EXPECT_TRUE(std::isfinite(point.latitude) && std::isfinite(point.longitude)) << offset;
        }
    }
}

// Goes through the map form alone, without bytes, and compares the values exactly.
TEST(SpotRecord, StoreFieldsSurviveTheArchive)
{
    DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    spot.qsx_megahertz = 14.030;
    spot.spotBearing = 45.0;
    spot.spotDistance = 1234.5;
    spot.reportingBearing = 270.0;
    spot.sota = QStringLiteral("W1/HB-001");
    spot.wwff = QStringLiteral("KFF-0001");
    spot.greatCircleSegments = {greatCircleSegment{-70.0, 41.0}, greatCircleSegment{-71.0, 42.0}};
    const std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(spot.encodeWithCoder());
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->qsx_megahertz, 14.030);
    EXPECT_EQ(restored->spotBearing, 45.0);
    EXPECT_EQ(restored->spotDistance, 1234.5);
    EXPECT_EQ(restored->reportingBearing, 270.0);
    EXPECT_EQ(restored->sota, spot.sota);
    EXPECT_EQ(restored->wwff, spot.wwff);
    EXPECT_EQ(restored->greatCircleSegments, spot.greatCircleSegments);
}

} // namespace

namespace {

// Three colours that differ only in their last digit. They are never drawn; they just show which
// argument ended up in a run.
constexpr quint32 kWhole = 0xff000001;
constexpr quint32 kNegative = 0xff000002;
constexpr quint32 kPositive = 0xff000003;

// The values with which a spot says "nothing known yet". Suffix and time offset use the largest
// signed 32-bit and 16-bit numbers, because 0 would be a real value.
TEST(SpotRecord, NewSpotHasTheRecordsInitialValues)
{
    const DXSpotObject spot;
    EXPECT_EQ(spot.numeric_suffix, 2147483647);
    EXPECT_EQ(spot.minutesFromGMT, 32767);
    EXPECT_EQ(spot.snr, -20);
    EXPECT_TRUE(spot.bandsLabelVisible);
    EXPECT_TRUE(spot.alarms.isEmpty());
    EXPECT_TRUE(spot.qsl_via.isEmpty());
    EXPECT_TRUE(spot.comments.isEmpty());
    EXPECT_TRUE(spot.greatCircleSegments.isEmpty());
    EXPECT_FALSE(spot.spot_qso) << "made on first use, so a new spot stays cheap";
    DXSpotObject named;
    named.loadSpotWithCall(QStringLiteral("K1ABC"));
    // spotQSO() creates the lookup record at this call and gives it the call sign of the spot.
    EXPECT_EQ(named.spotQSO().call(), QStringLiteral("K1ABC"));
    EXPECT_TRUE(named.spotQSO().comments().isEmpty());
}

// The two tests treat case in opposite ways. similarSpot() needs the same spelling but accepts
// another origin, another spotter, 50 Hz and ten minutes. exactSpot() ignores the case of the call
// but fails on one second or on 10 Hz (14.02501 against 14.025 MHz).
TEST(SpotRecord, SimilarAndExactSpots)
{
    const DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    DXSpotObject lower = spot;
    lower.combinedCallsign = QStringLiteral("k1abc");
    EXPECT_FALSE(spot.similarSpot(lower)) << "similar spots compare calls with case";
    DXSpotObject elsewhere = telnetSpot(QStringLiteral("K1ABC"), 14.02505, QStringLiteral("N1XX"), 600);
    elsewhere.origin = DXSpotObject::OriginSchedule;
    EXPECT_TRUE(spot.similarSpot(elsewhere));

    EXPECT_TRUE(spot.exactSpot(lower)) << "exact spots compare calls without case";
    DXSpotObject later = spot;
    later.timestamp = spot.timestamp.addSecs(1);
    EXPECT_FALSE(spot.exactSpot(later));
    DXSpotObject moved = spot;
    moved.megahertz = 14.02501;
    EXPECT_FALSE(spot.exactSpot(moved));
}

// compareTimes() puts the newest first and spots without a time last. The reversed form is its
// mirror image, so there the spots without a time lead.
TEST(SpotRecord, TimeComparatorsPutSpotsWithoutTimeAtTheEnds)
{
    const DXSpotObject older = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    const DXSpotObject newer = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 60);
    DXSpotObject timeless;
    EXPECT_EQ(newer.compareTimes(older), -1);
    EXPECT_EQ(older.compareTimes(newer), 1);
    EXPECT_EQ(older.compareTimes(older), 0);
    EXPECT_EQ(timeless.compareTimes(older), 1);
    EXPECT_EQ(older.compareTimes(timeless), -1);
    EXPECT_EQ(newer.compareTimesReversed(older), 1);
    EXPECT_EQ(timeless.compareTimesReversed(older), -1);
    EXPECT_EQ(older.compareTimesReversed(timeless), 1);
}

TEST(SpotRecord, DistanceBetweenSpotsIsTheGreatCircle)
{
    DXSpotObject london;
    london.latitude = 51.5;
    london.longitude = -0.12;
    DXSpotObject paris;
    paris.latitude = 48.86;
    paris.longitude = 2.35;
    // Kilometres, with room for 3 either way, so the check does not depend on the exact earth
    // radius. The next line asks for the same distance in both directions.
    EXPECT_NEAR(london.distanceFromSpot(paris), 343.0, 3.0);
    EXPECT_NEAR(paris.distanceFromSpot(london), london.distanceFromSpot(paris), 1e-9);
}

// Entries are joined with a comma and a space, and a repeated one is dropped, with the first
// spelling kept. Notes and lookup comments ignore case when looking for a repeat, alarm kinds do
// not. An absent note adds nothing, not even a separator.
TEST(SpotRecord, NotesAlarmsAndLookupCommentsAreAddedOnce)
{
    DXSpotObject spot;
    spot.addSpotNote(QString());
    EXPECT_TRUE(spot.comments.isEmpty());
    spot.addSpotNote(QStringLiteral("Cabo Verde"));
    spot.addSpotNote(QStringLiteral("cabo verde"));
    spot.addSpotNote(QStringLiteral("IOTA AF-086"));
    EXPECT_EQ(spot.comments, QStringLiteral("Cabo Verde, IOTA AF-086"));

    spot.addAlarmType(QStringLiteral("DXCC"));
    spot.addAlarmType(QStringLiteral("DXCC"));
    spot.addAlarmType(QStringLiteral("dxcc"));
    EXPECT_EQ(spot.alarms, QStringLiteral("DXCC, dxcc")) << "alarm kinds compare with case";

    // These comments go into the lookup record and not into the comments of the spot itself.
    spot.addSpotQSOComment(QStringLiteral("QRV 20m"));
    spot.addSpotQSOComment(QStringLiteral("qrv 20M"));
    spot.addSpotQSOComment(QStringLiteral("CW only"));
    EXPECT_EQ(spot.spotQSO().comments(), QStringLiteral("QRV 20m, CW only"));
}

TEST(SpotRecord, DecodeCommentsColourTheMessageAndAWeakReport)
{
    DXSpotObject spot;
    spot.comments = QStringLiteral("CQ K1ABC FN42");
    ColouredText text = spot.wsjtComments(kWhole, kNegative, kPositive);
    EXPECT_EQ(text.text, spot.comments);
    // A run is start, length and colour. The message has 13 characters, so the single run covers
    // it whole.
    EXPECT_EQ(text.runs, (QList<ColouredText::Run>{{0, 13, kWhole}}));

    spot.comments = QStringLiteral("DE K1ABC -12");
    // The text ends in -12 in both of the next checks, yet only an snr of -5 adds a second run.
    // The choice thus follows the snr field and not the digits shown. That run covers the last
    // three characters, 9 to 11 of 12.
    spot.snr = -12;
    EXPECT_EQ(spot.wsjtComments(kWhole, kNegative, kPositive).runs, (QList<ColouredText::Run>{{0, 12, kWhole}}));
    spot.snr = -5;
    EXPECT_EQ(spot.wsjtComments(kWhole, kNegative, kPositive).runs,
              (QList<ColouredText::Run>{{0, 12, kWhole}, {9, 3, kNegative}}));

    spot.comments = QStringLiteral("QRZ K1ABC +03");
    spot.snr = 3;
    EXPECT_EQ(spot.wsjtComments(kWhole, kNegative, kPositive).runs,
              (QList<ColouredText::Run>{{0, 13, kWhole}, {10, 3, kPositive}}));

    // The text starts with neither CQ, DE nor QRZ, so nothing is coloured, not even the report at
    // its end.
    spot.comments = QStringLiteral("K1ABC W1AW -05");
    EXPECT_TRUE(spot.wsjtComments(kWhole, kNegative, kPositive).runs.isEmpty()) << "no message start";
}

TEST(SpotRecord, QslRouteColoursListMembershipAndTheClusterFlagLast)
{
    DXSpotObject spot;
    spot.qsl_via = QStringLiteral("via LOTW, eQSL_AG");
    // The names in the text do not count by themselves; the flags of the spot decide whether they
    // are coloured.
    EXPECT_TRUE(spot.qsl_via_attributed_string(kWhole, kNegative).runs.isEmpty()) << "no flag set";
    spot.lotw = true;
    spot.eqsl_ag = true;
    // Positions follow from the text: "via " takes 4 characters, LOTW the next 4, and after the
    // comma and space eQSL_AG starts at 10 with length 7.
    EXPECT_EQ(spot.qsl_via_attributed_string(kWhole, kNegative).runs,
              (QList<ColouredText::Run>{{4, 4, kNegative}, {10, 7, kNegative}}));
    spot.dxcluster_flags = 1;
    // The cluster run covers the same four characters as the LOTW run. Its place at the end of the
    // list matters where runs overlap and are applied in order.
    EXPECT_EQ(spot.qsl_via_attributed_string(kWhole, kNegative).runs.last(), (ColouredText::Run{4, 4, kWhole}));
}

// The values are chosen to differ from those of a new spot, such as snr 0 instead of -20, so a
// field that was dropped and refilled with its initial value is noticed.
DXSpotObject everyFieldSet()
{
    DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    spot.bandConfirmedMap = 0x10;
    spot.cq_zone = QStringLiteral("5");
    spot.itu_zone = QStringLiteral("8");
    spot.source = QStringLiteral("W3LPL-2");
    spot.snr = 0;
    spot.delta_hz = 1234;
    spot.received_stamp = kStamp.addSecs(2);
    spot.worked = kStamp.addDays(-30);
    // The literal is split because a hex escape would swallow the "da" of "datagram" as more
    // digits. The length, 2 + 8 = 10, is given because the leading zero byte would otherwise end
    // the string at once.
    spot.reply = QByteArray("\x00\x01" "datagram", 10);
    spot.reportingGrid = QStringLiteral("FM19");
    spot.reporting_dxcc_id = 291;
    spot.vlmr_customer = true;
    spot.wca = QStringLiteral("F-00123");
    spot.dci = QStringLiteral("DCI 123");
    spot.alarms = QStringLiteral("DXCC");
    spot.bandPosition = QPointF(12.5, 80.0);
    // Set only so that the tests can see it missing from copies and archives.
    spot.labelRect2D = QRectF(1, 2, 3, 4);
    spot.numeric_suffix = 3;
    spot.minutesFromGMT = -300;
    // Adding the comment creates the lookup record, which the copy and archive tests need to be
    // present.
    spot.addSpotQSOComment(QStringLiteral("from the callbook"));
    return spot;
}

TEST(SpotRecord, ArchiveHoldsEveryFieldButTheMapLabel)
{
    const DXSpotObject spot = everyFieldSet();
    const QCborMap archive = spot.encodeWithCoder();
    QStringList keys;
    for (auto it = archive.begin(); it != archive.end(); ++it)
        if (it.key().toString() != QLatin1String("$class"))
            keys.append(it.key().toString());
    // The count leaves out the class entry. It fails when a field is added to or dropped from the
    // archive, which is the reminder to adjust the reading side and these tests as well.
    EXPECT_EQ(keys.size(), 86) << keys.join(u',').toStdString();
    EXPECT_FALSE(keys.contains(QStringLiteral("labelRect2D")));

    // Goes through real bytes, and decoding is given the list of classes the archive may contain.
    const QByteArray bytes = KeyedArchive::encode(archive);
    const QCborValue decoded = KeyedArchive::decode(bytes, DXSpotObject::archiveClasses());
    const std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(decoded);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->snr, 0);
    EXPECT_EQ(restored->delta_hz, 1234u);
    EXPECT_EQ(restored->received_stamp, spot.received_stamp);
    EXPECT_EQ(restored->reply, spot.reply);
    EXPECT_EQ(restored->reportingGrid, spot.reportingGrid);
    EXPECT_EQ(restored->reporting_dxcc_id, 291);
    EXPECT_TRUE(restored->vlmr_customer);
    EXPECT_EQ(restored->wca, spot.wca);
    EXPECT_EQ(restored->dci, spot.dci);
    EXPECT_EQ(restored->alarms, spot.alarms);
    EXPECT_EQ(restored->bandPosition, spot.bandPosition);
    EXPECT_EQ(restored->labelRect2D, QRectF());
    EXPECT_EQ(restored->numeric_suffix, 3);
    EXPECT_EQ(restored->minutesFromGMT, -300);
    EXPECT_EQ(restored->bandConfirmedMap, 0x10u);
    // ASSERT stops the test here, because the next line dereferences the pointer.
    ASSERT_TRUE(restored->spot_qso);
    EXPECT_EQ(restored->spot_qso->comments(), QStringLiteral("from the callbook"));
}

TEST(SpotRecord, MissingArchiveKeysKeepTheInitialValues)
{
    // An archive from before a field existed must not turn "unknown" into a
    // real value: minutesFromGMT 0 would be UTC, snr 0 a real report.
    QCborMap archive = DXSpotObject().encodeWithCoder();
    for (const char *key : {"snr", "minutesFromGMT", "numeric_suffix", "bandsLabelVisible", "spot_qso"})
        archive.remove(QLatin1String(key));
    const std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(archive);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->snr, -20);
    EXPECT_EQ(restored->minutesFromGMT, 32767);
    EXPECT_EQ(restored->numeric_suffix, 2147483647);
    EXPECT_TRUE(restored->bandsLabelVisible);

    // A missing key is tolerated, but a key with the wrong kind of value refuses the whole
    // archive: a point must not arrive as text.
    QCborMap wrongKind = archive;
    wrongKind.insert(QStringLiteral("bandPosition"), QStringLiteral("12,80"));
    EXPECT_FALSE(DXSpotObject::initWithCoder(wrongKind).has_value());
}

// copy() makes a lookup record of its own, while plain assignment shares the pointer. Code that
// wants to change the lookup data of one spot alone therefore needs copy().
TEST(SpotRecord, CopyOwnsItsLookupRecordAndCarriesEveryFieldButTheMapLabel)
{
    const DXSpotObject spot = everyFieldSet();
    const DXSpotObject copy = spot.copy();
    EXPECT_EQ(copy.bandConfirmedMap, 0x10u);
    EXPECT_EQ(copy.cq_zone, spot.cq_zone);
    EXPECT_EQ(copy.itu_zone, spot.itu_zone);
    EXPECT_EQ(copy.source, spot.source);
    EXPECT_EQ(copy.reply, spot.reply);
    EXPECT_EQ(copy.bandPosition, spot.bandPosition);
    EXPECT_EQ(copy.labelRect2D, QRectF());
    // Comparing the encoded maps covers the archived fields in one step, including those not named
    // above.
    EXPECT_EQ(copy.encodeWithCoder(), spot.encodeWithCoder());
    ASSERT_TRUE(copy.spot_qso);
    EXPECT_NE(copy.spot_qso, spot.spot_qso);
    // The const copy protects only the pointer, so the record behind it can be changed. The source
    // must not see the change.
    copy.spot_qso->setComments(QStringLiteral("changed"));
    EXPECT_EQ(spot.spot_qso->comments(), QStringLiteral("from the callbook"));

    const DXSpotObject listCopy = spot; // the list copies share the record
    EXPECT_EQ(listCopy.spot_qso, spot.spot_qso);
}

} // namespace

namespace {

// Writes a spot in the streamed form and reads it back. The parsed map is handed out as well, so
// that callers can check which keys were really written.
DXSpotObject spotStreamedAndRead(const DXSpotObject &spot, QCborMap *archived)
{
    QByteArray bytes;
    {
        // The inner block ends the life of the writer before its bytes are parsed.
        QCborStreamWriter writer(&bytes);
        spot.encodeWithCoder(writer);
    }
    *archived = QCborValue::fromCbor(bytes).toMap();
    std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(*archived);
    EXPECT_TRUE(restored.has_value());
    // EXPECT does not stop the test, so a failed read hands back a new spot instead of throwing on
    // an empty optional.
    return restored.value_or(DXSpotObject());
}

} // namespace

// The streamed form (long lists of spots) leaves out what a new spot starts
// empty, yet reads back as the full map does; a field that starts with a
// value of its own is always written, so it never reads back as that value
// when it was emptied.
TEST(SpotRecord, StreamedArchiveLeavesOutEmptyFieldsAndReadsBackTheSame)
{
    const DXSpotObject full = everyFieldSet();
    QCborMap archived;
    const DXSpotObject restored = spotStreamedAndRead(full, &archived);
    EXPECT_EQ(restored.encodeWithCoder(), full.encodeWithCoder());

    // These four fields start with -20, 32767, 2147483647 and true. If their zero or false were
    // left out as empty, reading would bring the initial values back, so they have to be written.
    DXSpotObject emptied;
    emptied.loadSpotWithCall(QStringLiteral("K1ABC"));
    emptied.snr = 0;
    emptied.minutesFromGMT = 0;
    emptied.numeric_suffix = 0;
    emptied.bandsLabelVisible = false;
    const DXSpotObject back = spotStreamedAndRead(emptied, &archived);
    EXPECT_EQ(back.encodeWithCoder(), emptied.encodeWithCoder());
    EXPECT_EQ(back.snr, 0);
    EXPECT_EQ(back.minutesFromGMT, 0);
    EXPECT_FALSE(archived.contains(QStringLiteral("grid")));
    EXPECT_FALSE(archived.contains(QStringLiteral("spot_qso")));
    EXPECT_EQ(archived.value(QStringLiteral("$class")).toString(), QStringLiteral("DXSpotObject"));
    // The full map has 86 fields, so staying below 20 shows that the empty ones were really left
    // out.
    EXPECT_LT(archived.size(), 20);

    // Keys in another order than written still read, each into its field.
    QCborMap reversed;
    const QCborMap fullMap = full.encodeWithCoder();
    // QCborMap keeps the order of insertion, so walking backwards builds the reversed map. The
    // step back comes first because the end iterator points at no entry.
    for (auto it = fullMap.constEnd(); it != fullMap.constBegin();) {
        --it;
        reversed.insert(it.key(), it.value());
    }
    // Makes sure that the order really changed; otherwise the check below would prove nothing.
    ASSERT_NE(reversed.constBegin().key(), fullMap.constBegin().key());
    EXPECT_EQ(DXSpotObject::initWithCoder(reversed)->encodeWithCoder(), fullMap);
}
