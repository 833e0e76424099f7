// The Club Log country file: loading, zone suggestions, entity names, and
// refusal of damaged or hostile files.

#include "reference/QBDXCCController.h"

#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The layout of Club Log's cty.xml, cut down: entities first, then exceptions,
// prefixes, invalid operations and zone exceptions.
QByteArray countryFile(const QByteArray &extraPrefixes = QByteArray())
{
    // The zones differ on purpose, so that an answer shows which table gave it: for W1ABC the zone
    // exception says 4, the call exception 31 and the W prefix 5. Dates in 2001 are past and the
    // one in 2999 lies ahead, which makes those records unusable at load time. extraPrefixes lands
    // just before the closing prefixes tag, where a test can add its own records.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<clublog date=\"2024-01-01T00:00:00+00:00\" xmlns=\"https://clublog.org/cty/v1.2\">\n"
           "<entities>\n"
           " <entity><adif>291</adif><name>UNITED STATES OF AMERICA</name><prefix>K</prefix>"
           "<deleted>FALSE</deleted><cqz>5</cqz><cont>NA</cont><long>-91.87</long><lat>37.53</lat></entity>\n"
           " <entity><adif>428</adif><name>COTE D'IVOIRE</name><prefix>TU</prefix><deleted>FALSE</deleted>"
           "<cqz>35</cqz><cont>AF</cont><long>-5.3</long><lat>7.6</lat></entity>\n"
           " <entity><adif>105</adif><name>GUANTANAMO BAY</name><prefix>KG4</prefix><deleted>FALSE</deleted>"
           "<cqz>8</cqz><cont>NA</cont><end>2100-01-01T00:00:00+00:00</end></entity>\n"
           " <entity><adif>999</adif><name></name></entity>\n"
           "</entities>\n"
           "<exceptions>\n"
           " <exception record=\"1\"><call>W1ABC</call><entity>HAWAII</entity><adif>110</adif>"
           "<cqz>31</cqz><cont>OC</cont></exception>\n"
           " <exception record=\"2\"><call>W2ABC</call><entity>HAWAII</entity><adif>110</adif>"
           "<cqz>31</cqz><cont>OC</cont></exception>\n"
           " <exception record=\"3\"><call>W3OLD</call><entity>HAWAII</entity><adif>110</adif>"
           "<cqz>31</cqz><end>2001-01-01T00:00:00+00:00</end></exception>\n"
           " <exception record=\"4\"><call>W4BAD</call><entity>HAWAII</entity><adif>110</adif>"
           "<cqz>31</cqz></exception>\n"
           "</exceptions>\n"
           "<prefixes>\n"
           " <prefix record=\"1\"><call>K</call><entity>UNITED STATES OF AMERICA</entity><adif>291</adif>"
           "<cqz>5</cqz><cont>NA</cont></prefix>\n"
           " <prefix record=\"2\"><call>W</call><entity>UNITED STATES OF AMERICA</entity><adif>291</adif>"
           "<cqz>5</cqz><cont>NA</cont></prefix>\n"
           " <prefix record=\"3\"><call>KG4</call><entity>GUANTANAMO BAY</entity><adif>105</adif>"
           "<cqz>8</cqz><cont>NA</cont></prefix>\n"
           " <prefix record=\"4\"><call>KH6</call><entity>HAWAII</entity><adif>110</adif>"
           "<cqz>31</cqz><cont>OC</cont><start>2000-01-01T00:00:00+00:00</start></prefix>\n"
           " <prefix record=\"5\"><call>W6</call><entity>UNITED STATES OF AMERICA</entity><adif>291</adif>"
           "<cqz>3</cqz><end>2001-01-01T00:00:00+00:00</end></prefix>\n"
           " <prefix record=\"6\"><call>W6X</call><entity>UNITED STATES OF AMERICA</entity><adif>291</adif>"
           "<cqz>3</cqz><start>2999-01-01T00:00:00+00:00</start></prefix>\n"
           " <prefix record=\"7\"><call>VE</call><entity></entity><adif>1</adif><cqz>4</cqz></prefix>\n"
           + extraPrefixes +
           "</prefixes>\n"
           "<invalid_operations>\n"
           " <invalid record=\"1\"><call>W4BAD</call></invalid>\n"
           "</invalid_operations>\n"
           "<zone_exceptions>\n"
           " <zone_exception record=\"1\"><call>W1ABC</call><zone>4</zone></zone_exception>\n"
           " <zone_exception record=\"2\"><call>K5OLD</call><zone>4</zone>"
           "<end>2001-01-01T00:00:00+00:00</end></zone_exception>\n"
           "</zone_exceptions>\n"
           "</clublog>\n";
}

class ClubLogTest : public ::testing::Test
{
protected:
    ClubLogTest()
        : host("club-log")
    {
        // The file has to be in place before load() runs, so every test of this fixture starts
        // with good tables.
        host.writeData("club_log.gz", ReferenceTest::gzip(countryFile()));
        controller = std::make_unique<QBDXCCController>(&host);
        load();
    }

    void load()
    {
        controller->loadClubLogCountries();
        // The load is not taken as finished when loadClubLogCountries returns; results are looked
        // at only after the controller has been drained.
        ReferenceTest::drainAll(*controller);
    }

    // Declared before the controller, which holds a pointer to it: members are destroyed in
    // reverse order, so the host outlives the controller.
    FakeReferenceHost host;
    std::unique_ptr<QBDXCCController> controller;
};


TEST_F(ClubLogTest, ZoneSuggestions)
{
    // An unloaded controller answers with an empty zone, so the cases that expect one would pass
    // for the wrong reason.
    ASSERT_TRUE(controller->clubLogLoaded());
    struct Case
    {
        const char *call;
        const char *zone;
    };
    // The KG4 rows count characters: KG4AB has five and gets 8 from the KG4 prefix, while KG4ABC
    // has six and KG4A four, so both fall back to K and get 5. W6ABC would give 3 if the expired
    // W6 record were still used.
    const Case cases[] = {
        {"W1ABC", "4"},      // a zone exception beats a call exception
        {"W2ABC", "31"},     // a call exception
        {"W4BAD", ""},       // an invalid operation, despite its exception
        {"W3OLD", "5"},      // an expired exception is gone: the W prefix answers
        {"K5OLD", "5"},      // an expired zone exception likewise
        {"W6ABC", "5"},      // expired W6 prefix: W answers
        {"W6XYZ", "5"},      // a prefix that starts later is not used either
        {"KH6ABC", "31"},    // a prefix valid from a past date
        {"KH6/W1XYZ", "31"}, // a portable prefix part
        {"W1XYZ/KH6", "31"},
        {"W1XYZ/P", "5"},    // a suffix without DXCC meaning: the base call
        {"kh6abc", "31"},    // prefixes compare without case
        {"KG4AB", "8"},      // Guantanamo only for three or five characters
        {"KG4", "8"},
        {"KG4ABC", "5"},
        {"KG4A", "5"},
        {"VE3ABC", ""},      // a prefix without entity is not kept
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controller->suggestCqZoneForCall(c.call), c.zone) << c.call;

    const ClubLogCallTablesPtr tables = controller->clubLogCallTables();
    ASSERT_TRUE(tables);
    // The expired exception is dropped from the table itself, not just passed over when a call is
    // looked up.
    EXPECT_FALSE(tables->clubLogExceptionDictionary().contains("W3OLD"));
    // Of the seven prefixes in the file K, W, KG4 and KH6 remain. W6 has ended, W6X has not
    // started and VE names no entity.
    EXPECT_EQ(tables->clubLogPrefixArray().size(), 4);
    const auto &attributes = tables->clubLogExceptionDictionary().value("W2ABC")->rawAttributes();
    ASSERT_TRUE(attributes.has_value());
    // Raw attributes are keyed by element name, a dot and the attribute name, so record="2" on the
    // exception element is found here.
    EXPECT_EQ(attributes->value("exception.record"), "2");
}

TEST_F(ClubLogTest, EntityNamesAndLookups)
{
    // The file has names in capitals. Recasing is more than a capital for each word: "of" stays
    // small, and D'IVOIRE becomes d'Ivoire.
    EXPECT_EQ(controller->getClubLogName(291), "United States of America");
    EXPECT_EQ(controller->getClubLogName(428), "Cote d'Ivoire");
    // Entity 999 is in the file but has an empty name, and it gets the same answer as an id that
    // was never loaded.
    EXPECT_EQ(controller->getClubLogName(999), "Unknown DXCC");
    const club_log_entity_ptr guantanamo = controller->getClubLogDXCCById(105);
    ASSERT_TRUE(guantanamo);
    EXPECT_EQ(guantanamo->cqz, 8);
    EXPECT_EQ(guantanamo->prefix, "KG4");
    EXPECT_FALSE(guantanamo->deleted);
    EXPECT_TRUE(guantanamo->validForDate(QDateTime(QDate(2050, 1, 1), QTime(0, 0), Qt::UTC)));
    // The entity ends at midnight UTC on 1 January 2100, so one second later is already outside.
    // The exact end moment is not tested.
    EXPECT_FALSE(guantanamo->validForDate(QDateTime(QDate(2100, 1, 1), QTime(0, 0, 1), Qt::UTC)));
    EXPECT_DOUBLE_EQ(controller->getClubLogDXCCById(291)->longitude, -91.87);
    // The nameless entity is not kept at all, so callers have to expect a null pointer for an id
    // that the file does contain.
    EXPECT_FALSE(controller->getClubLogDXCCById(999));
}

TEST_F(ClubLogTest, DamagedAndHostileFilesAreRefusedAndThePreviousTablesStay)
{
    // One MiB leaves ample room for the small country file, while the gzip bomb unpacks to eight.
    controller->setMaxClubLogBytes(1024 * 1024);
    struct Case
    {
        const char *name;
        QByteArray file;
        const char *logLine;
    };
    // Two cases unpack well and fail in the XML parser, the other three fail at decompression. The
    // extra KX prefix is never closed, so the closing prefixes tag does not match. mid(39) cuts
    // off the XML declaration with its line break, because the entity case puts its own
    // declaration and DOCTYPE in front.
    const Case cases[] = {
        {"malformed XML", ReferenceTest::gzip(countryFile("<prefix><call>KX</call>")),
         "parseAllCLubLog:parse error:["},
        {"external entity",
         ReferenceTest::gzip("<?xml version=\"1.0\"?><!DOCTYPE clublog [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>"
                             + countryFile().mid(39)
                                   .replace("<call>KH6</call>", "<call>&xxe;</call>")),
         "parseAllCLubLog:parse error:["},
        {"gzip bomb", ReferenceTest::gzip(QByteArray(8 * 1024 * 1024, ' ')),
         "loadClubLogCountries:decompression failed for "},
        {"not gzip", countryFile(), "loadClubLogCountries:decompression failed for "},
        {"truncated gzip", ReferenceTest::gzip(countryFile()).left(200),
         "loadClubLogCountries:decompression failed for "},
    };
    for (const Case &c : cases) {
        host.writeData("club_log.gz", c.file);
        // A fresh capture for each case, opened before the load, keeps a message from an earlier
        // case from satisfying this one; three cases expect the same text.
        LogCapture log;
        load();
        EXPECT_TRUE(log.contains(c.logLine)) << c.name;
        // The answers come from the prefixes, the zone exceptions and the entity names in turn, so
        // a refused file must leave all three as the fixture loaded them.
        EXPECT_EQ(controller->suggestCqZoneForCall("KH6ABC"), "31") << c.name;
        EXPECT_EQ(controller->suggestCqZoneForCall("W1ABC"), "4") << c.name;
        EXPECT_EQ(controller->getClubLogName(291), "United States of America") << c.name;
    }
}

// Does not use the fixture, whose constructor would already have written and loaded a file.
TEST(ClubLogLoadTest, NothingSuggestedBeforeALoadOrWithoutAFile)
{
    FakeReferenceHost host("club-log-missing");
    QBDXCCController controller(&host);
    EXPECT_EQ(controller.suggestCqZoneForCall("W1ABC"), "");
    LogCapture log;
    controller.loadClubLogCountries();
    ReferenceTest::drainAll(controller);
    EXPECT_TRUE(log.hasLineStartingWith("loadClubLogCountries:no file at "));
    EXPECT_FALSE(controller.clubLogLoaded());
    // With no tables even a common id such as 291 gets the placeholder name.
    EXPECT_EQ(controller.getClubLogName(291), "Unknown DXCC");

    // The shipped copy serves when the data folder has none.
    host.writeShipped("club_log.gz", ReferenceTest::gzip(countryFile()));
    // The same controller loads again, so an earlier load that found no file must not block a
    // later one.
    controller.loadClubLogCountries();
    ReferenceTest::drainAll(controller);
    // 31 comes from the call exception, where the W prefix alone would give 5.
    EXPECT_EQ(controller.suggestCqZoneForCall("W2ABC"), "31");
}

} // namespace
