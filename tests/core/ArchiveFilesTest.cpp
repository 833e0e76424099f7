#include "core/ArchiveFiles.h"
#include "platform/KeyedArchive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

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
    log.clear();
    EXPECT_TRUE(decodeObjectAtPath(path, spotClasses).isUndefined());
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("decodeObjectFromData: No data"),
                                        QStringLiteral("decodeObjectAtPath: No objects unarchived")}));

    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<?xml version=\"1.0\"?><plist/>");
    empty.close();
    EXPECT_TRUE(decodeObjectAtPath(path, spotClasses).isUndefined());
}

TEST_F(ArchiveFilesTest, FailedWriteLeavesTheEarlierFile)
{
    ASSERT_TRUE(encodeObject(sampleSpot(QStringLiteral("K1ABC")), path));
    LogCapture log;
    EXPECT_FALSE(encodeObject(sampleSpot(QStringLiteral("W1AW")), path + QStringLiteral("/not-a-folder/x.dat")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("encodeObject:writeToFile:error:[")));
    EXPECT_FALSE(encodeObject(QCborValue(QCborValue::Undefined), path));
    EXPECT_EQ(decodeObjectAtPath(path, spotClasses), sampleSpot(QStringLiteral("K1ABC")));
}

} // namespace
