/*
 * Saves lists of spots to an archive file and reads them back: encodeSpots writes the file,
 * decodeObjectAtPath reads its root value, and DXSpotObject::initWithCoder turns an element into a
 * spot again. The tests cover the field values, the filter that the third argument of encodeSpots
 * switches on, the saves that answer false, and archives that must be refused. They write to one
 * path in a temporary folder made by SetUp(), so a later save in a test replaces the earlier one,
 * and savedCalls() reports what the file holds at that moment.
 */
#include "spots/intake/SpotArchiveFiles.h"

#include "core/ArchiveFiles.h"
#include "platform/KeyedArchive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCborArray>
#include <gtest/gtest.h>

namespace {

// Sets the two fields these tests turn on: the origin, which decides whether a session save drops
// the spot, and the call, by which savedCalls() reports it.
DXSpotPtr spot(const QString &call, qint16 origin)
{
    auto made = std::make_shared<DXSpotObject>();
    made->combinedCallsign = call;
    made->origin = origin;
    return made;
}

class SpotArchiveFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { path = TestEnvironment::makeTempDir(QStringLiteral("spots")) + QStringLiteral("/session_spots.dat"); }

    // The spots in the file, in order, by call.
    QStringList savedCalls() const
    {
        const QCborValue root = decodeObjectAtPath(path, DXSpotObject::archiveClasses());
        // EXPECT and not ASSERT, because a fatal gtest assertion can't be used in a function that
        // returns a value. If the root is no array, toArray() gives an empty one and the loop is
        // skipped.
        EXPECT_TRUE(root.isArray());
        QStringList calls;
        for (const QCborValue &archived : root.toArray()) {
            const std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(archived);
            EXPECT_TRUE(restored.has_value());
            // A spot that can't be restored still adds an empty string, so the length and
            // positions of the list keep matching the file.
            calls.append(restored ? restored->combinedCallsign : QString());
        }
        return calls;
    }

    QString path;
};

TEST_F(SpotArchiveFilesTest, SpotComesBackWithEveryField)
{
    DXSpotObject original;
    original.origin = DXSpotObject::OriginWSJTX;
    original.lotw = true;
    original.qsl_via = QStringLiteral("LoTW");
    original.dxcc_id = 291;
    original.combinedCallsign = QStringLiteral("K1ABC/P");
    original.grid = QStringLiteral("FN42");
    original.state = QStringLiteral("MA");
    original.mode = QStringLiteral("FT8");
    original.mode_type = 3;
    original.band_numeric = 12;
    original.continent = QStringLiteral("NA");
    original.worked = QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15), Qt::UTC);
    original.first_name = QStringLiteral("Ann");
    original.log_first_name_override = true;
    original.callStatus = 2;
    original.dxccBandStatus = 1;
    original.wwffStatus = 2;
    // The top bit of the 32 is set here, and the whole word in the map below, so a trip through a
    // signed 32-bit integer would show up in the comparison.
    original.bandWorkedMap = 0x80001000u;
    original.dxccConfirmedMap = 0xFFFFFFFFu;
    original.processedSync = true;
    original.locator = 8;
    original.latitude = 42.5;
    original.longitude = -71.25;
    original.iota = QStringLiteral("NA-046");

    // The list holds a copy, so the values compared below come from the file and not from an
    // object shared with the original.
    ASSERT_TRUE(encodeSpots({std::make_shared<DXSpotObject>(original)}, path, false));
    const QCborValue root = decodeObjectAtPath(path, DXSpotObject::archiveClasses());
    ASSERT_EQ(root.toArray().size(), 1);
    const std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(root.toArray().at(0));
    // Fatal, because the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->origin, original.origin);
    EXPECT_EQ(restored->lotw, original.lotw);
    EXPECT_EQ(restored->qsl_via, original.qsl_via);
    EXPECT_EQ(restored->dxcc_id, original.dxcc_id);
    EXPECT_EQ(restored->combinedCallsign, original.combinedCallsign);
    EXPECT_EQ(restored->grid, original.grid);
    EXPECT_EQ(restored->state, original.state);
    EXPECT_EQ(restored->mode, original.mode);
    EXPECT_EQ(restored->mode_type, original.mode_type);
    EXPECT_EQ(restored->band_numeric, original.band_numeric);
    EXPECT_EQ(restored->continent, original.continent);
    // QDateTime equality compares the moment, so this would not notice a change of time zone that
    // keeps the instant.
    EXPECT_EQ(restored->worked, original.worked);
    EXPECT_EQ(restored->first_name, original.first_name);
    EXPECT_EQ(restored->log_first_name_override, original.log_first_name_override);
    EXPECT_EQ(restored->callStatus, original.callStatus);
    EXPECT_EQ(restored->dxccBandStatus, original.dxccBandStatus);
    EXPECT_EQ(restored->wwffStatus, original.wwffStatus);
    EXPECT_EQ(restored->bandWorkedMap, original.bandWorkedMap);
    EXPECT_EQ(restored->dxccConfirmedMap, original.dxccConfirmedMap);
    EXPECT_EQ(restored->processedSync, original.processedSync);
    EXPECT_EQ(restored->locator, original.locator);
    EXPECT_EQ(restored->latitude, original.latitude);
    EXPECT_EQ(restored->longitude, original.longitude);
    EXPECT_EQ(restored->iota, original.iota);
    // Never worked stays never worked.
    EXPECT_FALSE(DXSpotObject::initWithCoder(DXSpotObject().encodeWithCoder())->worked.isValid());
}

TEST_F(SpotArchiveFilesTest, SessionSaveLeavesOutTheOwnStation)
{
    // Four entries, one of them null. The null one is passed over with either value of the third
    // argument, so four entries give two saved calls with true and three with false.
    const QList<DXSpotPtr> spots{spot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet),
                                 spot(QStringLiteral("N0CALL"), DXSpotObject::OriginOwnStation), nullptr,
                                 spot(QStringLiteral("DL1XYZ"), DXSpotObject::OriginLoggedContact)};
    ASSERT_TRUE(encodeSpots(spots, path, true));
    EXPECT_EQ(savedCalls(), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ")}));
    EXPECT_EQ(spots.size(), 4);

    ASSERT_TRUE(encodeSpots(spots, path, false));
    EXPECT_EQ(savedCalls(), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("N0CALL"), QStringLiteral("DL1XYZ")}));

    // Only the own station: an empty list is saved.
    ASSERT_TRUE(encodeSpots({spot(QStringLiteral("N0CALL"), DXSpotObject::OriginOwnStation)}, path, true));
    // savedCalls() also expects an array at the root, so this proves that the file was rewritten
    // with an empty list and no longer holds the three calls of the save before.
    EXPECT_TRUE(savedCalls().isEmpty());
}

TEST_F(SpotArchiveFilesTest, NothingToSaveOrNowhereAnswersFalse)
{
    // Leaves a file with one known call. The refused saves below use W1AW or no spot, so finding
    // K1ABC at the end shows that they left the file alone.
    ASSERT_TRUE(encodeSpots({spot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet)}, path, false));
    LogCapture log;
    // An empty input list is refused, unlike a list that the own-station filter empties, which is
    // saved as an empty array.
    EXPECT_FALSE(encodeSpots({}, path, true));
    EXPECT_FALSE(encodeSpots({spot(QStringLiteral("W1AW"), DXSpotObject::OriginTelnet)}, QString(), true));
    // The path already names a file, so nothing can be created beneath it and the write itself
    // fails.
    EXPECT_FALSE(encodeSpots({spot(QStringLiteral("W1AW"), DXSpotObject::OriginTelnet)},
                             path + QStringLiteral("/not-a-folder/spots.dat"), false));
    EXPECT_EQ(log.lines().mid(0, 2), (QStringList{QStringLiteral("encodeSpots: No spots"),
                                                  QStringLiteral("encodeSpots: No spotsFilePath")}));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("encodeObject:writeToFile:error:[")));
    EXPECT_EQ(savedCalls(), QStringList{QStringLiteral("K1ABC")});
}

TEST_F(SpotArchiveFilesTest, SpotFilesRefuseOtherClassesAndWrongFieldKinds)
{
    QCborMap other = KeyedArchive::newObject(QStringLiteral("user_location"));
    other.insert(QStringLiteral("call_sign"), QStringLiteral("K1ABC"));
    ASSERT_TRUE(encodeObject(QCborArray{other}, path));
    LogCapture log;
    EXPECT_TRUE(decodeObjectAtPath(path, DXSpotObject::archiveClasses()).isUndefined());
    EXPECT_TRUE(log.contains(QStringLiteral("decodeObjectAtPath: No objects unarchived")));
    // The map is refused here too, without the class list, so a caller that skips
    // decodeObjectAtPath still gets no spot from it.
    EXPECT_FALSE(DXSpotObject::initWithCoder(other).has_value());

    // The rows hold values of a wrong kind as well as integers out of range: 1 << 20 is 1048576,
    // while a qint16 ends at 32767.
    const struct
    {
        const char *key;
        QCborValue value;
    } wrongKinds[] = {
        {"combinedCallsign", QCborValue(7)},
        {"origin", QCborValue(QStringLiteral("7"))},
        {"origin", QCborValue(qint64(1) << 20)},   // beyond 16 bits
        {"bandWorkedMap", QCborValue(-1)},         // unsigned
        {"lotw", QCborValue(1)},
        {"worked", QCborValue(QStringLiteral("yesterday"))},
    };
    for (const auto &wrong : wrongKinds) {
        // Each row starts from a fresh default archive, so the one replaced field is the reason
        // for the refusal. insert() overwrites an existing key but adds an unknown one, so the
        // names in the table must match those encodeWithCoder() writes.
        QCborMap archived = DXSpotObject().encodeWithCoder();
        archived.insert(QLatin1String(wrong.key), wrong.value);
        EXPECT_FALSE(DXSpotObject::initWithCoder(archived).has_value()) << wrong.key;
    }
}

} // namespace
