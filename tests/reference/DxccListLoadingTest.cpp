// Loading dxcclist.dat: where it is found, damaged input, reloads.

#include "reference/DxccPrefixListCache.h"
#include "reference/QBDXCCController.h"

#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Both lists give 291 a different name, so getDXCCName(291) tells which of them is loaded.
const QByteArray shippedList = "K\tShipped States\tNA\t8\t5\t291\n";
const QByteArray updatedList = "K\tUpdated States\tNA\t8\t5\t291\n"
                               "VE\tCanada\tNA\t9\t5\t1\n";

// Drains after the load so that callers can check its results and log lines at once.
void load(QBDXCCController &controller)
{
    controller.loadDxccs();
    ReferenceTest::drainAll(controller);
}

} // namespace

TEST(DxccListLoadingTest, DataFolderCopyWinsOverTheShippedOne)
{
    FakeReferenceHost host("dxcc-load-place");
    host.writeShipped("dxcclist.dat", shippedList);
    QBDXCCController controller(&host);
    load(controller);
    EXPECT_EQ(controller.getDXCCName(291), "Shipped States");

    // The controller already holds the shipped list here. The second load must still look in the
    // data folder first and replace what it has.
    host.writeData("dxcclist.dat", updatedList);
    load(controller);
    EXPECT_EQ(controller.getDXCCName(291), "Updated States");
    EXPECT_EQ(controller.getDXCCFromCombinedCall("VE3ABC")->dxcc_numeric, 1);
}

TEST(DxccListLoadingTest, NoListAnywhereLeavesListsEmptyWithALogLine)
{
    FakeReferenceHost host("dxcc-load-missing");
    QBDXCCController controller(&host);
    LogCapture log;
    load(controller);
    // Only the start is compared, because the folder searched follows in the same line.
    EXPECT_TRUE(log.hasLineStartingWith("loadDxccs:no dxcclist.dat in "));
    EXPECT_FALSE(controller.getDXCCFromCombinedCall("W1AW"));
    // An unknown number gives a placeholder name, whereas a call that cannot be resolved gives a
    // null record.
    EXPECT_EQ(controller.getDXCCName(291), "Unknown DXCC");
}

TEST(DxccListLoadingTest, DamagedLinesAreSkippedWithALogLine)
{
    FakeReferenceHost host("dxcc-load-damaged");
    QByteArray list;
    list += "// comment\n";
    list += "K\tUnited States\tNA\t8\t5\t291\n";               // line 2
    list += "VE\tCanada\tNA\t9\n";                              // line 3: four fields
    list += "DL\tGerm\xff\xfe ny\tEU\t28\t14\t230\n";           // line 4: not UTF-8
    list += "JA\t" + QByteArray(10 * 1024 * 1024, 'J') + "\tAS\t45\t25\t339\n"; // line 5
    list += "G\tEngland\tEU\t27\t14\t223\r\n";                  // line 6: CR LF
    list += "F\tFrance\tEU\t27\t14\t227\tX\textra\n";           // line 7: other seventh field
    list += "\n";
    list += "I\tItaly\tEU\t28\t15\t248";                        // line 9: no final newline
    host.writeData("dxcclist.dat", list);

    QBDXCCController controller(&host);
    LogCapture log;
    load(controller);
    EXPECT_TRUE(log.contains("loadDxccs:skipped line 3: 4 fields, 6 needed"));
    EXPECT_TRUE(log.contains("loadDxccs:skipped line 4: not UTF-8 text"));
    EXPECT_TRUE(log.contains("loadDxccs:skipped line 5: longer than"));
    EXPECT_EQ(controller.getDXCCFromCombinedCall("K1AW")->dxcc_numeric, 291);
    // The fifth field is the CQ zone, 14 for England. Finding the record at all shows that the
    // carriage return after 223 did not spoil the line.
    EXPECT_EQ(controller.getDXCCFromCombinedCall("G4ABC")->cqZone, "14");
    const DxccPtr france = controller.getDXCCFromCombinedCall("F5ABC");
    ASSERT_TRUE(france);
    // Only E in the seventh field marks an exception. With X there, F stays an ordinary prefix,
    // which is why F5ABC resolves through it.
    EXPECT_FALSE(france->exception);
    EXPECT_EQ(controller.getDXCCFromCombinedCall("I1ABC")->dxccEntity, "Italy");
    // VE, DL and JA stood only on the skipped lines, so their calls must find nothing rather than
    // a half-read entity.
    EXPECT_FALSE(controller.getDXCCFromCombinedCall("VE3ABC"));
    EXPECT_FALSE(controller.getDXCCFromCombinedCall("DL1ABC"));
    EXPECT_FALSE(controller.getDXCCFromCombinedCall("JA1ABC"));
}

TEST(DxccListLoadingTest, ManyDamagedLinesAreSummarised)
{
    FakeReferenceHost host("dxcc-load-many-damaged");
    QByteArray list = "K\tUnited States\tNA\t8\t5\t291\n";
    // Each of these lines has one field where six are needed, so all 500 are damaged while the K
    // line keeps the list usable.
    for (int i = 0; i < 500; ++i)
        list += "junk\n";
    host.writeData("dxcclist.dat", list);
    QBDXCCController controller(&host);
    LogCapture log;
    load(controller);
    // Single lines are logged only up to the limit, so a wrecked file cannot flood the log; the
    // closing line still gives the full number, 500.
    EXPECT_EQ(log.count("loadDxccs:skipped line "), DxccPrefixTables::maxSkippedLinesLogged);
    EXPECT_TRUE(log.contains("loadDxccs:skipped 500 damaged lines in all"));
}

// A second service in the process, or a reload of an unchanged file, takes
// the list parsed before: with its call-area corrections resolved, and the
// damaged lines logged again as a new parse would.
TEST(DxccListLoadingTest, AnUnchangedListIsParsedOnceAndSharedWhole)
{
    // RA3ABC/9 has to reach entity 15 and RA3ABC/2 entity 126, although both calls start with the
    // RA line's 54. Shared tables must therefore carry the resolved corrections, not just the
    // plain prefixes.
    const QByteArray list = "RA\tEuropean Russia\tEU\t29\t16\t54\n"
                            "RA0\tAsiatic Russia\tAS\t30\t17\t15\n"
                            "RA2\tKaliningrad\tEU\t29\t16\t126\n"
                            "short line\n";
    DxccPrefixTablesPtr firstParsed;
    // Each pass builds a new host and controller, so nothing but the process-wide list cache can
    // link the two.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        FakeReferenceHost host("dxcc-load-shared");
        host.writeData("dxcclist.dat", list);
        QBDXCCController controller(&host);
        LogCapture log;
        load(controller);
        if (!firstParsed)
            firstParsed = controller.dxccSnapshot();
        // Compares pointers, not contents: the second controller must hold the very same tables
        // object. In the first pass this holds trivially.
        EXPECT_EQ(controller.dxccSnapshot(), firstParsed);
        EXPECT_EQ(controller.getDXCCFromCombinedCall("RA3ABC/9")->dxcc_numeric, 15);
        EXPECT_EQ(controller.getDXCCFromCombinedCall("RA3ABC/2")->dxcc_numeric, 126);
        EXPECT_TRUE(log.contains("loadDxccs:skipped line 4: 1 fields, 6 needed"));
    }
}

// The data folder's copy and the shipped one are both kept; a list is known
// by its bytes alone, so a file changed in place at the same size is new.
TEST(DxccListLoadingTest, TheTwoNewestListsAreKeptByTheirBytes)
{
    // The list cache is shared by the whole process, so lists left by earlier tests would change
    // which steps below need a parse.
    DxccPrefixListCache::clear();
    const QByteArray usa = "K\tUnited States\tNA\t8\t5\t291\n";
    const QByteArray sameSize = "K\tUnited Statez\tNA\t8\t5\t291\n";
    const QByteArray canada = "VE\tCanada\tNA\t9\t5\t1\n";
    const QByteArray noList = "// nothing\n";
    // Gives null for a list without prefixes, which lets the steps check that a failed parse is
    // not remembered.
    const auto parse = [](const QByteArray &data) -> DxccPrefixTablesPtr {
        auto tables = DxccPrefixTables::fromListData(data);
        return tables->dxccPrefixArray().isEmpty() ? nullptr : tables;
    };
    const struct
    {
        const QByteArray &bytes;
        // Two lists are kept, and a hit makes its list the newest. After usa and sameSize, asking
        // usa again means canada pushes out sameSize; sameSize then pushes out canada, canada
        // pushes out usa, and usa pushes out sameSize. Both noList steps parse, since a null
        // result is not stored, and they evict nothing: usa and canada are still found at the end.
        bool parsed;
    } steps[] = {{usa, true},    {sameSize, true}, {usa, false},    {canada, true}, {usa, false},
                 {sameSize, true}, {canada, true}, {usa, true},      {noList, true}, {noList, true},
                 {usa, false},     {canada, false}};
    int step = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(++step);
        const DxccPrefixListCache::Found found = DxccPrefixListCache::obtain(s.bytes, parse);
        EXPECT_EQ(found.built, s.parsed);
        // Compares addresses, which works because each step refers to one of the local arrays
        // above and does not copy it.
        EXPECT_EQ(bool(found.tables), &s.bytes != &noList);
        // A fresh parse of the same bytes is the yardstick. It would expose a cache that mixed up
        // usa and sameSize, which differ in one letter only.
        if (found.tables && !found.tables->dxccPrefixArray().isEmpty())
            EXPECT_EQ(found.tables->dxccPrefixArray().first()->dxccEntity,
                      DxccPrefixTables::fromListData(s.bytes)->dxccPrefixArray().first()->dxccEntity);
    }
}

TEST(DxccListLoadingTest, ReloadReplacesTheListAndAWreckedFileKeepsIt)
{
    FakeReferenceHost host("dxcc-load-reload");
    host.writeData("dxcclist.dat", "K\tUnited States\tNA\t8\t5\t291\n"
                                   "AA\tUnited States\tNA\t8\t5\t291\n"
                                   "W1AW/P\tSomewhere\tNA\t8\t5\t291\tE\n");
    QBDXCCController controller(&host);
    load(controller);
    // Loading the same file twice must not add its entries twice: the prefix list stays "AA, K"
    // and the exception count stays 1.
    load(controller);
    // The file has K before AA, so the answer is sorted and not in file order.
    EXPECT_EQ(controller.getDXCCPrefixList(291), "AA, K");
    EXPECT_EQ(controller.dxccSnapshot()->exceptionCount(), 1);

    // The length of 17 is given because the text contains a zero byte, where a plain C string
    // would end.
    host.writeData("dxcclist.dat", QByteArray("\xff\xfe\x00 no list here\n", 17));
    LogCapture log;
    load(controller);
    EXPECT_TRUE(log.hasLineStartingWith("loadDxccs:no usable lines in "));
    EXPECT_EQ(controller.getDXCCPrefixList(291), "AA, K");

    host.writeData("dxcclist.dat", updatedList);
    load(controller);
    // The new list replaces the old one whole: AA and the W1AW/P exception are not in it and must
    // be gone.
    EXPECT_EQ(controller.getDXCCPrefixList(291), "K");
    EXPECT_EQ(controller.getDXCCName(1), "Canada");
    EXPECT_FALSE(controller.getDXCCException("W1AW/P"));
}

// A damaged or cut-off list in the data folder must not switch country
// look-up off while the shipped list is good: the shipped list is loaded,
// the reason logged every time and the user told once.
TEST(DxccListLoadingTest, DamagedDataFolderListGivesWayToTheShippedOne)
{
    QFile shipped(ReferenceTest::sourceDataFiles() + QStringLiteral("/dxcclist.dat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray shippedBytes = shipped.readAll();
    // Both cut copies end just after a line break, so every line left in them is well formed. Only
    // comparing the number of records with the shipped copy can reveal the loss, hence the
    // different reason text. The garbage fails earlier, as it gives no usable list at all.
    const struct
    {
        const char *name;
        QByteArray dataCopy;
        const char *reason;
    } cases[] = {
        {"garbage", QByteArray("\x1f\x8b\x08 not a list at all \x00\xff", 24).repeated(2000), "could not be read"},
        {"cut off", shippedBytes.left(shippedBytes.indexOf('\n', 8000) + 1), "records, the shipped copy"},
        // Cut at 60%: most calls still resolve, but VK2 and PY2 lose their country.
        {"cut off at 60%", shippedBytes.left(shippedBytes.indexOf('\n', shippedBytes.size() * 6 / 10) + 1),
         "records, the shipped copy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeReferenceHost host(QStringLiteral("dxcc-load-fallback"));
        host.setShippedDataFilesPath(ReferenceTest::sourceDataFiles());
        host.writeData("dxcclist.dat", c.dataCopy);
        QBDXCCController controller(&host);
        LogCapture log;
        // Two loads separate the two kinds of report: the log must have the refusal twice, the
        // user's notice must come once.
        load(controller);
        load(controller);

        const DxccPtr germany = controller.getDXCCFromCombinedCall(QStringLiteral("DL1ABC"));
        ASSERT_TRUE(germany);
        EXPECT_EQ(germany->dxcc_numeric, 230);
        for (const char *call : {"VK2ABC", "PY2ABC"})
            EXPECT_TRUE(controller.getDXCCFromCombinedCall(QString::fromLatin1(call))) << call;
        // Asserted, not just expected, because first() below needs a list that is not empty.
        ASSERT_EQ(host.shippedNotices().size(), 1);
        EXPECT_TRUE(host.shippedNotices().first().startsWith(QStringLiteral("dxcclist.dat | ")));
        EXPECT_TRUE(host.shippedNotices().first().contains(QLatin1String(c.reason))) << qPrintable(host.shippedNotices().first());
        EXPECT_EQ(log.count(QStringLiteral("loadDxccs:dxcclist.dat of the data folder refused")), 2);
    }
}
