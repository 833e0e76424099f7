/*
 * Checks where QBClusterParser takes its sig prefix table from and what each source leaves in it.
 * A test writes sig_prefixes.dat into a temporary folder, calls reload(), then looks at the
 * returned table, the captured log lines and the notifications the fake host collected. The data
 * folder is tried first, then the shipped folder, then a table built from the country codes. Log
 * and notification texts are compared literally, so rewording one in the parser means changing it
 * here too.
 */
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeSigReferenceHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class SigPrefixLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("sig-data"));
        host.shippedFolder = TestEnvironment::makeTempDir(QStringLiteral("sig-shipped"));
        // The shipped folder gets the country codes but no prefix file, so a test that writes none
        // ends at the built-in table, which takes its pota entries from these codes.
        QFile::copy(TestEnvironment::sourceDir() + QStringLiteral("/data_files/country_codes.dat"),
                    host.shippedFolder + QStringLiteral("/country_codes.dat"));
    }

    // WriteOnly empties an existing file, so a second call replaces the first content whole. The
    // file is closed when the helper returns, which puts the bytes on disk before reload() reads
    // them.
    static void write(const QString &folder, const QByteArray &bytes)
    {
        QFile file(folder + QStringLiteral("/sig_prefixes.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    SigPrefixTable reload()
    {
        parser.loadSigPrefixes();
        return parser.sigPrefixes();
    }

    FakeSigReferenceHost host;
    // Declared after host, because members are built in this order and the parser is constructed
    // from host.
    QBClusterParser parser{host};
};

TEST_F(SigPrefixLoadTest, FileLinesMakeTheProgrammesSets)
{
    // OLD/XX must vanish because a later SOTA line replaces the set instead of adding to it.
    // Programme names are case-sensitive: the lower-case iota line neither adds AF nor replaces EU
    // and NA. The unknown programme OTHER is passed over, and CR LF and bare LF endings are mixed
    // on purpose.
    write(host.dataFolder, "// comment\r\n"
                           "\r\n"
                           "SOTA\tOLD/XX\r\n"
                           "IOTA\tEU\tNA\r\n"
                           "SOTA\tG/LD\tW7W/LC\r\n" // the last line of a programme wins
                           "POTA\tUS\tDE\n"
                           "WWFF\tDLFF\r\n"
                           "iota\tAF\n"
                           "OTHER\tXX\n");
    LogCapture log;
    const SigPrefixTable table = reload();
    EXPECT_EQ(table.iota, (QSet<QString>{QStringLiteral("EU"), QStringLiteral("NA")}));
    EXPECT_EQ(table.sota, (QSet<QString>{QStringLiteral("G/LD"), QStringLiteral("W7W/LC")}))
        << "a CR LF line keeps its last prefix";
    EXPECT_EQ(table.pota, (QSet<QString>{QStringLiteral("US"), QStringLiteral("DE")}));
    EXPECT_EQ(table.wwff, QSet<QString>{QStringLiteral("DLFF")});
    EXPECT_TRUE(log.contains(
        QStringLiteral("dxcluster:loadSigPrefixes:iota:2 sota:2 pota:2 wwff:1 loaded from sig_prefixes.dat")));
}

// A file of one programme turns the others off until the next reload.
TEST_F(SigPrefixLoadTest, MissingProgrammeLineLeavesItOffUntilTheNextReload)
{
    // The island has to be in the host's list, or EU-005 would be refused whatever the prefix
    // table says.
    host.islands.insert(QStringLiteral("EU-005"), QStringLiteral("Great Britain"));
    const auto parse = [&](const QString &comment) {
        DXSpotObject spot;
        parser.parseSigs(comment, &spot, false);
        return spot;
    };
    write(host.dataFolder, "IOTA\tEU\n");
    reload();
    const DXSpotObject islandOnly = parse(QStringLiteral("EU-005 US-1234 POTA"));
    EXPECT_EQ(islandOnly.iota, QStringLiteral("EU-005"));
    EXPECT_TRUE(islandOnly.pota.isEmpty());

    write(host.dataFolder, "IOTA\tEU\nPOTA\tUS\n");
    reload();
    // No park is entered in the host here, so the reference stands on its prefix and the POTA
    // keyword alone.
    EXPECT_EQ(parse(QStringLiteral("US-1234 POTA")).pota, QStringLiteral("US-1234"));
}

TEST_F(SigPrefixLoadTest, DataFolderThenShippedCopyThenBuiltInTable)
{
    write(host.shippedFolder, "SOTA\tG/LD\n");
    // A folder where the file should be: the data folder's copy cannot be read.
    ASSERT_TRUE(QDir(host.dataFolder).mkdir(QStringLiteral("sig_prefixes.dat")));
    LogCapture log;
    EXPECT_EQ(reload().sota, QSet<QString>{QStringLiteral("G/LD")});
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadSigPrefixes:cannot read [")));

    // The folder named sig_prefixes.dat still blocks the data folder, so removing the shipped file
    // leaves no readable copy in either place.
    QFile::remove(host.shippedFolder + QStringLiteral("/sig_prefixes.dat"));
    const SigPrefixTable builtIn = reload();
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadSigPrefixes array:no file to load:[")));
    EXPECT_TRUE(log.contains(QStringLiteral("factorySigPrefixes:iota:7 sota:0 pota:249 wwff:0")));
    EXPECT_EQ(builtIn.pota.size(), 249);
    EXPECT_TRUE(host.notifications().isEmpty()) << "no file is no error";

    // No shipped country codes either: the continents alone, said in the log.
    QFile::remove(host.shippedFolder + QStringLiteral("/country_codes.dat"));
    EXPECT_TRUE(reload().pota.isEmpty());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("factorySigPrefixes:no country codes:")));
}

TEST_F(SigPrefixLoadTest, ReadErrorFallsBackToTheBuiltInTableAndTellsTheOperator)
{
    // A good load comes first, so the empty sota set below proves that the failed read replaced
    // the old table and did not keep it.
    write(host.dataFolder, "SOTA\tG/LD\n");
    reload();
    // The bytes 0xff and 0xfe cannot occur in UTF-8. G/LD stands before them on the line and is
    // still dropped with the rest of the file.
    write(host.dataFolder, QByteArray("SOTA\tG/LD\xff\xfe\n"));
    LogCapture log;
    const SigPrefixTable table = reload();
    EXPECT_TRUE(table.sota.isEmpty());
    EXPECT_EQ(table.iota.size(), 7);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadSigPrefixes:Error:[")));
    // ASSERT, because constFirst() below must not run on an empty list.
    ASSERT_EQ(host.notifications().size(), 1);
    EXPECT_TRUE(host.notifications().constFirst().startsWith(QStringLiteral("Sig Prefix File Read Error: ")));
    EXPECT_TRUE(host.notifications().constFirst().contains(QStringLiteral("not valid UTF-8")));
}

TEST_F(SigPrefixLoadTest, EmptyOrLongLinedFilesLoadWithoutHarm)
{
    // An empty file counts as a successful load of four empty sets; the built-in table comes in
    // when no file can be read.
    write(host.dataFolder, "");
    LogCapture log;
    const SigPrefixTable empty = reload();
    EXPECT_TRUE(empty.iota.isEmpty() && empty.sota.isEmpty() && empty.pota.isEmpty() && empty.wwff.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("iota:0 sota:0 pota:0 wwff:0 loaded from sig_prefixes.dat")));

    const QByteArray longField(10 * 1024, 'X');
    // The 10240-character field is an ordinary prefix after WWFF, hence two entries. Alone on a
    // line it names no programme and is skipped, and the IOTA line after it is still read.
    write(host.dataFolder, "WWFF\t" + longField + "\tDLFF\n" + longField + "\nIOTA\tEU\n");
    const SigPrefixTable longLined = reload();
    EXPECT_EQ(longLined.wwff.size(), 2);
    EXPECT_TRUE(longLined.wwff.contains(QStringLiteral("DLFF")));
    EXPECT_EQ(longLined.iota, QSet<QString>{QStringLiteral("EU")});
}

} // namespace
