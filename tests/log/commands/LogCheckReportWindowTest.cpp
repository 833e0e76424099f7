// Where the log check's report is shown: the desktop's viewer when it takes
// the file, the program's own read-only window when it does not.

#include "core/AppFolderPaths.h"
#include "log/commands/LogCheckReportWindow.h"
#include "log/commands/LogFileCommands.h"
#include "log/commands/LogFileCommandsHost.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A host with nothing behind it: the log source and the background queue are null and
// notifications are dropped, so showing a report has to work from the file's path alone.
class NoLogHost : public LogFileCommandsHost
{
public:
    const AppFolderPaths &paths() const override { return m_paths; }
    QSODataSource *qsoDataSource() const override { return nullptr; }
    DispatchQueuePtr backgroundQueue() const override { return nullptr; }
    void showNotificationWithTitle(const QString &, const QString &) override {}
    LogCheckReport::Sources logCheckSources() const override { return {}; }

private:
    AppFolderPaths m_paths;
};

// Puts the text as UTF-8 into a file in a temporary folder. The QFile is closed when the function
// returns, so the bytes are on disk before the path is used.
QString reportFile(const QString &text)
{
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("log-check-window")) + "/log check report.txt";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

} // namespace

TEST(LogCheckReportWindow, ViewerTakesTheReportOrTheOwnWindowShowsIt)
{
    const QString path = reportFile(QStringLiteral("Log Check 2 QSOs on 2024-05-02 08:00:00 +0000\n"));
    NoLogHost host;
    LogFileCommands commands(host);
    QStringList offered;
    bool viewerThere = true;
    // Both locals are captured by reference, so setting viewerThere to false below changes the
    // answer of the next call without a new handler.
    commands.openReport = [&](const QString &file) {
        offered.append(file);
        return viewerThere;
    };

    commands.showReport(path);
    EXPECT_EQ(offered, QStringList{path});
    EXPECT_EQ(commands.reportWindow(), nullptr);

    viewerThere = false;
    commands.showReport(path);
    // The viewer is offered the file a second time; its refusal is what makes the window appear.
    EXPECT_EQ(offered.size(), 2);
    LogCheckReportWindow *window = commands.reportWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_EQ(window->toPlainText(), QStringLiteral("Log Check 2 QSOs on 2024-05-02 08:00:00 +0000\n"));

    // A later check refreshes the same window.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Log Check 3 QSOs\n");
    // Closing flushes the new text. Left open, the truncated file could still read as empty in
    // showReport.
    file.close();
    commands.showReport(path);
    EXPECT_EQ(commands.reportWindow(), window);
    EXPECT_EQ(window->toPlainText(), QStringLiteral("Log Check 3 QSOs\n"));
}
