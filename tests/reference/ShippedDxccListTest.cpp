// Resolutions on the prefix list that ships in data_files.

#include "reference/QBDXCCController.h"

#include "tests/reference/ReferenceTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ShippedDxccListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        host = new FakeReferenceHost("dxcc-shipped");
        host->setShippedDataFilesPath(ReferenceTest::sourceDataFiles());
        controller = new QBDXCCController(host);
        controller->loadDxccs();
        ReferenceTest::drainAll(*controller);
    }
    static void TearDownTestSuite()
    {
        delete controller;
        delete host;
    }

    static int resolve(const QString &prefix, const QString &suffix = QString())
    {
        const DxccPtr record = controller->getDXCCidFromPrefix(prefix, suffix, true);
        return record ? record->dxcc_numeric : -1;
    }
    static int combined(const QString &call)
    {
        const DxccPtr record = controller->getDXCCFromCombinedCall(call);
        return record ? record->dxcc_numeric : -1;
    }

    static FakeReferenceHost *host;
    static QBDXCCController *controller;
};

FakeReferenceHost *ShippedDxccListTest::host = nullptr;
QBDXCCController *ShippedDxccListTest::controller = nullptr;


TEST_F(ShippedDxccListTest, ListLoadsWithItsSpecialRecords)
{
    const DxccPrefixTablesPtr tables = controller->dxccSnapshot();
    EXPECT_GT(tables->prefixCount(), 5000);
    EXPECT_GT(tables->exceptionCount(), 10000);
    const DxccPrefixTables::SpecialRecords &special = tables->special();
    ASSERT_TRUE(special.usa && special.asiaticRussia && special.europeanRussia && special.kaliningrad
                && special.antarctica && special.invalid);
    EXPECT_EQ(special.usa->dxcc_numeric, 291);
    EXPECT_EQ(special.asiaticRussia->dxcc_numeric, 15);
    EXPECT_EQ(special.europeanRussia->dxcc_numeric, 54);
    EXPECT_EQ(special.kaliningrad->dxcc_numeric, 126);
    EXPECT_EQ(special.antarctica->dxcc_numeric, 13);
    EXPECT_EQ(controller->getDXCCName(291), "United States");
}

TEST_F(ShippedDxccListTest, CorrectionsHoldOnTheShippedList)
{
    // Guantanamo Bay only with two letters after the digit.
    EXPECT_EQ(resolve("KG4XY"), 105);
    EXPECT_EQ(resolve("KG4XYZ"), 291);
    EXPECT_EQ(resolve("KG4X"), 291);
    EXPECT_EQ(combined("KG4XY"), 105);
    EXPECT_EQ(combined("KG4XYZ"), 291);
    // A Russian call-area suffix moves an Asiatic Russia call.
    EXPECT_EQ(resolve("UA0XYZ"), 15);
    EXPECT_EQ(resolve("UA0XYZ", "3"), 54);
    EXPECT_EQ(resolve("UA0XYZ", "2"), 126);
    EXPECT_EQ(resolve("UA3XYZ", "9"), 15);
    EXPECT_EQ(resolve("KC4"), 13);
    // The one-letter country suffix of Mount Athos.
    EXPECT_EQ(resolve("SV2XYZ", "A"), 180);
    EXPECT_EQ(resolve("SV2XYZ"), 236);
}

TEST_F(ShippedDxccListTest, EverydayCalls)
{
    struct Case
    {
        const char *call;
        int expected;
    };
    const Case cases[] = {
        {"W1AW", 291},   {"DL1ABC", 230},        {"G4ABC", 223},      {"JA1XYZ", 339},
        {"VK2ABC", 150}, {"ZL1ABC", 170},        {"KH6XYZ", 110},     {"KL7XYZ", 6},
        {"VP8DFK", 13},  {"VP2E/DL1ABC", 12},    {"DL1ABC/P", 230},   {"EA8/DL1ABC/P", 29},
        {"KH6/W1AW", 110}, {"W1AW/KH6", 110},    {"RA2ABC", 126},     {"UA0XYZ", 15},
        {"F/DL1ABC", 227}, {"4U1ITU", 117},    {"3D2XYZ", 176},
    };
    for (const Case &c : cases)
        EXPECT_EQ(combined(c.call), c.expected) << c.call;
}

// Whole calls with prefixes, suffixes and marks: each case is also asked the
// way the entry panel and the imports ask (the call as prefix, no suffix,
// exceptions searched), which must give the same answer.
TEST_F(ShippedDxccListTest, PortableAndSuffixedCalls)
{
    struct Case
    {
        const char *call;
        int expected; // -1: no entity
    };
    const Case cases[] = {
        // Listed whole in the country file, "/" and all.
        {"3D2AG/P", 460}, {"OH0J/1", 224}, {"FO/SP5EAQ", 508}, {"RA/DL5WW", 126},
        {"KL7QT/7", 291}, {"EA4URE/8", 29}, {"R0AI/3", 54}, {"R9OM/6", 54},
        {"UA3TT/8", 15},  {"RN1B/0", 15},
        // Listed with some of its marks: the marks beyond the listing go.
        {"3D2AG/P/QRP", 460}, {"R9OM/5/P/M", 54},
        // KG4 with one or three letters after the digit is the USA.
        {"KG4AB/P", 105}, {"KG4ABC/P", 291}, {"KG4A/P", 291},
        // Country suffixes and call-area digits reach the suffix rules.
        {"SV2ABC/A", 180}, {"FR5AB/G", 99}, {"FR5AB/T", 276}, {"FT4ABC/W", 41},
        {"ZK1ABC/N", 191}, {"UA9ABC/1", 54}, {"UA3ABC/9", 15}, {"UA3ABC/2", 126},
        {"R2BGJ/4", 54}, {"UA9ABC/4", 54},
        {"RM0F/3", 54}, {"UA9ABC/1/P", 54}, {"W1AW/4", 291},
        // Suffix-rule lines of the list take no plain call.
        {"FT4ABC", 227}, {"ZK1ABC", 170}, {"SV2ABC", 236}, {"FR5AB", 453},
        // Maritime and aeronautical mobile belong to no entity.
        {"K1ABC/MM", -1}, {"N3XQX/AM", -1}, {"EA8/DL1ABC/MM", -1}, {"k1abc/mm", -1},
        // A prefix before the call names the place, one letter included;
        // the same letters after the call are operation marks.
        {"M/DJ1AA", 223}, {"MM/K1ABC", 279}, {"R/DL1ABC", 54}, {"DJ1AA/M", 230},
        {"DL1ABC/B", 230}, {"DL1ABC/R", 230}, {"P/DL1ABC", 230}, {"P/DL1ABC/EA8", 29},
        {"FR/DL1ABC/G", 99},
        // A prefix after the call.
        {"VA7CD/DU7", 375}, {"W1AW/VE3", 1}, {"W1AW/VE3/P", 1}, {"W1AW/P/VE3", 1},
        // Damaged input: no entity or the plain answer, never a crash.
        {"K1ABC//P", 291}, {"/K1ABC", 291}, {"K1ABC/", 291}, {"/", -1}, {"///", -1},
        {"-", -1}, {"k1abc/p", 291}, {"K1ABC /P", 291}, {" ", -1}, {"K1ABC-7", 291},
    };
    for (const Case &c : cases) {
        const QString call = QString::fromLatin1(c.call);
        EXPECT_EQ(combined(call), c.expected) << c.call;
        EXPECT_EQ(resolve(call), c.expected) << c.call << " asked as a prefix";
    }
}

TEST_F(ShippedDxccListTest, OverlongAndOddCallsGiveNoCrash)
{
    const QString longCall(100, QLatin1Char('K'));
    const QString longParts = QStringLiteral("W1AW/") + QString(95, QLatin1Char('/'));
    const QString manyParts = QStringLiteral("W1AW") + QStringLiteral("/P").repeated(48);
    const QString letterSoup = QStringLiteral("DL1ABC/") + QString(93, QLatin1Char('x'));
    EXPECT_EQ(combined(longCall), 291);
    EXPECT_EQ(combined(longParts), 291);
    EXPECT_EQ(combined(manyParts), 291);
    // The long part is the base call, so the real call reads as a prefix.
    EXPECT_EQ(combined(letterSoup), 230);
    for (const QString &odd : {QStringLiteral("\u00c4/\u00df"), QStringLiteral("?/K1ABC"), QStringLiteral("Q/K1ABC"),
                               QStringLiteral("K1ABC/?"), QStringLiteral("\t/\n")})
        combined(odd);
}

} // namespace
