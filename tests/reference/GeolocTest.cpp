// The enciphered call-sign geolocation table: loading through the real
// openssl command, exact and best-match lookups, damaged files and the
// checked install of a downloaded table.

#include "reference/QBGeolocController.h"
#include "reference/ReferenceSettings.h"

#include "platform/Preferences.h"
#include "reference/DataFileCipher.h"
#include "tests/reference/GeolocTestSupport.h"
#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Stands in for the application around the controller. Data folder and shipped folder are separate
// and start empty, so each test decides which copies exist, which calls count as exceptions, and
// can read back what the user would have been told.
class FakeGeolocHost : public GeolocHost
{
public:
    explicit FakeGeolocHost(const QString &testName)
    {
        const QString root = TestEnvironment::makeTempDir(testName);
        m_data = root + QStringLiteral("/data_files");
        m_shipped = root + QStringLiteral("/shipped");
        QDir().mkpath(m_data);
        QDir().mkpath(m_shipped);
    }

    QString dataPath() const override { return m_data; }
    // Public so that tests can change the key after the controller was built with it.
    ReferenceSettings settings;
    QString shippedDataFilesPath() const override { return m_shipped; }
    // Matches the exact text only and gives null for calls that are not in the set, which tests
    // fill before loading.
    DxccPtr getDXCCException(const QString &call) override
    {
        if (!exceptions.contains(call))
            return nullptr;
        auto record = std::make_shared<dxcc>();
        record->prefix = call;
        record->exception = true;
        return record;
    }

    // Keeps file name and reason in one string; the fallback test checks both its start and its
    // content.
    void shippedListInUse(const QString &fileName, const QString &reason) override
    {
        notices.append(fileName + QStringLiteral(": ") + reason);
    }

    QString dataFile() const { return QDir(m_data).filePath(QLatin1String(QBGeolocController::tableFileName)); }
    QString shippedFile() const { return QDir(m_shipped).filePath(QLatin1String(QBGeolocController::tableFileName)); }

    QSet<QString> exceptions;
    QStringList notices;

private:
    QString m_data;
    QString m_shipped;
};

using GeolocFixtures::opensslEncipher;
using GeolocFixtures::tableFile;

// Sorted by call, as the shipped table is.
const QByteArray stationTable = "// call\tminutes\tlatitude\tlongitude\tname\n"
                                "DL1ABC\t60\t50.0\t8.0\tHans\n"
                                "\n"
                                "G3XYZ\t0\t51.5\t-0.1\n"
                                "K1ABA\t-300\t42.0\t-71.0\tAnn\n"
                                "K1ABB\t-300\t42.3\t-71.4\n"
                                "W1AW\t-300\t41.7\t-72.7\tHiram\textra\n"
                                "X\t0\t1\t1\n"
                                "Y1\t0\t1\n";

void writeTable(const QString &path, const QByteArray &bytes)
{
    ReferenceTest::writeFile(path, bytes);
}

// Turns a missing match into the text "(none)", so null results can stand in the same expectation
// tables as calls.
QString bestMatchCall(QBGeolocController &geoloc, const char *call)
{
    const CallGeolocPtr record = geoloc.getGeolocBestMatch(QString::fromLatin1(call));
    return record ? record->base_call : QStringLiteral("(none)");
}

} // namespace

TEST(GeolocTest, OpensslEncipheredTableLoadsWithTheDefaultKey)
{
    FakeGeolocHost host("geoloc-load");
    // Only the shipped copy exists here, so a successful load also shows that an empty data folder
    // is no obstacle.
    writeTable(host.shippedFile(), tableFile(stationTable));
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    // Before the load there is no table, and a look-up must answer null rather than fail.
    EXPECT_EQ(geoloc.getGeoloc(QStringLiteral("K1ABA")), nullptr);

    ASSERT_TRUE(geoloc.loadGeoloc());
    // Comment, empty, one-character-call and three-field lines are left out.
    EXPECT_EQ(geoloc.count(), 5);
    const CallGeolocPtr hans = geoloc.getGeoloc(QStringLiteral("DL1ABC"));
    ASSERT_NE(hans, nullptr);
    EXPECT_EQ(hans->minutesFromGMT, 60);
    EXPECT_DOUBLE_EQ(hans->latitude, 50.0);
    EXPECT_DOUBLE_EQ(hans->longitude, 8.0);
    EXPECT_EQ(hans->first_name, QStringLiteral("Hans"));
    EXPECT_NEAR(hans->km_from_zero, QBGeolocController::greatCircleKm(0, 0, 50, 8), 1e-9);
    // Worked by hand: cos 50° times cos 8° is about 0.6365, an angle of about 0.8808 radians, and
    // with an Earth radius of 6371 km that makes 5611.6 km. The line above only compares the
    // controller with itself.
    EXPECT_NEAR(hans->km_from_zero, 5611.6, 0.1);
    // G3XYZ has no fifth field. The name is then absent, not an empty string.
    EXPECT_FALSE(geoloc.getGeoloc(QStringLiteral("G3XYZ"))->first_name.has_value());
    // The W1AW line has a sixth field, which is ignored without spoiling the name before it.
    EXPECT_EQ(geoloc.getGeoloc(QStringLiteral("W1AW"))->first_name, QStringLiteral("Hiram"));
    EXPECT_EQ(geoloc.getGeoloc(QStringLiteral("K1ABA"))->minutesFromGMT, -300);
    // Exact lookups keep the case.
    EXPECT_EQ(geoloc.getGeoloc(QStringLiteral("dl1abc")), nullptr);
    EXPECT_EQ(geoloc.getGeoloc(QString()), nullptr);

    // The in-process fixture of the concurrency test is the same file.
    EXPECT_EQ(GeolocFixtures::tableFileInProcess(stationTable), tableFile(stationTable));
}

TEST(GeolocTest, DataFolderCopyWinsOverTheShippedOne)
{
    // Both copies hold the same call with different latitudes, so the value read back names its
    // source.
    FakeGeolocHost host("geoloc-data-folder");
    writeTable(host.shippedFile(), tableFile("K1ABA\t-300\t42.0\t-71.0\n"));
    writeTable(host.dataFile(), tableFile("K1ABA\t-300\t10.0\t-71.0\n"));
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    ASSERT_TRUE(geoloc.loadGeoloc());
    EXPECT_DOUBLE_EQ(geoloc.getGeoloc(QStringLiteral("K1ABA"))->latitude, 10.0);
}

TEST(GeolocTest, NoTableFileGivesFalse)
{
    FakeGeolocHost host("geoloc-none");
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    EXPECT_FALSE(geoloc.loadGeoloc());
    // A failed first load leaves the controller usable: the best match finds no candidates and
    // gives null.
    EXPECT_EQ(geoloc.getGeolocBestMatch(QStringLiteral("K1ABZ")), nullptr);
}

TEST(GeolocTest, BestMatchCases)
{
    struct Case
    {
        const char *name;
        QByteArray table;
        const char *call;
        const char *expected;
    };
    // These neighbours surround the K1 calls, so the candidates do not sit at the ends of the
    // table and the search has to stop at calls that no longer match.
    const QByteArray around = "DL1AA\t60\t50\t8\n";
    const QByteArray after = "W1AW\t-300\t41.7\t-72.7\n";
    // Candidates are the calls sharing the longest start, at least two characters. K1ACZ shares
    // four with K1ACA but three with K1ABA, so the first wins alone; KZ9ZZ shares only K and gets
    // nothing. Two candidates must lie within 500 km of each other; among three, a repeated
    // position wins. The two W1AC tables hold the same pair, W1AA and W1AB, and differ only in the
    // direction of the walk, which decides the call met first.
    const Case cases[] = {
        {"two candidates within 500 km: the first walked", around + "K1ABA\t0\t42.0\t-71.0\nK1ABB\t0\t42.5\t-71.5\n" + after,
         "K1ABZ", "K1ABA"},
        {"two candidates over 500 km apart: nothing", around + "K1ABA\t0\t42.0\t-71.0\nK1ABB\t0\t34.0\t-118.0\n" + after,
         "K1ABZ", "(none)"},
        {"three candidates, two at one position: the first of those",
         around + "K1ABA\t0\t42.0\t-71.0\nK1ABB\t0\t30.0\t-90.0\nK1ABC\t0\t30.0\t-90.0\n" + after, "K1ABZ", "K1ABB"},
        {"the longest shared start wins", around + "K1ABA\t0\t42.0\t-71.0\nK1ACA\t0\t10.0\t10.0\n" + after, "K1ACZ",
         "K1ACA"},
        {"only the first character matches: nothing", around + "K1ABA\t0\t42.0\t-71.0\n" + after, "KZ9ZZ", "(none)"},
        {"lower case call is upper-cased", around + "K1ABA\t0\t42.0\t-71.0\n" + after, "k1abz", "K1ABA"},
        {"walk from the end for a call after the middle",
         "A1A\t0\t1\t1\nB1B\t0\t1\t1\nC1C\t0\t1\t1\nW1AA\t0\t41.0\t-72.0\nW1AB\t0\t41.1\t-72.1\n", "W1AC",
         "W1AB"},
        {"walk from the start when the middle call does not sort below",
         "A1A\t0\t1\t1\nW1AA\t0\t41.0\t-72.0\nW1AB\t0\t41.1\t-72.1\n", "W1AC", "W1AA"},
        {"one-character call: nothing", around + "K1ABA\t0\t42.0\t-71.0\n" + after, "K", "(none)"},
    };
    for (const Case &c : cases) {
        FakeGeolocHost host("geoloc-best-match");
        writeTable(host.dataFile(), tableFile(c.table));
        QBGeolocController geoloc(&host, host.settings.dataFileKey);
        // Asserted, as a match against an unloaded table would be "(none)" and could pass for a
        // correct result.
        ASSERT_TRUE(geoloc.loadGeoloc()) << c.name;
        EXPECT_EQ(bestMatchCall(geoloc, c.call), QLatin1String(c.expected)) << c.name;
    }
}

TEST(GeolocTest, DxccExceptionsAreFoundExactlyButNeverMatched)
{
    FakeGeolocHost host("geoloc-exceptions");
    // Set before loading, so that the loaded K1ABA record carries the exception mark.
    host.exceptions = {QStringLiteral("K1ABA")};
    writeTable(host.dataFile(), tableFile("DL1AA\t60\t50\t8\nK1ABA\t0\t42.0\t-71.0\nK1ABB\t0\t10.0\t10.0\n"));
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    ASSERT_TRUE(geoloc.loadGeoloc());
    ASSERT_NE(geoloc.getGeoloc(QStringLiteral("K1ABA")), nullptr);
    EXPECT_TRUE(geoloc.getGeoloc(QStringLiteral("K1ABA"))->exception);
    // Even the identical call is passed over as a candidate. K1ABB, with four characters in
    // common, is the best one left.
    EXPECT_EQ(bestMatchCall(geoloc, "K1ABA"), QStringLiteral("K1ABB"));
}

TEST(GeolocTest, MatchCountAndVoting)
{
    // Counts equal characters from the start and stops at the first difference, so the matching
    // "1ABC" after K against W counts for nothing. The shorter call also ends the count: K1
    // against K1ABC gives 2.
    EXPECT_EQ(QBGeolocController::matchCountFindPrefix(QStringLiteral("K1ABC"), QStringLiteral("W1ABC")), 0);
    EXPECT_EQ(QBGeolocController::matchCountFindPrefix(QStringLiteral("K1ABC"), QStringLiteral("K2ABC")), 1);
    EXPECT_EQ(QBGeolocController::matchCountFindPrefix(QStringLiteral("K1"), QStringLiteral("K1ABC")), 2);
    EXPECT_EQ(QBGeolocController::matchCountFindPrefix(QStringLiteral("K1ABC"), QStringLiteral("K1ABD")), 4);
    EXPECT_EQ(QBGeolocController::matchCountFindPrefix(QStringLiteral("K1ABC"), QStringLiteral("K1ABC")), 5);

    // Only the distance matters to the vote, so the records need no coordinates. Equal
    // km_from_zero values count as the same place.
    const auto at = [](const char *call, double km) {
        auto record = std::make_shared<call_geoloc>();
        record->base_call = QString::fromLatin1(call);
        record->km_from_zero = km;
        return CallGeolocPtr(record);
    };
    // Each distance appears once here, and the tie goes to the first in the list.
    const QList<CallGeolocPtr> tie = {at("A1", 10), at("A2", 20)};
    EXPECT_EQ(QBGeolocController::voterStatisticalMode(tie)->base_call, QStringLiteral("A1"));
    // Distance 20 has two votes against one, and the winner is the first record with that
    // distance, A2 and not A3.
    const QList<CallGeolocPtr> majority = {at("A1", 10), at("A2", 20), at("A3", 20)};
    EXPECT_EQ(QBGeolocController::voterStatisticalMode(majority)->base_call, QStringLiteral("A2"));
    EXPECT_EQ(QBGeolocController::voteAppearsCount(majority, 20), 2);
    // With no candidates there is no winner, so callers have to expect null.
    EXPECT_EQ(QBGeolocController::voterStatisticalMode({}), nullptr);
}

TEST(GeolocTest, DamagedTableKeepsThePreviousOne)
{
    FakeGeolocHost host("geoloc-damaged");
    writeTable(host.dataFile(), tableFile(stationTable));
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    ASSERT_TRUE(geoloc.loadGeoloc());

    // No shipped copy exists in this test, so every bad file below makes the load fail instead of
    // falling back.
    const QByteArray good = tableFile(stationTable);
    struct Case
    {
        const char *name;
        QByteArray file;
        const char *logLine;
    };
    // Taking off 5 bytes breaks the 16-byte block size, which deciphering notices at once. Taking
    // off a whole block, or using another key, may be noticed either while deciphering or while
    // unpacking, so only the common start of the log line is checked. The unusable-line case
    // passes both stages and fails on its contents.
    const Case cases[] = {
        {"empty file", QByteArray(), "loadGeoloc array:length:[0]"},
        {"not whole cipher blocks", good.left(good.size() - 5), "loadGeoloc:decryptedDataUsingAlgorithm failed:"},
        {"last block cut off", good.left(good.size() - 16), "loadGeoloc:"},
        {"other key", tableFile(stationTable, QStringLiteral("another key of at least thirty-two bytes in UTF-8")),
         "loadGeoloc:"},
        {"enciphered text that is not gzip", opensslEncipher("K1ABA\t0\t1\t1\n", DataFileCipher::defaultKey()),
         "loadGeoloc:gunzippedData failed:"},
        {"no usable line", tableFile("// nothing\nK\t1\t2\t3\nK1ABC\t1\n"), "loadGeoloc:no usable lines"},
        {"plain gzip, not enciphered", ReferenceTest::gzip(stationTable), "loadGeoloc:"},
    };
    for (const Case &c : cases) {
        writeTable(host.dataFile(), c.file);
        LogCapture log;
        EXPECT_FALSE(geoloc.loadGeoloc()) << c.name;
        EXPECT_TRUE(log.contains(QLatin1String(c.logLine))) << c.name << "\n" << log.lines().join(u'\n').toStdString();
        // The old table stays complete after each failure, and the two checks below show that
        // exact and best-match look-ups both still work on it.
        EXPECT_EQ(geoloc.count(), 5) << c.name;
        EXPECT_NE(geoloc.getGeoloc(QStringLiteral("DL1ABC")), nullptr) << c.name;
        EXPECT_EQ(bestMatchCall(geoloc, "K1ABZ"), QStringLiteral("K1ABA")) << c.name;
    }
}

// A data-folder copy that cannot be used, or is cut short, gives way to the
// shipped table, and the host is told why; a good copy is used without a word.
TEST(GeolocTest, ADamagedDataFolderCopyGivesWayToTheShippedTable)
{
    const QByteArray good = tableFile(stationTable);
    struct Case
    {
        const char *name;
        QByteArray file;
        const char *reason;
    };
    // The last case is a valid file in every respect: cut before K1ABB, it still holds DL1ABC,
    // G3XYZ and K1ABA. Only the comparison of 3 records with the shipped 5 gives it away.
    const Case cases[] = {
        {"empty file", QByteArray(), "could not be read"},
        {"junk", QByteArray("<html><body>Not Found</body></html>\n").repeated(40), "could not be read"},
        {"last block cut off", good.left(good.size() - 16), "could not be read"},
        {"no usable line", tableFile(QByteArray("// nothing\n").repeated(40) + "K1ABC\t1\n"), "could not be read"},
        {"cut short", tableFile(stationTable.left(stationTable.indexOf("K1ABB"))), "holds 3 records, the shipped copy 5"},
    };
    for (const Case &c : cases) {
        FakeGeolocHost host("geoloc-fallback");
        writeTable(host.shippedFile(), good);
        writeTable(host.dataFile(), c.file);
        QBGeolocController geoloc(&host, host.settings.dataFileKey);
        LogCapture log;
        ASSERT_TRUE(geoloc.loadGeoloc()) << c.name;
        EXPECT_EQ(geoloc.count(), 5) << c.name;
        EXPECT_EQ(geoloc.getGeoloc(QStringLiteral("W1AW"))->first_name, QStringLiteral("Hiram")) << c.name;
        // Asserted because the lines below take the first notice, which must exist.
        ASSERT_EQ(host.notices.size(), 1) << c.name;
        EXPECT_TRUE(host.notices.first().startsWith(QStringLiteral("geoloc_01.dtz: ")));
        EXPECT_TRUE(host.notices.first().contains(QLatin1String(c.reason))) << c.name << " " << host.notices.first().toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("loadGeoloc:geoloc_01.dtz of the data folder refused"))) << c.name;
    }

    FakeGeolocHost host("geoloc-fallback-good");
    writeTable(host.shippedFile(), good);
    // The copy has the same five records and one changed name. The name proves which file was
    // used, and the equal count means there is no reason to refuse it.
    QByteArray renamed = stationTable;
    renamed.replace("Hiram", "Hiram Percy");
    writeTable(host.dataFile(), tableFile(renamed));
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    ASSERT_TRUE(geoloc.loadGeoloc());
    EXPECT_EQ(geoloc.getGeoloc(QStringLiteral("W1AW"))->first_name, QStringLiteral("Hiram Percy"));
    EXPECT_TRUE(host.notices.isEmpty());
}

TEST(GeolocTest, KeyComesFromTheSetting)
{
    FakeGeolocHost host("geoloc-key-setting");
    const QString newKey = QStringLiteral("A replacement data-file key of sixty-three printable characters");
    writeTable(host.dataFile(), tableFile(stationTable, newKey));
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    // The file is enciphered with newKey while the setting still holds the default, so this load
    // has to fail.
    EXPECT_FALSE(geoloc.loadGeoloc());

    // The same controller succeeds after the setting changes, so the key is read anew for each
    // load and not fixed when the controller is built.
    host.settings.dataFileKey.set(newKey);
    EXPECT_TRUE(geoloc.loadGeoloc());
    // A key that is too short must not unlock the table, although the file itself has not changed.
    host.settings.dataFileKey.set(QStringLiteral("too short"));
    EXPECT_FALSE(geoloc.loadGeoloc());
    host.settings.dataFileKey.reset();
    // A fresh settings object shows that the reset left the default behind, not the short key or
    // newKey.
    EXPECT_EQ(ReferenceSettings().dataFileKey.value(), DataFileCipher::defaultKey());
    EXPECT_EQ(DataFileCipher::defaultKey().size(), 63);
}

TEST(GeolocTest, DownloadedTableIsCheckedBeforeItReplacesTheOldOne)
{
    FakeGeolocHost host("geoloc-install");
    const QByteArray old = tableFile("K1ABA\t0\t42.0\t-71.0\n");
    writeTable(host.dataFile(), old);
    QBGeolocController geoloc(&host, host.settings.dataFileKey);
    ASSERT_TRUE(geoloc.loadGeoloc());

    const QByteArray download = tableFile(stationTable);
    // The digest covers the enciphered file as downloaded, not the table inside it.
    const QByteArray digest = QCryptographicHash::hash(download, QCryptographicHash::Sha256).toHex();
    // Garbage with its own correct size and digest passes both of those checks, so only trying to
    // read it as a table can refuse it.
    const QByteArray garbage(download.size(), 'x');
    const QByteArray garbageDigest = QCryptographicHash::hash(garbage, QCryptographicHash::Sha256).toHex();
    QString error;
    // The four refusals are a shortened file, a declared size one too large, a wrong digest of the
    // right length, and content that is no table.
    EXPECT_FALSE(geoloc.installDownloadedTable(download.left(download.size() - 16), download.size(), digest, &error));
    EXPECT_FALSE(geoloc.installDownloadedTable(download, download.size() + 1, digest, &error));
    EXPECT_FALSE(geoloc.installDownloadedTable(download, download.size(), QByteArray(64, '0'), &error));
    EXPECT_FALSE(geoloc.installDownloadedTable(garbage, garbage.size(), garbageDigest, &error));
    QFile kept(host.dataFile());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compares the file byte for byte: a refused download must not have touched it, not even
    // partly.
    EXPECT_EQ(kept.readAll(), old);
    // Closed before the install below, which replaces this very file.
    kept.close();

    // The digest is accepted in upper case and with a line break at its end, the form it may have
    // when read from a text file.
    EXPECT_TRUE(geoloc.installDownloadedTable(download, download.size(), digest.toUpper() + "\n", &error))
        << error.toStdString();
    ASSERT_TRUE(geoloc.loadGeoloc());
    // The count goes from one record to five, so the load read the newly installed file.
    EXPECT_EQ(geoloc.count(), 5);
}
