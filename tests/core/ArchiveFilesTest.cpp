/*
 * Checks that CBOR archives are written to disk and read back only when their classes are among
 * those the caller names. Encoding returns false on failure and leaves an earlier file alone;
 * decoding gives an undefined value and logs the reason. On top of this, station profiles are
 * saved as an array and rebuilt one by one, each checked for its class and the kinds of its
 * fields.
 */
#include "core/ArchiveFiles.h"
#include "platform/KeyedArchive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// newObject puts the class name into the map, and that name is what decoding compares with the
// allowed set.
QCborValue sampleSpot(const QString &call)
{
    QCborMap spot = KeyedArchive::newObject(QStringLiteral("SpotObject"));
    spot.insert(QStringLiteral("call"), call);
    spot.insert(QStringLiteral("frequency"), 14.074);
    return spot;
}

class ArchiveFilesTest : public ::testing::Test
{
protected:
    // Only the folder is created, so spots.dat does not exist until a test writes it.
    void SetUp() override { path = TestEnvironment::makeTempDir(QStringLiteral("archives")) + QStringLiteral("/spots.dat"); }
    QString path;
    const QSet<QString> spotClasses{QStringLiteral("SpotObject")};
};

TEST_F(ArchiveFilesTest, SavedGraphComesBackWithItsFields)
{
    const QCborArray spots{sampleSpot(QStringLiteral("K1ABC")), sampleSpot(QStringLiteral("DL1XYZ"))};
    ASSERT_TRUE(encodeObject(spots, path));
    const QCborValue root = decodeObjectAtPath(path, spotClasses);
    ASSERT_TRUE(root.isArray());
    EXPECT_EQ(root.toArray(), spots);
    // Hidden files are listed as well, so a temporary file left behind by the save would show up
    // here.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("spots.dat")});
}

TEST_F(ArchiveFilesTest, ClassesNotAskedForAreRefused)
{
    ASSERT_TRUE(encodeObject(sampleSpot(QStringLiteral("K1ABC")), path));
    LogCapture log;
    EXPECT_TRUE(decodeObjectAtPath(path, {QStringLiteral("ColorObject")}).isUndefined());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("decodeObjectFromData:initForReadingWithData failed with error: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("decodeObjectAtPath: No objects unarchived")));
}

TEST_F(ArchiveFilesTest, MissingEmptyAndForeignFilesGiveNone)
{
    LogCapture log;
    EXPECT_TRUE(decodeObjectAtPath(path, spotClasses).isUndefined());
    EXPECT_TRUE(log.contains(QStringLiteral("decodeObjectAtPath: No file at path: %1").arg(path)));

    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Drops the lines of the missing-file case, because the next check compares the whole log and
    // not just one line.
    log.clear();
    EXPECT_TRUE(decodeObjectAtPath(path, spotClasses).isUndefined());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("decodeObjectFromData: No data"),
                                        QStringLiteral("decodeObjectAtPath: No objects unarchived")}));

    // Opening with WriteOnly truncates, so the same QFile can be used again; closing it writes the
    // text out before it is decoded.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<?xml version=\"1.0\"?><plist/>");
    empty.close();
    EXPECT_TRUE(decodeObjectAtPath(path, spotClasses).isUndefined());
}

TEST_F(ArchiveFilesTest, FailedWriteLeavesTheEarlierFile)
{
    ASSERT_TRUE(encodeObject(sampleSpot(QStringLiteral("K1ABC")), path));
    LogCapture log;
    // The path treats spots.dat as a folder, so the file cannot be created.
    EXPECT_FALSE(encodeObject(sampleSpot(QStringLiteral("W1AW")), path + QStringLiteral("/not-a-folder/x.dat")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("encodeObject:writeToFile:error:[")));
    // This call names the good file itself, so an undefined value has to be refused before
    // anything on disk is replaced.
    EXPECT_FALSE(encodeObject(QCborValue(QCborValue::Undefined), path));
    EXPECT_EQ(decodeObjectAtPath(path, spotClasses), sampleSpot(QStringLiteral("K1ABC")));
}

user_location profile(const QString &call, double latitude)
{
    user_location location;
    location.call_sign = call;
    location.grid = QStringLiteral("FN42ab");
    location.latitude = latitude;
    location.longitude = -71.25;
    // The umlaut checks that text outside ASCII survives the archive.
    location.city = QStringLiteral("Zürich");
    location.location_name = QStringLiteral("Home QTH");
    location.qrz_upload_key = QStringLiteral("ABCD-1234");
    return location;
}

// Uses EXPECT because gtest's ASSERT cannot be used in a function that returns a value. An
// undefined root turns into an empty array, so a failed decode shows up as an empty list in the
// caller's comparison.
QList<user_location> decodeLocations(const QString &path)
{
    const QCborValue root = decodeObjectAtPath(path, locationSettingsClasses());
    QList<user_location> locations;
    for (const QCborValue &archived : root.toArray()) {
        const std::optional<user_location> location = user_location::initWithCoder(archived);
        EXPECT_TRUE(location.has_value());
        if (location)
            locations.append(*location);
    }
    return locations;
}

TEST_F(ArchiveFilesTest, StationProfilesComeBackInOrderInAFileOnlyTheOwnerReads)
{
    // Two equal profiles are both kept.
    const QList<user_location> profiles{profile(QStringLiteral("K1ABC"), 42.5), profile(QStringLiteral("K1ABC/P"), -12.25),
                                        profile(QStringLiteral("K1ABC/P"), -12.25)};
    encodeLocationSettings(profiles, path);
    EXPECT_EQ(decodeLocations(path), profiles);
    const QFile::Permissions permissions = QFile::permissions(path);
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    // The profiles contain an upload key, so neither the group nor others may read or write the
    // file.
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    // Fields missing from the archive read as empty.
    QCborMap bare = KeyedArchive::newObject(QStringLiteral("user_location"));
    bare.insert(QStringLiteral("call_sign"), QStringLiteral("W1AW"));
    const std::optional<user_location> partial = user_location::initWithCoder(bare);
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->call_sign, QStringLiteral("W1AW"));
    EXPECT_TRUE(partial->grid.isEmpty());
    // A missing number reads as 0.0, so afterwards it cannot be told from a latitude stored as
    // zero.
    EXPECT_EQ(partial->latitude, 0.0);
}

TEST_F(ArchiveFilesTest, EmptyPathOrListLeavesTheLocationsFileAsItWas)
{
    const QList<user_location> profiles{profile(QStringLiteral("K1ABC"), 42.5)};
    encodeLocationSettings(profiles, path);
    LogCapture log;
    // Each call breaks one condition only, so each log line belongs to one cause. An empty list
    // therefore cannot be used to clear the file.
    encodeLocationSettings({}, path);
    encodeLocationSettings(profiles, QString());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("encodeLocationSettings: No settings"),
                                        QStringLiteral("encodeLocationSettings: No settingsFilePath")}));
    EXPECT_EQ(decodeLocations(path), profiles);
}

TEST_F(ArchiveFilesTest, LocationsFileRefusesOtherClassesAndWrongFieldKinds)
{
    ASSERT_TRUE(encodeObject(QCborArray{sampleSpot(QStringLiteral("K1ABC"))}, path));
    LogCapture log;
    EXPECT_TRUE(decodeObjectAtPath(path, locationSettingsClasses()).isUndefined());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("decodeObjectFromData:initForReadingWithData failed with error: ")));

    // The class is checked again here, independently of the allowed set used when the file is
    // decoded.
    EXPECT_FALSE(user_location::initWithCoder(sampleSpot(QStringLiteral("K1ABC"))).has_value());
    QCborMap wrongKind = profile(QStringLiteral("K1ABC"), 1).encodeWithCoder();
    wrongKind.insert(QStringLiteral("latitude"), QStringLiteral("north"));
    EXPECT_FALSE(user_location::initWithCoder(wrongKind).has_value());
    // Built anew so that the bad latitude is gone and the number in grid is the only reason for
    // refusal. A missing field is accepted, but one of the wrong kind rejects the whole profile.
    wrongKind = profile(QStringLiteral("K1ABC"), 1).encodeWithCoder();
    wrongKind.insert(QStringLiteral("grid"), 42);
    EXPECT_FALSE(user_location::initWithCoder(wrongKind).has_value());
}

} // namespace
