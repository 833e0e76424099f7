/*
 * Checks that a damaged award list in the data folder is replaced by the shipped one with a
 * notice, and that a good copy is used without one. A host points the sources at the real shipped
 * files and at a temporary folder, and records each refused file name. The tests write a copy
 * there, run the loader from a table of three lists and compare row counts, so one loop covers the
 * DXCC, CQ zone and state sources alike.
 */
#include "awards/AwardsCQZONEDataSource.h"
#include "awards/AwardsDXCCDataSource.h"
#include "awards/AwardsStateDataSource.h"
#include "core/ModeAndBandTables.h"
#include "tests/awards/FakeAwardsHost.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <functional>

namespace awardlistfallbacktest {

// The program's own shipped lists beside a data folder the test fills.
class ShippedListsHost : public FakeAwardsHost
{
public:
    QStringList refused;
    QString shippedDataFilesPath() const override { return QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files"); }
    void shippedListInUse(const QString &fileName, const QString &) override { refused.append(fileName); }
};

// Uses EXPECT because ASSERT can only return from a void function; a file that fails to open gives
// a failure and empty text.
QByteArray shippedText(const QString &fileName)
{
    QFile file(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/") + fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The first share of the shipped list's lines: a download cut short.
QByteArray cutShort(const QString &fileName, int percent)
{
    // Multiplies before dividing, and the division rounds down: 50 lines at 33 percent keep 16.
    // The cut falls between lines, so each remaining line is whole.
    const QList<QByteArray> lines = shippedText(fileName).split('\n');
    return lines.mid(0, lines.size() * percent / 100).join('\n') + '\n';
}

// Loads the list from the host's folders: the rows the table holds.
using LoadRows = std::function<qsizetype(ShippedListsHost &host)>;

struct AwardList
{
    const char *fileName;
    LoadRows loadRows;
};

// Tests also pick entries by position, so a new list belongs at the end.
const AwardList kLists[] = {
    {"dxccnumeric_1.dat",
     [](ShippedListsHost &host) {
         AwardsDXCCDataSource source(host);
         source.loadDXCCAwardsNow();
         // Lets events queued by the load be delivered before the table is read. A missing table
         // counts as zero rows.
         QCoreApplication::processEvents();
         return source.table() ? source.table()->rows.size() : 0;
     }},
    {"cq_zone.dat",
     [](ShippedListsHost &host) {
         AwardsCQZONEDataSource source(host);
         source.loadCQZONEAwardsNow();
         QCoreApplication::processEvents();
         return source.table() ? source.table()->rows.size() : 0;
     }},
    {"us_states.dat",
     [](ShippedListsHost &host) {
         AwardsStateDataSource source(host);
         source.loadStateAwardsNow();
         QCoreApplication::processEvents();
         return source.table() ? source.table()->rows.size() : 0;
     }},
};

class AwardListFallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode and band tables are built before a test creates any source.
        buildModeAndBandTables();
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("award_list_fallback"));
    }
    void writeDataCopy(const QString &fileName, const QByteArray &text)
    {
        QFile file(host.dataFolder + QLatin1Char('/') + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    ShippedListsHost host;
};

// An empty, cut or junk copy in the data folder gives way to the shipped
// list, and the operator is told which file was refused.
TEST_F(AwardListFallbackTest, ADamagedDataCopyGivesWayToTheShippedList)
{
    for (const AwardList &list : kLists) {
        const QString fileName = QString::fromLatin1(list.fileName);
        // The baseline comes from loading an intact copy, which also proves that the shipped text
        // passes the check made on data copies.
        const qsizetype shippedRows = [&] {
            writeDataCopy(fileName, shippedText(fileName));
            host.refused.clear();
            return list.loadRows(host);
        }();
        // Guards the comparisons below: with a baseline of zero, a load that failed every time
        // would still match.
        ASSERT_GT(shippedRows, 10) << list.fileName;
        ASSERT_TRUE(host.refused.isEmpty()) << list.fileName << " the shipped text itself was refused";
        // The binary sample gives its length of 9 because it contains a zero byte, where a plain C
        // string would end.
        const std::pair<const char *, QByteArray> damaged[] = {
            {"empty", QByteArray()},
            {"cut to a third", cutShort(fileName, 33)},
            {"a web page", QByteArray("<html><body>\n<h1>404 Not Found</h1>\n</body></html>\n").repeated(40)},
            {"binary", QByteArray("\x01\x02\x7f\x1b\x00\x03zz\x04", 9).repeated(500)},
        };
        for (const auto &[what, text] : damaged) {
            writeDataCopy(fileName, text);
            // Cleared for each case, so the comparison shows exactly one notice, for this file.
            host.refused.clear();
            EXPECT_EQ(list.loadRows(host), shippedRows) << list.fileName << " " << what;
            EXPECT_EQ(host.refused, QStringList{fileName}) << list.fileName << " " << what;
        }
    }
}

// A good update with a row more than the shipped list is the one read.
TEST_F(AwardListFallbackTest, AGoodDataCopyIsReadWithoutANotice)
{
    // The added row starts a new line only because the shipped text ends with a newline; otherwise
    // it would run into the last row and the count would fall short.
    writeDataCopy(QStringLiteral("cq_zone.dat"), shippedText(QStringLiteral("cq_zone.dat")) + "41\tNew zone\n");
    writeDataCopy(QStringLiteral("us_states.dat"), shippedText(QStringLiteral("us_states.dat")) + "Puerto Rico\tPR\n");
    // One row more than the shipped list, so falling back would give 40 here and 51 for the
    // states.
    EXPECT_EQ(kLists[1].loadRows(host), 41);
    EXPECT_EQ(kLists[2].loadRows(host), 52);
    EXPECT_TRUE(host.refused.isEmpty());
}

} // namespace awardlistfallbacktest
