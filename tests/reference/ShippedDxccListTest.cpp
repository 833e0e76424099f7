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

} // namespace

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
