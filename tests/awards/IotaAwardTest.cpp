/*
 * Checks the IOTA award: reading the island groups from a JSON list or, when that is missing, from
 * the installed package's table, finding the group at a position, and counting contacts by their
 * group reference. Parsing, positions and text keys are tested on values alone; the other award
 * tests drive a data source on a fake host whose data folder holds the list. A source has to load
 * before it can count, and its idle flag keeps loads, passes and position look-ups apart. Counts
 * reach the tests through row look-ups, the totals text and the summary given to the host.
 */
#include "awards/AwardCounting.h"
#include "awards/AwardsIotaDataSource.h"
#include "awards/IotaCounting.h"
#include "awards/IotaTableFile.h"
#include "awards/IotaXMLRecord.h"
#include "core/ModeAndBandTables.h"
#include "core/XMLReaderSAX.h"
#include "platform/Preferences.h"
#include "tests/awards/AwardTestContacts.h"
#include "tests/awards/FakeAwardsHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace iotatest {

// Call and entity are the same for each contact, because the tests vary only the reference, the
// band and the confirmation. The reference is passed on as written, so odd case and malformed
// texts reach the count unchanged.
QSORecord islandContact(const QString &reference, const QString &band = QStringLiteral("20M"),
                        const QString &received = QString())
{
    AwardTestContact contact(QStringLiteral("G3ABC"), 223, band);
    contact.qso.setIota(reference);
    return contact.confirmedBy(received).record();
}

// Two groups overlapping near the British Isles, two with equal boxes, one
// across the meridian, one with string bounds and one without bounds.
const QByteArray groupList = R"({"content": [
  {"refno": "EU-005", "name": "Great Britain", "comment": "G", "dxcc_num": "223",
   "latitude_max": 59.0, "latitude_min": 49.0, "longitude_max": 2.0, "longitude_min": -8.0},
  {"refno": "EU-120", "name": "Wight", "dxcc_num": "223",
   "latitude_max": "50.8", "latitude_min": "50.5", "longitude_max": "-1.0", "longitude_min": "-1.6"},
  {"refno": "OC-001", "name": "First", "latitude_max": 1, "latitude_min": 0, "longitude_max": 151, "longitude_min": 150},
  {"refno": "OC-002", "name": "Second", "latitude_max": 1, "latitude_min": 0, "longitude_max": 151, "longitude_min": 150},
  {"refno": "OC-010", "name": "West", "latitude_max": -10, "latitude_min": -12, "longitude_max": -175.0, "longitude_min": -179.5},
  {"refno": "OC-020", "name": "Across", "latitude_max": -15, "latitude_min": -17, "longitude_max": -178.0, "longitude_min": 178.0},
  {"refno": "AF-001", "name": "No Bounds", "latitude_max": 1},
  {"refno": "", "name": "Skipped"},
  {"name": "Skipped too"}
]})";

// Each test gets its own data folder with groupList in it; a test that needs another list
// overwrites or removes the file before it loads.
class IotaAwardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        Preferences prefs;
        // Totals stored by an earlier test would otherwise be what this test's first pass compares
        // itself with.
        for (const char *key : {"awards_iota_worked", "awards_iota_confirmed"})
            prefs.remove(QString::fromLatin1(key));
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("iota"));
        writeList(groupList);
    }
    // Replaces the list completely. A source that has already loaded keeps its old table until it
    // loads again.
    void writeList(const QByteArray &text)
    {
        QFile file(host.dataFolder + QStringLiteral("/fulllist.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Needs a loaded, idle source. The event round afterwards lets results queued for this thread,
    // such as the summary for the host, arrive before the checks.
    void pass(AwardsIotaDataSource &source)
    {
        source.fillInIotaStats(nullptr);
        QCoreApplication::processEvents();
    }

    FakeAwardsHost host;
};

TEST_F(IotaAwardTest, ListRowsBoundsAndFailures)
{
    QString failure;
    const IotaTable table = IotaCounting::parseJson(groupList, &failure);
    EXPECT_TRUE(failure.isEmpty());
    // The list has nine entries; the one with an empty reference and the one without any are
    // dropped, while the group with incomplete bounds stays.
    ASSERT_EQ(table.rows.size(), 7);
    const iota_award &britain = *table.find(QStringLiteral("EU-005"));
    // The prefix comes from the entry's "comment" field, and the entity number is kept as text.
    EXPECT_EQ(britain.iota_prefix, QStringLiteral("G"));
    EXPECT_EQ(britain.dxcc_num, QStringLiteral("223"));
    // A box is stored as its western edge and a width: from -179.5 to -175.0 gives x = -179.5 and
    // width 4.5.
    const IotaRect west = table.find(QStringLiteral("OC-010"))->iotaRect;
    EXPECT_DOUBLE_EQ(west.x, -179.5);
    EXPECT_DOUBLE_EQ(west.width, 4.5);
    // This group has its bounds as strings in the list, and they must be read as numbers all the
    // same.
    EXPECT_DOUBLE_EQ(table.find(QStringLiteral("EU-120"))->iotaRect.height, 50.8 - 50.5);
    // With only one bound of four there is no box. The row stays, so the group can still be
    // counted, but its area is 0.
    EXPECT_DOUBLE_EQ(table.find(QStringLiteral("AF-001"))->iotaRect.area(), 0.0);

    // Inputs that give no rows, each with the exact message expected. They run from no data at all
    // to a well-formed list without entries.
    const struct
    {
        QByteArray json;
        const char *line;
    } failures[] = {
        {"", "parseIotaJson:error: no data"},
        {"[1, 2]", "parseIotaJson:error: no json dictionary"},
        {"{\"other\": []}", "parseIotaJson:error: no json content array"},
        {"{\"content\": {}}", "parseIotaJson:error: no json content array"},
        {"{\"content\": []}", "parseIotaJson:error: empty json content array"},
    };
    for (const auto &test : failures) {
        // Cleared on each round, so a message left from the case before cannot pass for this one.
        failure.clear();
        EXPECT_TRUE(IotaCounting::parseJson(test.json, &failure).rows.isEmpty());
        EXPECT_EQ(failure, QString::fromLatin1(test.line)) << test.json.toStdString();
    }
    failure.clear();
    EXPECT_TRUE(IotaCounting::parseJson("{\"content\": [", &failure).rows.isEmpty());
    // For broken JSON only the start of the message is fixed; the rest describes the syntax error
    // and is not compared.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("parseIotaJson:error: "))) << failure.toStdString();

    // Collects the references of groups whose bounds cannot be read. Here one bound is the word
    // "north", which spoils the whole box but not the row.
    QStringList unbounded;
    const IotaTable odd = IotaCounting::parseJson(
        R"({"content": [{"refno": "EU-001", "latitude_max": "north", "latitude_min": 1, "longitude_max": 2, "longitude_min": 1}]})",
        &failure, &unbounded);
    EXPECT_EQ(unbounded, QStringList{QStringLiteral("EU-001")});
    EXPECT_DOUBLE_EQ(odd.rows.at(0).iotaRect.area(), 0.0);
}

TEST_F(IotaAwardTest, PositionsFindTheSmallestBoxAndCrossTheMeridian)
{
    const IotaTable table = IotaCounting::parseJson(groupList, nullptr);
    // Takes longitude first, then latitude, like geolocate. No match becomes an empty text, so the
    // misses below compare with QString().
    const auto at = [&](double longitude, double latitude) {
        const iota_award *row = IotaCounting::geolocate(table, longitude, latitude);
        return row ? row->iota_id : QString();
    };
    EXPECT_EQ(at(-1.3, 50.6), QStringLiteral("EU-120")); // inside both: the smaller box
    EXPECT_EQ(at(-3.0, 52.0), QStringLiteral("EU-005"));
    EXPECT_EQ(at(150.5, 0.5), QStringLiteral("OC-001")); // equal boxes: the first
    EXPECT_EQ(at(-177.0, -11.0), QStringLiteral("OC-010"));
    // Both sides of the meridian lie in the group that crosses it.
    EXPECT_EQ(at(179.0, -16.0), QStringLiteral("OC-020"));
    EXPECT_EQ(at(-179.0, -16.0), QStringLiteral("OC-020"));
    // The crossing box starts at 178 and ends at -178, four degrees further east. 177 lies one
    // degree before its start and -177 one degree past its end, so both miss.
    EXPECT_EQ(at(177.0, -16.0), QString());
    EXPECT_EQ(at(-177.0, -16.0), QString());
    // The box ends before its eastern and northern bounds.
    EXPECT_EQ(at(151.0, 0.5), QString());
    // Bounds written the other way round cross the meridian as well.
    const IotaRect swapped = IotaRect::fromBounds(-17, -15, -178.0, 178.0);
    // The order of the two longitudes does not matter when they lie this far apart: the narrow
    // strip over the meridian is meant.
    EXPECT_TRUE(swapped.contains(179.0, -16.0));
    EXPECT_TRUE(swapped.contains(-179.0, -16.0));
    // Read as a plain range, -178 to 178 would be 356 degrees wide and would contain longitude 0.
    // This check tells the two readings apart.
    EXPECT_FALSE(swapped.contains(0.0, -16.0));
}

TEST_F(IotaAwardTest, PassCountsReferencesAnyCaseAndSkipsSixtyMetres)
{
    // Of the eight contacts three count: EU-005 once and OC-001 twice, whatever the case of the
    // letters. The others fall out for their 60M band, a reference that is not listed, an empty
    // one, or a malformed one such as "EU-5" or "EU-00a".
    host.log = {islandContact(QStringLiteral("eu-005"), QStringLiteral("20M"), QStringLiteral("Y")),
                islandContact(QStringLiteral("EU-120"), QStringLiteral("60M")),
                islandContact(QStringLiteral("OC-001")), islandContact(QStringLiteral("XX-999")),
                islandContact(QString()), islandContact(QStringLiteral("oC-001"), QStringLiteral("1.25M")),
                islandContact(QStringLiteral("EU-5")), islandContact(QStringLiteral("EU-00a"))};
    AwardsIotaDataSource source(host);
    source.loadIotaAwardsJson();
    // This load finishes before it returns. A source that was still busy would not take the pass
    // that follows.
    ASSERT_TRUE(source.idle());
    pass(source);
    // An optional holding its own copy of the row, so it stays usable when a later pass replaces
    // the table.
    const std::optional<iota_award> britain = source.getIota(QStringLiteral("eu-005"));
    ASSERT_TRUE(britain);
    EXPECT_EQ(britain->iota_name, QStringLiteral("Great Britain"));
    EXPECT_EQ(britain->worked, 1);
    // Status 2 is confirmed, 1 is worked only and 0 is neither. The look-up ignores case just as
    // the count does.
    EXPECT_EQ(source.fastIotaStatus(QStringLiteral("EU-005")), 2);
    EXPECT_EQ(source.fastIotaStatus(QStringLiteral("oc-001")), 1);
    // The 20M contact and the one on 1.25M, whose reference is written "oC-001", add up in one
    // row.
    EXPECT_EQ(source.getIota(QStringLiteral("OC-001"))->worked, 2);
    EXPECT_EQ(source.fastIotaStatus(QStringLiteral("EU-120")), 0); // 60M
    EXPECT_EQ(source.fastIotaStatus(QString()), 0);
    EXPECT_FALSE(source.getIota(QString()));
    EXPECT_FALSE(source.getIota(QStringLiteral("XX-999")));
    // Groups are counted here, not contacts: OC-001 was worked twice but adds one. The total of 7
    // is the number of rows kept from the list.
    EXPECT_EQ(source.totalsText(), QStringLiteral("2 out of 7 islands worked, 1 islands confirmed."));
    EXPECT_EQ(host.summaries.value(3), QStringLiteral("IOTA: 002/001"));
}

// The passes' caches tell texts apart by a packed number when they are short.
TEST_F(IotaAwardTest, ShortTextsGetDistinctKeysAndLongOnesAreComparedAsText)
{
    // Pairs that a careless packing would mix up: "A" and "AA", "A" with and without a leading
    // zero character, and the same band in capital and small letters.
    const QStringList texts{QString(), QStringLiteral(""), QStringLiteral("A"), QStringLiteral("AA"), QString(QChar(0)) + "A",
                            QStringLiteral("20M"), QStringLiteral("20m"), QStringLiteral("160M"), QStringLiteral("70CM")};
    QSet<quint64> keys;
    for (const QString &text : texts)
        keys.insert(AwardCounting::shortTextKey(text));
    // Nine texts give eight keys.
    EXPECT_EQ(keys.size(), texts.size() - 1) << "only the null and the empty text share a key";
    // Four characters still fit into a key, as "160M" shows, but five do not. Such texts all get
    // the one shared long key, so equal keys prove nothing for them and the text itself must be
    // compared.
    EXPECT_EQ(AwardCounting::shortTextKey(QStringLiteral("2190M")), AwardCounting::longTextKey);
    // Length is not the only limit: a single character with a high code does not fit either and
    // also gets the long key.
    EXPECT_EQ(AwardCounting::shortTextKey(QString(QChar(0x9000))), AwardCounting::longTextKey);
    AwardCounting::BandTexts bands;
    // "1.25M" has five characters, so this goes by way of the long key and must still find its
    // band. Keys keep the case apart, but both spellings lead to the same band number.
    EXPECT_EQ(bands.of(QStringLiteral("1.25M")).number, 25);
    EXPECT_EQ(bands.of(QStringLiteral("1.25m")).number, 25);
    EXPECT_EQ(bands.of(QStringLiteral("70CM")).number, 26);
    // The ban on 60 metres holds for small letters too.
    EXPECT_FALSE(bands.of(QStringLiteral("60m")).legalForAward);
    EXPECT_TRUE(bands.of(QStringLiteral("6M")).legalForAward);
}

TEST_F(IotaAwardTest, LookupsAnswerFromTheLastTableWhileAPassRuns)
{
    host.log = {islandContact(QStringLiteral("EU-005"))};
    AwardsIotaDataSource source(host);
    source.loadIotaAwardsJson();
    pass(source);
    // A pass under way: the counts of the last one, without waiting; no
    // position look-up until it has finished.
    source.setIdle(false);
    // The status and the row come from the table that the last finished pass left, so callers get
    // an answer at once instead of waiting for idle.
    EXPECT_EQ(source.fastIotaStatus(QStringLiteral("EU-005")), 1);
    EXPECT_TRUE(source.getIota(QStringLiteral("EU-005")));
    EXPECT_FALSE(source.geolocate_iota(-3.0, 52.0));
    source.setIdle(true);
    // The same position that was refused a moment ago is answered now, so the refusal came from
    // the busy state and not from the bounds.
    EXPECT_EQ(source.geolocate_iota(-3.0, 52.0)->iota_id, QStringLiteral("EU-005"));
}

TEST_F(IotaAwardTest, EmptyContentLeavesAnEmptyTableWithZeroTotals)
{
    // Valid JSON with no groups in it: the parser reports this as a failure, yet the source has to
    // stay usable.
    writeList(R"({"content": []})");
    host.log = {islandContact(QStringLiteral("EU-005"))};
    AwardsIotaDataSource source(host);
    source.loadIotaAwardsJson();
    // A load that fails must still set the source idle, or the pass below would never run.
    EXPECT_TRUE(source.idle());
    pass(source);
    // The contact's reference has no row to count in, so the totals stay at zero without an error.
    EXPECT_EQ(source.totalsText(), QStringLiteral("0 out of 0 islands worked, 0 islands confirmed."));
    EXPECT_FALSE(source.getIota(QStringLiteral("EU-005")));
}

TEST_F(IotaAwardTest, MissingListLoadsNothingAndStaysUsable)
{
    // The fake host's other folders are not created here, so neither a shipped list nor the
    // package's table is there to fall back on.
    QFile::remove(host.dataFolder + QStringLiteral("/fulllist.json"));
    AwardsIotaDataSource source(host);
    source.loadIotaAwardsJson();
    EXPECT_TRUE(source.idle());
    EXPECT_TRUE(source.table()->rows.isEmpty());
    // The problem is reported once. The text names the package's path, which is the last place
    // where a list could have been found.
    ASSERT_EQ(host.listProblems.size(), 1);
    EXPECT_EQ(host.listProblems.at(0), QStringLiteral("The IOTA list %1 is missing (package cqrlog-data): the IOTA "
                                                      "table stays empty until a data-file update")
                                           .arg(host.installedIotaTablePath()));
}

TEST_F(IotaAwardTest, PackageTableLinesBecomeGroupsAndDamagedOnesAreCounted)
{
    // Each case gives a table text, the references that must survive in file order, and what is
    // said of the lines that do not.
    const struct
    {
        QByteArray text;
        QStringList references;
        int damaged;
        // Lines are counted from 1, so 0 is free to mean that no line was damaged. In the third
        // case the first line lacks fields, the second has an unknown continent and the third too
        // few digits: 3 damaged, the first at 1.
        int firstDamaged;
    } cases[] = {
        {"AF-001|Agalega Islands|3B6|3B6\r\nAF-002|Amsterdam & St. Paul Islands|FT(Z)|FT[0-9]Z\r\n",
         {"AF-001", "AF-002"}, 0, 0},
        // No pattern, blank lines, spaces and a lower-case reference.
        {"\n eu-005 |Great Britain|G|\n\n", {"EU-005"}, 0, 0},
        {"AF-001|Agalega\nXX-001|Nowhere|X|\nEU-5|Short|G|\nAF-003|Ascension Island|ZD8|ZD8\n", {"AF-003"}, 3, 1},
        {"<html>not found</html>\n\x01\x02garbage", {}, 2, 1},
        {"", {}, 0, 0},
    };
    for (const auto &test : cases) {
        const IotaTableFile::Result read = IotaTableFile::parse(test.text);
        QStringList references;
        // Compared as a list and not as a set, so the order of the rows is checked as well.
        for (const iota_award &row : read.table.rows)
            references.append(row.iota_id);
        EXPECT_EQ(references, test.references) << test.text.toStdString();
        EXPECT_EQ(read.damagedLines, test.damaged) << test.text.toStdString();
        EXPECT_EQ(read.firstDamagedLine, test.firstDamaged) << test.text.toStdString();
    }
    // Brackets, "&" and a full stop are ordinary characters in these fields, since only the bar
    // separates them.
    const IotaTableFile::Result read = IotaTableFile::parse("AF-002|Amsterdam & St. Paul Islands|FT(Z)|FT[0-9]Z\r\n");
    const iota_award &row = read.table.rows.at(0);
    EXPECT_EQ(row.iota_name, QStringLiteral("Amsterdam & St. Paul Islands"));
    EXPECT_EQ(row.iota_prefix, QStringLiteral("FT(Z)"));
    // The package's table has no column for an entity number, so it stays empty.
    EXPECT_TRUE(row.dxcc_num.isEmpty());
    // The look-up leads to the row inside the table, not to a copy of it.
    EXPECT_EQ(read.table.find(QStringLiteral("AF-002")), &row);
}

// With no fulllist.json anywhere the package's table fills the directory and
// the award: a damaged line is skipped and reported, the rest all kept.
TEST_F(IotaAwardTest, PackageTableStandsInForTheMissingList)
{
    QFile::remove(host.dataFolder + QStringLiteral("/fulllist.json"));
    // Opening a file for writing does not create its folder, so the folder has to be made first.
    ASSERT_TRUE(QDir().mkpath(host.dataFolder + QStringLiteral("/cqrlog")));
    const auto writeTable = [&](const QByteArray &text) {
        QFile file(host.installedIotaTablePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    writeTable("EU-005|Great Britain|G|\r\n|||\r\nOC-001|Australia|VK|\r\n");
    host.log = {islandContact(QStringLiteral("eu-005"))};
    AwardsIotaDataSource source(host);
    source.loadIotaAwardsJson();
    ASSERT_TRUE(source.getIota(QStringLiteral("oc-001")));
    EXPECT_EQ(source.getIota(QStringLiteral("OC-001"))->iota_name, QStringLiteral("Australia"));
    // The package's table has no bounds, so no position can find a group, although the JSON list
    // would place this one in EU-005.
    EXPECT_FALSE(source.geolocate_iota(-1.0, 52.0));
    pass(source);
    EXPECT_EQ(source.totalsText(), QStringLiteral("1 out of 2 islands worked, 0 islands confirmed."));
    ASSERT_EQ(host.listProblems.size(), 1);
    EXPECT_EQ(host.listProblems.at(0), QStringLiteral("The IOTA list %1 is damaged: 1 lines skipped, the first at "
                                                      "line 2; 2 island groups read")
                                           .arg(host.installedIotaTablePath()));

    host.listProblems.clear();
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first of them, after 8 of the 10 bytes.
    writeTable(QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10));
    source.loadIotaAwardsJson();
    // The second load on the same source replaces the two rows read before, so an unreadable file
    // leaves an empty table and not the old one.
    EXPECT_TRUE(source.table()->rows.isEmpty());
    ASSERT_EQ(host.listProblems.size(), 1);
    EXPECT_TRUE(host.listProblems.at(0).contains(QStringLiteral("is damaged (no island group in it)")));

    // A list of the award's own wins: the package's table is not read.
    host.listProblems.clear();
    writeList(groupList);
    source.loadIotaAwardsJson();
    EXPECT_TRUE(source.getIota(QStringLiteral("EU-120")));
    // The package's table on disk is still the damaged one, so silence here shows that it was not
    // opened.
    EXPECT_TRUE(host.listProblems.isEmpty());
}

// The machine's own package, as the program reads it when no list is at hand.
TEST_F(IotaAwardTest, InstalledPackageTableReadsWhole)
{
    QFile file(AwardsHost::installedIotaTablePathDefault());
    // Depends on the machine: without the package installed the test fails at this point and names
    // what is needed.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "package cqrlog-data";
    const IotaTableFile::Result read = IotaTableFile::parse(file.readAll());
    EXPECT_EQ(read.damagedLines, 0);
    // A lower limit only, so the list may grow or shrink a little with the package without
    // breaking the test.
    EXPECT_GT(read.table.rows.size(), 1000);
    ASSERT_TRUE(read.table.find(QStringLiteral("EU-005")));
    EXPECT_FALSE(read.table.find(QStringLiteral("EU-005"))->iota_name.isEmpty());
}

TEST_F(IotaAwardTest, PassAskedDuringALoadRunsWhenTheLoadEnds)
{
    host.log = {islandContact(QStringLiteral("EU-005"))};
    AwardsIotaDataSource source(host);
    // Unlike loadIotaAwardsJson this may still be at work when it returns, so the pass below is
    // asked for while the table can be half ready.
    source.loadIotaAwards();
    // Remembers the request if the load is still running and counts at once if it has already
    // ended, so the outcome is the same whichever comes first.
    source.fillInIotaStatsWhenLoaded();
    // The pass's totals reach the main thread once it is done with the table.
    ASSERT_TRUE(TestWait::until([&] { return host.summaries.value(3) == QLatin1String("IOTA: 001/000"); }));
    EXPECT_EQ(source.fastIotaStatus(QStringLiteral("EU-005")), 1);
}

TEST_F(IotaAwardTest, XmlRecordReadsReferenceNameAndPrefixes)
{
    // The class has to be registered before parsing, because the reader's dictionary refers to it
    // by name alone.
    XMLModelObject::registerClass(IotaXMLRecord::xmlClass());
    XMLReaderSAX reader;
    // Links an element name to the class that it becomes. "list" has no entry, so it is passed
    // over and one object comes out.
    reader.setModelObjectDictionary({{QStringLiteral("group"), QStringLiteral("IotaXMLRecord")}});
    ASSERT_TRUE(reader.parseXMLData(
        "<list><group kind=\"island\"><grpRef>EU-005</grpRef><grpName>Great Britain</grpName>"
        "<prefixes>G, GM, GW</prefixes></group></list>"));
    ASSERT_EQ(reader.parsedModelObjects().size(), 1);
    // The reader hands out objects by their base class, so the cast also checks that the
    // dictionary chose the right type.
    const auto record = std::dynamic_pointer_cast<IotaXMLRecord>(reader.parsedModelObjects().constFirst());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->grpRef, QStringLiteral("EU-005"));
    EXPECT_EQ(record->grpName, QStringLiteral("Great Britain"));
    EXPECT_EQ(record->prefixes, QStringLiteral("G, GM, GW"));
    // Child elements fill the fields of the same name, while attributes such as "kind" have no
    // field and are kept in this separate map.
    ASSERT_TRUE(record->rawAttributes());
    EXPECT_EQ(record->rawAttributes()->value(QStringLiteral("kind")), QStringLiteral("island"));
}

} // namespace iotatest
