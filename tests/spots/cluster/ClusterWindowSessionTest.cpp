/*
 * Runs the cluster window and its controller together against a Python node that records what it
 * receives. One host object serves both the session and the window and supplies the folder holding
 * the node and command lists. Clicks and typed text go through the window and the controller to
 * the node, and the record file shows what really arrived; the node's answers come back through
 * the buffer queue into the text view.
 */
#include "spots/cluster/ClusterConsoleWindow.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterWindowHost.h"
#include "spots/cluster/DXClusterController.h"

#include "platform/DispatchQueue.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeClusterParserHost.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The program around the session and its window, with both lists in one
// folder; the one-second replies run when the test says.
class FolderHost : public ClusterSessionHost, public ClusterWindowHost
{
public:
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QStringList nodeListFolders() const override { return {folder}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &, const QString &) override {}
    void updateMainWindowTitle() override {}
    // Jobs are kept without their delay, so the login reply waits until the test runs it.
    void onMainQueueAfter(int, std::function<void()> job) override { delayed.append(std::move(job)); }

    const QBClusterParser &clusterParser() const override { return parser; }
    void lookupSpotNow(const std::shared_ptr<DXSpotObject> &) override {}
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void clusterSpot(const QString &) override {}
    void autoRotateToLatitude(double, double, const QString &) override {}
    void showMainStatus(const QString &) override {}
    std::optional<SpotsArray> tryQualifiedSpots() override { return std::nullopt; }
    void beep() override {}
    bool clusterTabShown() const override { return true; }
    QStringList commandListFolders() const override { return {folder}; }

    // A failed assertion here leaves only this helper, not the calling test. The file is closed
    // and its text written out when the QFile goes out of scope.
    void write(const QString &name, const QString &text) const
    {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QString folder = TestEnvironment::makeTempDir(QStringLiteral("cluster-window"));
    QList<std::function<void()>> delayed;
    FakeClusterParserHost parserHost;
    // The parser is built from parserHost, so it has to be declared after it.
    QBClusterParser parser{parserHost};
};

// A file that cannot be opened yet gives an empty list, so polling may begin before the node has
// recorded anything. Skipping empty parts drops the one after the final newline.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ClusterWindowSessionTest, TheWindowShowsTheNodeAndSendsItsCommands)
{
    FakeSecretStore secrets;
    FolderHost host;
    // The node gets this path on its command line, so the host, which makes the folder, must exist
    // before the server starts.
    const QString record = host.folder + QStringLiteral("/received.txt");
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--record"), record});
    ASSERT_TRUE(server.isRunning());
    host.write(QStringLiteral("dxclusters.dat"), QStringLiteral("FAKE-1 127.0.0.1:%1 Test node\n").arg(server.port()));
    // The line beginning with slashes is left out of the menu: two entries remain, "sh/dx 5" at
    // index 0 and "sh/wwv" at index 1.
    host.write(QStringLiteral("dxcommands.dat"), QStringLiteral("// shown first\nsh/dx 5\nsh/wwv\n"));
    ClusterSettings settings;
    settings.callSign.reset();
    settings.nodeCall.set(QStringLiteral("FAKE-1"));
    DXClusterController controller(settings, host);
    ClusterConsoleWindow window(controller, settings, host);
    // Attached before the start, so the node list read at the start reaches the window.
    controller.setConsole(&window);
    controller.startClusterController();
    ASSERT_EQ(window.commandsPopUp()->count(), 2);
    EXPECT_EQ(window.clusterPopUp()->currentText(), QStringLiteral("FAKE-1 127.0.0.1:%1 Test node").arg(server.port()));
    // Commands stay disabled until the login, since there is no session to send them to.
    EXPECT_FALSE(window.commandsPopUp()->isEnabled());

    window.connectButton()->click();
    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    // Taking the jobs out first lets a job queue another without disturbing the loop.
    for (const auto &job : std::exchange(host.delayed, {}))
        job();
    ASSERT_TRUE(controller.loggedIn());
    EXPECT_TRUE(window.commandsPopUp()->isEnabled());
    EXPECT_EQ(window.connectButton()->text(), QStringLiteral("Connected"));
    // The greeting crosses a socket and the buffer queue, so each poll drains the queue before
    // looking at the text.
    ASSERT_TRUE(TestWait::until([&] {
        controller.telnetBufferQueue()->drain();
        return window.clusterTextView()->toPlainText().contains(QStringLiteral("this is FAKE-1 in Testland"));
    }));

    window.selectedCommand(1);
    window.userInputTextField()->setText(QStringLiteral("sh/dx 20"));
    window.userEnteredText();
    EXPECT_TRUE(window.userInputTextField()->text().isEmpty());
    // The node is a separate process, so its record is polled. Three lines are due: the call sign
    // from the login, the menu command and the typed command, in the order sent.
    ASSERT_TRUE(TestWait::until([&] { return linesOf(record).size() >= 3; }));
    EXPECT_EQ(linesOf(record), (QStringList{QStringLiteral("W1AW"), QStringLiteral("sh/wwv"), QStringLiteral("sh/dx 20")}));
    // The window is declared after the controller and is destroyed first, so the controller must
    // let go of it here.
    controller.setConsole(nullptr);
}

} // namespace
