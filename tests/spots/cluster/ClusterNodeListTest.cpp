/*
 * Checks how node-list text becomes titles, records and a dictionary keyed by host, and how the
 * file to read is picked from several folders. loadText parses a string directly, while load takes
 * the path that findFile chose. A new load replaces the earlier content, so one list can be loaded
 * repeatedly. The titles begin with a placeholder, which moves the nodes up by one and makes index
 * 0 the answer when no node matches.
 */
#include "spots/cluster/ClusterNodeList.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// WriteOnly truncates, so a second call replaces the earlier text. The file is closed when it goes
// out of scope, so the next load sees all of it. A failed ASSERT_TRUE leaves only this helper, not
// the calling test.
void writeFile(const QString &folder, const QByteArray &text)
{
    QFile file(folder + QStringLiteral("/dxclusters.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ClusterNodeList, LinesBecomeTitlesAndRecords)
{
    ClusterNodeList list;
    list.loadText(QStringLiteral("W3LPL dxc.w3lpl.net\r\n"
                                 "VE7CC dxc.ve7cc.net:7300 CC cluster, skimmer\n"
                                 "ABCDE\n"
                                 "# nodes below are slow\n"
                                 "nodash\n"
                                 "K1TTT DXC.W3LPL.NET:8000\n"));
    // The five characters of "ABCDE" give no title, while the six of "nodash" do. The "\r" that
    // ends the first line is removed.
    EXPECT_EQ(list.titles(), (QStringList{"DXCluster", "W3LPL dxc.w3lpl.net", "VE7CC dxc.ve7cc.net:7300 CC cluster, skimmer",
                                          "# nodes below are slow", "nodash", "K1TTT DXC.W3LPL.NET:8000"}));
    // The placeholder is not counted: six titles, five nodes.
    EXPECT_EQ(list.count(), 5);
    // The comment-like line is a node like any other; the line without a blank is no record.
    ASSERT_EQ(list.records().size(), 4);
    // The line names no port, so the telnet port 23 is filled in.
    EXPECT_EQ(list.records().at(0).portNumber, 23);
    EXPECT_EQ(list.records().at(1).hostName, QStringLiteral("dxc.ve7cc.net"));
    EXPECT_EQ(list.records().at(1).portNumber, 7300);
    // Blanks separate the fields, the call first and the host second, so "# nodes below are slow"
    // yields "#" and "nodes".
    EXPECT_EQ(list.records().at(2).callSign, QStringLiteral("#"));
    EXPECT_EQ(list.records().at(2).hostName, QStringLiteral("nodes"));
    // One host in two cases: the later line's record stays.
    const auto &dictionary = list.dxclusterDictionary();
    // Hosts that differ only in case share a key, so the four records give three entries.
    EXPECT_EQ(dictionary.size(), 3);
    EXPECT_EQ(dictionary.value(QStringLiteral("DXC.W3LPL.NET")).callSign, QStringLiteral("K1TTT"));
    EXPECT_EQ(dictionary.value(QStringLiteral("DXC.W3LPL.NET")).portNumber, 8000);
}

TEST(ClusterNodeList, StoredNodeCallSelectsTheFirstTitleContainingIt)
{
    ClusterNodeList list;
    list.loadText(QStringLiteral("K1TTTX other.example.net\nK1TTT k1ttt.example.net\nW3LPL w3lpl.example.net\n"));
    // The search ignores case and asks for containment, not equality, so it stops at "K1TTTX"
    // before it reaches the exact call.
    EXPECT_EQ(list.indexForNodeCall(QStringLiteral("k1ttt")), 1); // the earlier title contains it
    EXPECT_EQ(list.indexForNodeCall(QStringLiteral("W3LPL")), 3);
    EXPECT_EQ(list.indexForNodeCall(QStringLiteral("N0NE")), 0);
    EXPECT_EQ(list.indexForNodeCall(QString()), 0);
}

TEST(ClusterNodeList, OperatorsCopyWinsAndNoFileLeavesThePlaceholder)
{
    const QString logFolder = TestEnvironment::makeTempDir(QStringLiteral("nodes-log"));
    const QString dataFolder = TestEnvironment::makeTempDir(QStringLiteral("nodes-data"));
    const QString shipped = TestEnvironment::makeTempDir(QStringLiteral("nodes-shipped"));
    // The order of this list is the order of preference.
    const QStringList folders{logFolder, dataFolder, shipped};

    ClusterNodeList list;
    list.load(ClusterNodeList::findFile(folders));
    EXPECT_EQ(list.titles(), QStringList{QStringLiteral("DXCluster")});
    EXPECT_TRUE(list.versionText().isEmpty());

    writeFile(shipped, "SHIP1 shipped.example.net\n");
    writeFile(dataFolder, "DATA1 data.example.net\n");
    list.load(ClusterNodeList::findFile(folders));
    EXPECT_EQ(list.titles().value(1), QStringLiteral("DATA1 data.example.net"));
    EXPECT_EQ(list.versionText().size(), 19);

    // An error page or junk in the log or data folder gives way to the next copy.
    writeFile(logFolder, "<html>\n<body>Service Unavailable</body>\n</html>\n");
    list.load(ClusterNodeList::findFile(folders));
    EXPECT_EQ(list.titles().value(1), QStringLiteral("DATA1 data.example.net"));
    // Both preferred copies are now unusable, one empty and one made of control bytes, so the
    // choice falls through to the third folder.
    writeFile(dataFolder, "");
    writeFile(logFolder, "\x01\x02\x03\x04\x05\x06\x07\n");
    list.load(ClusterNodeList::findFile(folders));
    EXPECT_EQ(list.titles().value(1), QStringLiteral("SHIP1 shipped.example.net"));

    writeFile(logFolder, "OWN1 own.example.net\n");
    list.load(ClusterNodeList::findFile(folders));
    // Comparing the whole list shows that nothing from the earlier loads remains.
    EXPECT_EQ(list.titles(), (QStringList{"DXCluster", "OWN1 own.example.net"}));
}
