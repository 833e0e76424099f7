/*
 * Checks how the set of rejected prefixes is loaded from a file, published and used by
 * CallSign::nonIdentifyingPrefix. loadRejectedPrefixes reads the file in a given folder and
 * publishes what it finds; current() hands out a snapshot of the published set. If that set is
 * empty, the next nonIdentifyingPrefix call fills it with 18 default prefixes, so a missing or
 * useless file ends in the defaults. Several tests therefore look at current() before the first
 * lookup, and most outcomes are confirmed through captured log lines.
 */
#include "core/CallSign.h"
#include "core/RejectedPrefixes.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The published set is shared by the whole process, so it is emptied before and after each test;
// otherwise the prefixes of one test would decide the lookups of the next.
class RejectedPrefixesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RejectedPrefixes::publish({});
        m_folder = TestEnvironment::makeTempDir(QStringLiteral("rejected_prefixes"));
    }
    void TearDown() override { RejectedPrefixes::publish({}); }

    // Opening with WriteOnly truncates, so a repeated call replaces the earlier content. The file
    // is closed when the function returns, which puts the bytes on disk before a load reads them.
    void writePrefixFile(const QByteArray &bytes)
    {
        QFile file(QDir(m_folder).filePath(RejectedPrefixes::fileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString m_folder;
};

TEST_F(RejectedPrefixesTest, FileEntriesAreKeptAsWrittenAndReplaceTheDefaults)
{
    // The comment and the empty line are dropped and the CR is stripped, which leaves two entries.
    // "abc" stays in lower case.
    writePrefixFile("//c\nXYZ\r\n\nabc\n");
    LogCapture log;
    RejectedPrefixes::loadRejectedPrefixes(m_folder);

    const RejectedPrefixes::Snapshot prefixes = RejectedPrefixes::current();
    ASSERT_TRUE(prefixes);
    EXPECT_EQ(*prefixes, RejectedPrefixes::Set({QStringLiteral("XYZ"), QStringLiteral("abc")}));
    EXPECT_TRUE(log.contains(QStringLiteral("setNonIdentifyingPrefixes:loaded with 2 downloaded prefixes")));

    // "P" is one of the defaults. It is not found here because a set that is not empty keeps the
    // defaults from being loaded.
    EXPECT_FALSE(CallSign::nonIdentifyingPrefix(QStringLiteral("P")));
    EXPECT_FALSE(log.contains(QStringLiteral("default prefixes")));
}

TEST_F(RejectedPrefixesTest, CommentAndEmptyLinesAreSkippedAndTheAccessIsLogged)
{
    writePrefixFile("// prefixes that identify nobody\n\nLID\nPIRATE\n");
    // The capture has to exist before the load, whose messages it is meant to hold.
    LogCapture log;
    int alerts = 0;
    RejectedPrefixes::loadRejectedPrefixes(m_folder, [&](const QString &) { ++alerts; });

    EXPECT_EQ(*RejectedPrefixes::current(), RejectedPrefixes::Set({QStringLiteral("LID"), QStringLiteral("PIRATE")}));
    EXPECT_TRUE(log.contains(QStringLiteral("setNonIdentifyingPrefixes:loaded with 2 downloaded prefixes")));
    EXPECT_TRUE(log.contains(QStringLiteral("fileAndFolderAlert:Files and Folders access:YES for %1")
                                 .arg(QDir(m_folder).filePath(RejectedPrefixes::fileName()))));
    EXPECT_EQ(alerts, 0);
}

TEST_F(RejectedPrefixesTest, MissingFilePublishesAnEmptySetSoDefaultsApply)
{
    // An earlier set shows that a missing file replaces what was published instead of leaving it
    // in place.
    RejectedPrefixes::publish({QStringLiteral("OLD")});
    LogCapture log;
    int alerts = 0;
    RejectedPrefixes::loadRejectedPrefixes(m_folder, [&](const QString &) { ++alerts; });

    EXPECT_TRUE(log.contains(QStringLiteral("loadRejectedPrefixes:%1 is not readable")
                                 .arg(QDir(m_folder).filePath(QStringLiteral("rejected_prefixes.dat")))));
    EXPECT_TRUE(log.contains(QStringLiteral("fileAndFolderAlert:%1 does not exist.")
                                 .arg(QDir(m_folder).filePath(QStringLiteral("rejected_prefixes.dat")))));
    EXPECT_TRUE(log.contains(QStringLiteral("setNonIdentifyingPrefixes:loaded with 0 downloaded prefixes")));
    EXPECT_EQ(alerts, 0);
    EXPECT_TRUE(RejectedPrefixes::current()->isEmpty());

    // This lookup finds the empty set and loads the defaults, so the check for an empty set has to
    // come before it.
    EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringLiteral("P")));
    EXPECT_FALSE(CallSign::nonIdentifyingPrefix(QStringLiteral("OLD")));
    EXPECT_TRUE(log.contains(QStringLiteral("nonIdentifyingPrefix:loaded 18 default prefixes")));
    EXPECT_EQ(RejectedPrefixes::current()->size(), 18);
}

TEST_F(RejectedPrefixesTest, EmptyAndUndecodableFilesLeaveTheDefaults)
{
    struct Case
    {
        QByteArray bytes;
        QString logLine;
    };
    const QString path = QDir(m_folder).filePath(RejectedPrefixes::fileName());
    // One undecodable line discards the whole file, including the valid "AB" before it. The 5 MiB
    // file is reported as a reading error, not kept as one huge prefix. A file with only comments
    // is read normally but yields no entries.
    const Case cases[] = {
        {QByteArray(), QStringLiteral("loadRejectedPrefixes:no lines read from %1").arg(path)},
        {QByteArray("AB\n\xff\xfe\n"),
         QStringLiteral("loadRejectedPrefixes:error:[not valid UTF-8] reading prefixes from:%1").arg(path)},
        {QByteArray(5 * 1024 * 1024, 'A'), QStringLiteral("reading prefixes from:%1").arg(path)},
        {QByteArray("//only comments\n\r\n"), QStringLiteral("loaded with 0 downloaded prefixes")},
    };
    for (const Case &c : cases) {
        writePrefixFile(c.bytes);
        LogCapture log;
        RejectedPrefixes::loadRejectedPrefixes(m_folder);
        EXPECT_TRUE(log.contains(c.logLine)) << c.logLine.toStdString();
        EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringLiteral("LID")));
        // Exactly 18 means that nothing from the file was mixed into the defaults.
        EXPECT_EQ(RejectedPrefixes::current()->size(), 18);
    }
}

TEST_F(RejectedPrefixesTest, UnreadableFileIsReportedAndDefaultsKept)
{
    // A folder in the file's place cannot be read as a file.
    ASSERT_TRUE(QDir(m_folder).mkdir(RejectedPrefixes::fileName()));
    LogCapture log;
    RejectedPrefixes::loadRejectedPrefixes(m_folder);
    EXPECT_TRUE(log.contains(QStringLiteral("reading prefixes from:")));
    EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringLiteral("P")));
}

TEST_F(RejectedPrefixesTest, FileWithoutReadPermissionShowsTheAccessAlert)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";
    writePrefixFile("XYZ\n");
    // With write permission only, the file exists but cannot be opened for reading. That case
    // calls the alert function, unlike a missing file, which is only logged.
    QFile::setPermissions(QDir(m_folder).filePath(RejectedPrefixes::fileName()), QFileDevice::WriteOwner);
    QString alertTitle;
    LogCapture log;
    RejectedPrefixes::loadRejectedPrefixes(m_folder, [&](const QString &title) { alertTitle = title; });
    EXPECT_EQ(alertTitle, QStringLiteral("No Files and Folders access"));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "fileAndFolderAlert:No Files and Folders access. Please enable Files and Folders Access in the System "
        "Preferences / Security & Privacy / Privacy panel.")));
    EXPECT_TRUE(CallSign::nonIdentifyingPrefix(QStringLiteral("P")));
}

// Four readers look up and take snapshots while the main thread swaps sets 50 times. Only three
// sizes are legitimate: 0 (just emptied), 2 (the file set) and 18 (the defaults). Any other size
// means that a set was visible while still being built.
TEST_F(RejectedPrefixesTest, ReadersSeeWholeSetsWhileTheSetIsReplaced)
{
    const RejectedPrefixes::Set fileSet{QStringLiteral("XYZ"), QStringLiteral("ABC")};
    std::atomic<bool> stop{false};
    std::atomic<int> partialSets{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // The lookup is there for its side effect: on an empty set it loads the defaults,
                // so readers publish in competition with the main thread.
                const bool p = CallSign::nonIdentifyingPrefix(QStringLiteral("P"));
                // Taken once, so that all the size comparisons look at the same set even if
                // another is published in between.
                const RejectedPrefixes::Snapshot snapshot = RejectedPrefixes::current();
                if (snapshot && snapshot->size() != 0 && snapshot->size() != 2 && snapshot->size() != 18)
                    ++partialSets;
                (void)p;
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        RejectedPrefixes::publish(round % 2 ? fileSet : RejectedPrefixes::Set());
        std::this_thread::yield();
    }
    // Must precede the joins, as the readers loop until they see it.
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(partialSets.load(), 0);
}

} // namespace
