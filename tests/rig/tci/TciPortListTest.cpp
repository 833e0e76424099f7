// The TCI servers of "tci_ports.dat" for the port pop-up.

#include "rig/tci/TciPortList.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed when it
// goes out of scope, so the text is on disk before the list reads it.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(TciPortList, ReadsTheFirstFileFoundAndFallsBackToTheLocalServer)
{
    const QString logs = TestEnvironment::makeTempDir(QStringLiteral("tci-logs"));
    const QString shipped = TestEnvironment::makeTempDir(QStringLiteral("tci-shipped"));
    // One list serves all the checks below: each scan looks at the disk again, so files written
    // later are seen.
    const TciPortList list(logs, shipped);
    EXPECT_FALSE(list.loadTCIPorts().has_value());
    EXPECT_EQ(list.scanSunSDRPorts(), QStringList{"ws://127.0.0.1:40001"});

    // The files appear from the lowest priority to the highest, so each new one has to win over
    // those already there.
    write(shipped + "/tci_ports.dat", "ws://shipped:40001\n");
    EXPECT_EQ(list.scanSunSDRPorts(), QStringList{"ws://shipped:40001"});
    write(logs + "/data_files/tci_ports.dat", "ws://data:40001\n");
    EXPECT_EQ(list.scanSunSDRPorts(), QStringList{"ws://data:40001"});
    // Carriage returns, blank lines and the leading tab must all vanish from the entries.
    write(logs + "/tci_ports.dat", "ws://10.0.0.5:40001\r\n\r\n\tws://127.0.0.1:50001\n");
    EXPECT_EQ(list.scanSunSDRPorts(), (QStringList{"ws://10.0.0.5:40001", "ws://127.0.0.1:50001"}));

    // An empty file offers the local server too.
    write(logs + "/tci_ports.dat", "\n\r\n");
    EXPECT_EQ(list.scanSunSDRPorts(), QStringList{"ws://127.0.0.1:40001"});
    EXPECT_EQ(TciPortList(QString(), QString()).scanSunSDRPorts(), QStringList{"ws://127.0.0.1:40001"});
}
