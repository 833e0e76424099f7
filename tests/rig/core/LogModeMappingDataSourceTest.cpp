/*
 * Checks the table that translates the radio's native modes into the names used in the log. The
 * table is a saved list with one name per native mode, looked up by index, by name, or backwards
 * from the log name. Starting up loads the list from the data folder or else the log folder, and
 * falls back to the factory names when there is no usable file. The tests read the saved file back
 * themselves, so that memory and disk are checked separately.
 */
#include "rig/core/LogModeMappingDataSource.h"

#include "core/ArchiveFiles.h"
#include "rig/core/RadioModeNames.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class LogModeMappingDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        // The test's name becomes part of both folder names, so files left by one test are not
        // found by another.
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dataDir = TestEnvironment::makeTempDir(QStringLiteral("mapping-data-") + name);
        logDir = TestEnvironment::makeTempDir(QStringLiteral("mapping-log-") + name);
    }

    std::unique_ptr<LogModeMappingDataSource> make()
    {
        // The callbacks read the fixture's fields at the time of each call, so a test can change
        // the folder or the supported rows without building a new source.
        return std::make_unique<LogModeMappingDataSource>(LogModeMappingDataSource::Services{
            [] { return RadioModeNames::names(); },
            [this](int index) { return supported.contains(index); },
            [this] { return dataDir; },
            [this] { return logDir; },
            [this] { ++spotReloads; },
        });
    }

    QString dataFile() const { return dataDir + QStringLiteral("/mode_mapping.plist"); }

    QStringList savedMapping(const QString &path) const
    {
        QStringList list;
        // An entry that is not a string comes back as empty text and so cannot pass for a mode
        // name.
        for (const QCborValue &value : decodeObjectAtPath(path, {}).toArray())
            list.append(value.toString());
        return list;
    }

    void writeMapping(const QString &path, const QStringList &entries)
    {
        QCborArray array;
        for (const QString &entry : entries)
            array.append(entry);
        // ASSERT leaves only this helper, not the test that called it, and it needs a function
        // that returns void.
        ASSERT_TRUE(encodeObject(QCborValue(array), path));
    }

    QString dataDir;
    QString logDir;
    QList<int> supported;
    int spotReloads = 0;
};

} // namespace

// Without a file the factory names are written out at once, yet the mapping does not count as
// started, so names come back unchanged even with mapping enabled. The two calls together reload
// the spots once.
TEST_F(LogModeMappingDataSourceTest, NoFileSavesTheFactoryMappingAndNamesMapUnchanged)
{
    LogCapture log;
    auto source = make();
    source->mappingEnabledChanged(true);
    source->startupModeMapping();
    EXPECT_TRUE(log.contains(QStringLiteral("startupModeMapping: Load factory mapping")));
    EXPECT_EQ(savedMapping(dataFile()), RadioModeNames::names());
    EXPECT_FALSE(source->mappingStarted());
    EXPECT_EQ(source->mappedModeForString(QStringLiteral("Data-U")), QStringLiteral("Data-U"));
    EXPECT_EQ(spotReloads, 1);
}

// A new entry is saved and seen by index lookups at once, while lookups by name go on returning
// the native name until a later start has loaded the file. Data-U is at index 44.
TEST_F(LogModeMappingDataSourceTest, EntriesSetInTheFirstRunReachNameLookupsFromTheNextStart)
{
    auto first = make();
    first->startupModeMapping();
    first->setModeMappingCommand(QStringLiteral("Data-U"), QStringLiteral("FT8"));
    EXPECT_TRUE(first->mappingEnabled()) << "setting an entry turns mapping on";
    EXPECT_EQ(first->mappedModeForNativeIndex(44), QStringLiteral("FT8"));
    EXPECT_EQ(first->mappedModeForString(QStringLiteral("Data-U")), QStringLiteral("Data-U"));
    EXPECT_EQ(savedMapping(dataFile()).at(44), QStringLiteral("FT8"));

    first->mappingEnabledChanged(true);
    // A second source stands for the next program start; it gets the entry from the saved file,
    // not from the first source.
    auto next = make();
    next->startupModeMapping();
    EXPECT_TRUE(next->mappingStarted());
    EXPECT_EQ(next->mappedModeForString(QStringLiteral("Data-U")), QStringLiteral("FT8"));
}

// Olivia is not among the native names, so there is no row to change, and the attempt must not
// create the preference either.
TEST_F(LogModeMappingDataSourceTest, SetCommandCreatesNoPreferenceAndIgnoresUnknownModes)
{
    auto source = make();
    source->startupModeMapping();
    source->setModeMappingCommand(QStringLiteral("Olivia"), QStringLiteral("OLIVIA"));
    EXPECT_EQ(source->mapping_array(), RadioModeNames::names());
    EXPECT_FALSE(Preferences().contains(QStringLiteral("log_mode_mapping")));
}

// A file that cannot be used is set aside under a new name and replaced by the factory list, so
// the operator's data is not lost.
TEST_F(LogModeMappingDataSourceTest, UnusableFilesAreReplacedAndKeptAside)
{
    struct Case { const char *what; std::function<void(const QString &)> write; };
    // The full list has 55 names, so this one is a single entry short and must be refused as a
    // whole.
    const QStringList shortList = RadioModeNames::names().mid(0, 54);
    const std::vector<Case> cases{
        {"54 entries", [&](const QString &path) { writeMapping(path, shortList); }},
        {"not an archive", [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("garbage");
         }},
        {"an entry of another type", [&](const QString &path) {
             QCborArray array;
             for (const QString &name : RadioModeNames::names())
                 array.append(name);
             // The length is right and only this entry is a number, which shows that the type of
             // the entries is checked too.
             array[3] = 7;
             ASSERT_TRUE(encodeObject(QCborValue(array), path));
         }},
    };
    for (const Case &c : cases) {
        // Clears out what the row before left behind, including its set-aside copy; otherwise the
        // count of exactly one below would fail from the second row on.
        for (const QString &stale : QDir(dataDir).entryList(QDir::Files))
            QFile::remove(dataDir + QLatin1Char('/') + stale);
        c.write(dataFile());
        LogCapture log;
        auto source = make();
        source->startupModeMapping();
        EXPECT_EQ(savedMapping(dataFile()), RadioModeNames::names()) << c.what;
        EXPECT_FALSE(source->mappingStarted()) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("cannot be used"))) << c.what;
        EXPECT_EQ(QDir(dataDir).entryList({QStringLiteral("mode_mapping.plist.unusable-*")}, QDir::Files).size(), 1)
            << c.what;
    }
}

TEST_F(LogModeMappingDataSourceTest, ReadsTheLogFolderWhenTheDataFolderHasNone)
{
    QStringList mapping = RadioModeNames::names();
    // Two native modes get the same log name, to show which one the backward lookup picks.
    mapping[12] = QStringLiteral("PSK31");
    mapping[44] = QStringLiteral("PSK31");
    writeMapping(logDir + QStringLiteral("/mode_mapping.plist"), mapping);
    LogCapture log;
    auto source = make();
    source->startupModeMapping();
    EXPECT_TRUE(source->mappingStarted());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("startupModeMapping: Load mapping from ") + logDir));
    // The first match wins, and mode numbers start at 1, so index 12 gives 13.
    EXPECT_EQ(source->nativeRadioModeForMappedMode(QStringLiteral("PSK31")), 13);
    EXPECT_EQ(source->nativeRadioModeForMappedMode(QStringLiteral("JT65")), 12);
}

// The valid indexes are 0 to 54, so -1 and 55 lie just outside at either end and both give USB.
TEST_F(LogModeMappingDataSourceTest, IndexQueriesFallBackToUSB)
{
    auto source = make();
    source->startupModeMapping();
    EXPECT_EQ(source->mappedModeForNativeIndex(-1), QStringLiteral("USB"));
    EXPECT_EQ(source->mappedModeForNativeIndex(55), QStringLiteral("USB"));
    EXPECT_EQ(source->mappedModeForNativeIndex(0), QStringLiteral("CW")) << "mapping off: the native name";
    // Numbers start at 1, which leaves 0 free to mean no mode; CW-R, the second name, is 2.
    EXPECT_EQ(source->nativeModeStringToNum(QString()), 0);
    EXPECT_EQ(source->nativeModeStringToNum(QStringLiteral("CW-R")), 2);
}

TEST_F(LogModeMappingDataSourceTest, OnlySupportedRowsTakeEditsAndDefaultsRestore)
{
    // Only row 44 is supported, so row 0 is refused although it exists, and row 99 lies beyond the
    // end of the list.
    supported = {44};
    auto source = make();
    source->startupModeMapping();
    EXPECT_FALSE(source->setLogModeAtRow(0, QStringLiteral("X")));
    EXPECT_FALSE(source->setLogModeAtRow(99, QStringLiteral("X")));
    EXPECT_TRUE(source->setLogModeAtRow(44, QStringLiteral("FT4")));
    // An accepted edit is on disk as soon as the call returns, with no separate save.
    EXPECT_EQ(savedMapping(dataFile()).at(44), QStringLiteral("FT4"));
    source->setToDefaults();
    EXPECT_EQ(savedMapping(dataFile()), RadioModeNames::names());
}

TEST_F(LogModeMappingDataSourceTest, FailedSaveKeepsTheMappingInMemory)
{
    LogCapture log;
    // The folder does not exist, so the factory list cannot be written. The failure is logged, and
    // the list stays usable in memory.
    dataDir = QStringLiteral("/nonexistent/vellumar-mapping");
    auto source = make();
    source->startupModeMapping();
    EXPECT_TRUE(log.contains(QStringLiteral("saveMapping:failed")));
    EXPECT_EQ(source->mapping_array(), RadioModeNames::names());
}
