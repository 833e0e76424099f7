/*
 * Feeds comments to parseSigs and whole cluster lines to parseLine, and checks which award
 * references end up on the spot. The fixture gives the fake host one island, two summits and one
 * park, and loads a small prefix file into the parser. A reference must fit the form of its
 * programme and a loaded prefix; parks, castles and DCI references also need a hint in the
 * comment, and an island must be in the host's list. A summit or park the host knows adds its
 * position, grid and name to the spot.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeSigReferenceHost.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A prefix file as the data-file update brings it, cut down to what the
// cases need.
const char *const kPrefixFile = "// award reference prefixes\n"
                                "IOTA\tAF\tAN\tAS\tEU\tNA\tOC\tSA\n"
                                "SOTA\tG/LD\tW7W/LC\tHB/BE\n"
                                "POTA\tUS\tDE\tIT\tK\n"
                                "WWFF\tDLFF\tKFF\n";

// The references a spot carries, as "iota:EU-005 sota:G/LD-001"; "" for none.
QString referencesOf(const DXSpotObject &spot)
{
    QStringList filled;
    // The order of this array fixes the order in the result, whatever the order in the comment:
    // "SOTA G/LD-001 EU-005" gives "iota:EU-005 sota:G/LD-001". The pointers lead into the
    // caller's spot and are used during this call alone.
    const std::pair<const char *, const QString *> fields[] = {{"iota", &spot.iota}, {"sota", &spot.sota},
                                                               {"pota", &spot.pota}, {"wwff", &spot.wwff},
                                                               {"wca", &spot.wca},   {"dci", &spot.dci}};
    for (const auto &[name, value] : fields)
        if (!value->isEmpty())
            filled.append(QString::fromLatin1(name) + u':' + *value);
    return filled.join(u' ');
}

class SigReferenceParseTest : public ::testing::Test
{
protected:
    // googletest runs this once, before the first SetUp of the class, and not again for each test.
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    void SetUp() override
    {
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("sig-parse"));
        host.islands.insert(QStringLiteral("EU-005"), QStringLiteral("Great Britain"));
        host.summits.insert(QStringLiteral("G/LD-001"),
                            FakeSigReferenceHost::summit(QStringLiteral("G/LD-001"), QStringLiteral("Scafell Pike"),
                                                         QStringLiteral("54.4542"), QStringLiteral("-3.2116"),
                                                         QStringLiteral("IO84jk")));
        // A summit that is in the list but has no usable place: latitude and longitude 0. Its
        // reference must be kept without a position.
        host.summits.insert(QStringLiteral("HB/BE-001"),
                            FakeSigReferenceHost::summit(QStringLiteral("HB/BE-001"), QStringLiteral("Nowhere"),
                                                         QStringLiteral("0"), QStringLiteral("0"),
                                                         QStringLiteral("AA00aa")));
        // Two states in one field, parted by a bar. The spot gets the first one without its
        // country part, so "US-CA|US-NV" becomes "CA".
        host.parks.insert(QStringLiteral("US-1234"),
                          FakeSigReferenceHost::park(QStringLiteral("US-1234"), QStringLiteral("Death Valley"),
                                                     QStringLiteral("US-CA|US-NV"), QStringLiteral("36.5"),
                                                     QStringLiteral("-117.0"), QStringLiteral("DM16ak")));
        // The file has to be on disk before loadSigPrefixes() reads it. A test that changes the
        // file afterwards must load again.
        writePrefixFile(kPrefixFile);
        parser.loadSigPrefixes();
    }

    void writePrefixFile(const QByteArray &text)
    {
        QFile file(host.dataFolder + QStringLiteral("/sig_prefixes.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // The comment goes in twice, as the text to read and as the spot's own comment, because
    // parseSigs appends the summit or park name to the latter.
    DXSpotObject parsed(const QString &comment)
    {
        DXSpotObject spot;
        spot.comments = comment;
        parser.parseSigs(comment, &spot, false);
        return spot;
    }

    FakeSigReferenceHost host;
    QBClusterParser parser{host};
};

TEST_F(SigReferenceParseTest, EachProgrammeInItsOwnForm)
{
    // Island, summit and WWFF references need no keyword. A park needs POTA, or <CW> in capitals
    // with the dashed form. A castle takes five digits and WCA, a DCI reference three or four
    // digits and DCI. Both check the country against the POTA prefixes, so DE passes and DL does
    // not. EU005 gains its dash and W7W/LC-12 is padded to 012, while G/LD-1 is too short. Of two
    // references of one programme the first stays. The last row shows that colon, semicolon,
    // comma, underscore and exclamation mark part words.
    const struct
    {
        const char *comment;
        const char *expected;
    } cases[] = {
        {"EU-005", "iota:EU-005"},
        {"EU005", "iota:EU-005"},
        {"eu-005 tnx", "iota:EU-005"},
        {"XX-005", ""},
        {"EU-05", ""}, // too short for the dashed form, and not three digits plain
        {"EU-5", ""},
        {"EU-006", ""}, // the IOTA list does not know it
        {"G/LD-001", "sota:G/LD-001"},
        {"G/LD-1", ""},
        {"W7W/LC-12", "sota:W7W/LC-012"},
        {"X7X/LC-123", ""},
        {"US-1234 POTA", "pota:US-1234"},
        {"US1234 pota", "pota:US-1234"},
        {"US-1234", ""},
        {"<CW> US-1234", "pota:US-1234"},
        {"<cw> US1234", ""},
        {"DL-1234 POTA", ""},
        {"DLFF-0123 POTA", "wwff:DLFF-0123"}, // a WWFF prefix is never a park
        {"DLFF-0123", "wwff:DLFF-0123"},
        {"DLFF-123", ""},
        {"DE-01234 WCA", "wca:DE-01234"},
        {"DE-01234", ""},
        {"DE-0123 WCA", ""},
        {"DL-01234 WCA", ""},
        {"IT-123 DCI", "dci:IT-123"},
        {"IT-1234 DCI", "dci:IT-1234"},
        {"IT-12 DCI", ""},
        {"IT-123 dci", "dci:IT-123"},
        {"DE-01234 wCa", "wca:DE-01234"},
        {"DE-01234 WC", ""},
        {"I-123 DCI", ""},
        {"US-1234 US-5678 POTA", "pota:US-1234"},
        {"G/LD-001 W7W/LC-012", "sota:G/LD-001"},
        {"IOTA:EU-005;SOTA G/LD-001,POTA_US-1234!", "iota:EU-005 sota:G/LD-001 pota:US-1234"},
    };
    for (const auto &c : cases) {
        const QString comment = QString::fromLatin1(c.comment);
        // Compared as std::string, so the content is compared with the C string and a failure
        // prints readable text.
        EXPECT_EQ(referencesOf(parsed(comment)).toStdString(), c.expected) << c.comment;
    }
}

TEST_F(SigReferenceParseTest, KnownSummitOrParkGivesThePositionAndName)
{
    const DXSpotObject summit = parsed(QStringLiteral("G/LD-001 CW"));
    // A summit's position is marked 14 and a park's 15; 0 means that neither gave one.
    EXPECT_EQ(summit.locator, 14);
    EXPECT_DOUBLE_EQ(summit.latitude, 54.4542);
    EXPECT_DOUBLE_EQ(summit.longitude, -3.2116);
    EXPECT_EQ(summit.grid, QStringLiteral("IO84jk"));
    EXPECT_EQ(summit.comments, QStringLiteral("G/LD-001 CW, Scafell Pike"));

    const DXSpotObject park = parsed(QStringLiteral("POTA US-1234"));
    EXPECT_EQ(park.locator, 15);
    EXPECT_DOUBLE_EQ(park.latitude, 36.5);
    EXPECT_EQ(park.grid, QStringLiteral("DM16ak"));
    EXPECT_EQ(park.state, QStringLiteral("CA"));
    EXPECT_EQ(park.comments, QStringLiteral("POTA US-1234, Death Valley"));

    // With sigNames off the comment must come back without the summit's name added.
    host.sigNames = false;
    EXPECT_EQ(parsed(QStringLiteral("G/LD-001")).comments, QStringLiteral("G/LD-001"));

    // Unknown or placeless: the reference stays, the position does not come.
    for (const char *comment : {"HB/BE-001", "W7W/LC-012"}) {
        // HB/BE-001 is in the host's list without a place, and W7W/LC-012 has a loaded prefix but
        // no entry in the list. Both must end the same way.
        const DXSpotObject spot = parsed(QString::fromLatin1(comment));
        EXPECT_FALSE(spot.sota.isEmpty()) << comment;
        EXPECT_EQ(spot.locator, 0) << comment;
        EXPECT_TRUE(spot.grid.isEmpty()) << comment;
    }
}

// The spot's own comment handed in: the name added to it must not disturb
// the words still being read.
TEST_F(SigReferenceParseTest, SpotsOwnCommentMayBeHandedIn)
{
    DXSpotObject spot;
    spot.comments = QStringLiteral("G/LD-001 POTA US-1234 DLFF-0123");
    parser.parseSigs(spot.comments, &spot, false);
    EXPECT_EQ(referencesOf(spot).toStdString(), "sota:G/LD-001 pota:US-1234 wwff:DLFF-0123");
    // The names are appended in the order summit, park, each after a comma and a space. The WWFF
    // reference adds none.
    EXPECT_EQ(spot.comments, QStringLiteral("G/LD-001 POTA US-1234 DLFF-0123, Scafell Pike, Death Valley"));
}

TEST_F(SigReferenceParseTest, OnlyOrdinaryLineSpotsGetReferences)
{
    // The fixed time is six minutes after the 1234Z that the lines below carry.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(12, 40), QTimeZone::utc())};
    const auto line = [](const QString &spotter, const QString &comment) {
        // Builds a line of 80 columns by overwriting blanks. Each part replaces as many characters
        // as it has, so later columns do not shift. A comment may take up to 31 characters,
        // columns 39 to 69, before the time at column 70 would overwrite its end.
        QString text(80, u' ');
        const auto put = [&text](qsizetype column, const QString &part) { text.replace(column, part.size(), part); };
        put(0, QStringLiteral("DX de ") + spotter + u':');
        put(18, QStringLiteral("14025.0"));
        put(26, QStringLiteral("G4ABC/P"));
        put(39, comment);
        put(70, QStringLiteral("1234Z"));
        return text;
    };
    const auto ordinary = parser.parseLine(line(QStringLiteral("W3LPL"), QStringLiteral("SOTA G/LD-001 EU-005")),
                                           DXSpotObject::OriginTelnet);
    // ASSERT, because the result is dereferenced in the next lines.
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(referencesOf(*ordinary).toStdString(), "iota:EU-005 sota:G/LD-001");
    EXPECT_EQ(ordinary->locator, 14);

    // The "-#" at the end of the spotter marks a skimmer. The line carries the same two references
    // as the one before, and neither they nor the summit's position may reach the spot.
    const auto skimmer = parser.parseLine(line(QStringLiteral("DL0ABC-#"), QStringLiteral("CW G/LD-001 EU-005")),
                                          DXSpotObject::OriginTelnet);
    ASSERT_TRUE(skimmer);
    EXPECT_TRUE(referencesOf(*skimmer).isEmpty());
    EXPECT_EQ(skimmer->locator, 0);
}

// The built-in table knows continents and ISO country codes only: parks,
// castles and DCI references, but no summit or WWFF area until a file comes.
TEST_F(SigReferenceParseTest, BuiltInTableKnowsCountriesButNoSummits)
{
    // Loading again is what changes the table; removing the file does nothing to the prefixes
    // SetUp has already loaded.
    QFile::remove(host.dataFolder + QStringLiteral("/sig_prefixes.dat"));
    parser.loadSigPrefixes();
    const SigPrefixTable table = parser.sigPrefixes();
    EXPECT_EQ(table.iota.size(), 7);
    EXPECT_TRUE(table.pota.contains(QStringLiteral("DE")) && table.pota.contains(QStringLiteral("US")));
    // DE is the ISO code for Germany, DL a call sign prefix. The built-in table holds the codes,
    // not the call prefixes.
    EXPECT_FALSE(table.pota.contains(QStringLiteral("DL")));
    EXPECT_TRUE(table.sota.isEmpty() && table.wwff.isEmpty());

    const std::pair<const char *, const char *> cases[] = {
        {"EU-005", "iota:EU-005"},     {"US-1234 POTA", "pota:US-1234"}, {"DE-01234 WCA", "wca:DE-01234"},
        {"IT-123 DCI", "dci:IT-123"},  {"G/LD-001", ""},                 {"DLFF-0123", ""},
    };
    for (const auto &[comment, expected] : cases)
        EXPECT_EQ(referencesOf(parsed(QString::fromLatin1(comment))).toStdString(), expected) << comment;
    EXPECT_TRUE(referencesOf(parsed(QStringLiteral("DL-01234 WCA I-123 DCI"))).isEmpty());
}

} // namespace
