/*
 * Checks the WWV forecast logic, first against a struct of lambdas that stands in for the session,
 * then through a real controller talking to a Python node on the local machine. Received lines go
 * in through parseWWVForecastLine and are read back from shownText and the panel's text view,
 * while requests leave through the session's send. Delayed jobs are kept in a list and run when a
 * test takes them out, so no test waits for a real delay. The settings object outlives single
 * ClusterWWV objects, which lets one test play several program starts in a row.
 */
#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterWWV.h"
#include "spots/cluster/DXClusterController.h"
#include "spots/cluster/WWVPanel.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QString wwvHeader =
    QStringLiteral(" Date        Hour   SFI   A   K Forecast                               Logger");
const QString wwvForecast = QStringLiteral("15-Dec-2026   09   150   5   2 No Storms -> No Storms       <WWV>");

// The session as the forecast sees it: sends, beeps and delays are kept.
struct WWVTestSession
{
    // This one flag answers both loggedIn and streamsExist, so the fixture cannot show a
    // connection that is open but not yet logged in.
    bool loggedIn = true;
    bool shuttingDown = false;
    QStringList sent;
    QStringList status;
    int beeps = 0;
    QList<std::function<void()>> delayed;

    // The lambdas capture this and read the fields when called, so a test can flip loggedIn or
    // shuttingDown after the ClusterWWV is built. The struct must therefore stay where it is and
    // outlive the object that got the session.
    ClusterWWV::Session session()
    {
        ClusterWWV::Session s;
        s.loggedIn = [this] { return loggedIn; };
        s.streamsExist = [this] { return loggedIn; };
        s.shuttingDown = [this] { return shuttingDown; };
        s.send = [this](const QString &text) { sent.append(text); };
        s.showStatus = [this](const QString &text) { status.append(text); };
        s.beep = [this] { ++beeps; };
        // The delay is dropped and the job kept, so these tests prove that a job was scheduled but
        // not for how long.
        s.after = [this](int, std::function<void()> job) { delayed.append(std::move(job)); };
        return s;
    }
};

class ClusterWWVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both settings go back to their defaults, so a value stored earlier cannot decide whether
        // the timer asks or the panel opens.
        settings.wwvRepeat.reset();
        settings.wwvPanelVisible.reset();
    }

    FakeSecretStore secrets;
    ClusterSettings settings;
    WWVTestSession session;
    // Declared last because it is built from settings and session; members are destroyed in
    // reverse order, so it also goes before them.
    ClusterWWV wwv{settings, session.session()};
};

TEST_F(ClusterWWVTest, HeaderOpensTheForecastAndASpotLineEndsIt)
{
    struct Step
    {
        const char *what;
        QString line;
        bool shown;
    };
    // The steps share one ClusterWWV and their order matters: the same forecast line is refused in
    // the first step and shown in the sixth, because the header between them opened the forecast.
    const Step steps[] = {
        {"a forecast line before any header", wwvForecast, false},
        {"a lower-case header", wwvHeader.toLower(), false},
        {"lower-case wwv: outside a forecast", QStringLiteral("wwv: sfi=150 a=5 k=2 no storms at all today"), false},
        {"a line beginning WWV:", QStringLiteral("WWV: SFI=150 A=5 K=2 No Storms -> No Storms"), true},
        {"the header", wwvHeader, true},
        {"a forecast line after it", wwvForecast, true},
        {"another line during the forecast", QStringLiteral("FAKE-1 de TEST 15-Dec-2026 0920Z dxspider >"), false},
        {"a Spanish header", QStringLiteral("Fecha       Hora   SFI   A   K Previsión                   Logger"), true},
    };
    for (const Step &step : steps) {
        // Comparing the size before and after each line tests that line alone, whatever the
        // earlier steps left in the list.
        const qsizetype before = wwv.shownText().size();
        wwv.parseWWVForecastLine(step.line);
        EXPECT_EQ(wwv.shownText().size() > before, step.shown) << step.what;
    }
    // A spot line (the session's clear) ends the forecast.
    wwv.clearWWVForecast();
    // Measured after the clear, so the check holds whether or not clearing also empties the shown
    // text.
    const qsizetype before = wwv.shownText().size();
    wwv.parseWWVForecastLine(wwvForecast);
    EXPECT_EQ(wwv.shownText().size(), before);

    for (const char *header : {"Date Heure SFI A K Prévision", "Data Ora SFI A K Previsione"})
        EXPECT_TRUE(ClusterWWV::validForecastHeader(QString::fromUtf8(header))) << header;
}

TEST_F(ClusterWWVTest, OddLinesAreShownWithoutLoss)
{
    WWVPanel panel;
    wwv.setPanel(&panel);
    wwv.parseWWVForecastLine(wwvHeader);
    // Seven characters of prefix and 10000 of filler make 10007, and both the list and the panel
    // must keep them without cutting or wrapping.
    const QString longLine = QStringLiteral("<1> -> ") + QString(10000, QLatin1Char('x'));
    wwv.parseWWVForecastLine(longLine);
    // The null character is dropped and the text on both sides joined, so "before" and "after"
    // become "beforeafter"; a null must not end the line early.
    wwv.parseWWVForecastLine(QStringLiteral("<2> -> before") + QChar(0) + QStringLiteral("after and more text here"));
    // Fatal on failure, because at(1) and at(2) below would be out of range on a shorter list. The
    // header takes index 0.
    ASSERT_EQ(wwv.shownText().size(), 3);
    EXPECT_EQ(wwv.shownText().at(1), longLine);
    EXPECT_EQ(wwv.shownText().at(2), QStringLiteral("<2> -> beforeafter and more text here"));
    EXPECT_TRUE(panel.wwvTextView()->toPlainText().contains(longLine));

    // A new connection starts an empty panel.
    wwv.connectionOpening();
    EXPECT_TRUE(wwv.shownText().isEmpty());
    EXPECT_TRUE(panel.wwvTextView()->toPlainText().isEmpty());
}

TEST_F(ClusterWWVTest, RefreshAsksTheNodeOnlyWhenLoggedIn)
{
    LogCapture log;
    session.loggedIn = false;
    // Without a login the request turns into a single beep and nothing is sent.
    wwv.refreshWWV();
    EXPECT_EQ(session.beeps, 1);
    EXPECT_TRUE(session.sent.isEmpty());

    session.loggedIn = true;
    WWVPanel panel;
    wwv.setPanel(&panel);
    wwv.refreshWWV();
    // The newline is part of the command, so the whole string is compared.
    EXPECT_EQ(session.sent, QStringList{QStringLiteral("show/wwv/2\n")});
    EXPECT_EQ(session.status, QStringList{QStringLiteral("Requesting WWV Update")});
    EXPECT_TRUE(log.contains(QStringLiteral("refreshWWV:Requesting WWV Update")));
    EXPECT_TRUE(wwv.wwvVisibility()) << "the panel opens for the answer";
    EXPECT_TRUE(settings.wwvPanelVisible.value());
}

TEST_F(ClusterWWVTest, HourlyCheckAsksAfterLoginAndThenOnlyAfterAnHour)
{
    // The clock starts at 09:00:00 and moves only by advanceSeconds, which lets the test stand
    // exactly on the hour limit.
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(9, 0), QTimeZone::utc()));
    wwv.sessionLoggedIn();
    // Login queues the check even with the repeat box off; running the job then sends nothing. The
    // assertion also guards takeFirst against an empty list.
    ASSERT_EQ(session.delayed.size(), 1);
    session.delayed.takeFirst()();
    EXPECT_TRUE(session.sent.isEmpty()) << "the repeat box is off";

    settings.wwvRepeat.set(true);
    wwv.sessionLoggedIn();
    session.delayed.takeFirst()();
    EXPECT_EQ(session.sent.size(), 1) << "ten seconds after login";
    wwv.parseWWVForecastLine(wwvHeader);
    // The request and the header both fall at 09:00:00, so the timer now sees exactly 3600 seconds
    // and stays quiet. The limit is strict: one second more, 3601, sends the second request.
    clock.advanceSeconds(3600);
    wwv.wwvTimer();
    EXPECT_EQ(session.sent.size(), 1) << "an hour has not passed since the forecast";
    clock.advanceSeconds(1);
    wwv.wwvTimer();
    EXPECT_EQ(session.sent.size(), 2);
    // Three hours have gone by after the next step, yet shutting down outranks the elapsed time
    // and the count stays at 2.
    session.shuttingDown = true;
    clock.advanceSeconds(7200);
    wwv.wwvTimer();
    EXPECT_EQ(session.sent.size(), 2);
}

TEST_F(ClusterWWVTest, PanelClosedByHandStaysClosedOpenAtQuitReopens)
{
    {
        WWVPanel panel;
        wwv.setPanel(&panel);
        wwv.openWWV();
        EXPECT_TRUE(settings.wwvPanelVisible.value());
        // With this flag up, closing the panel is taken as part of quitting and leaves the stored
        // visibility true.
        session.shuttingDown = true;
        panel.close(); // the program quits with the panel open
        EXPECT_TRUE(settings.wwvPanelVisible.value());
    }
    {
        // A new object over the same settings plays the next program start; loadPrefs reopens the
        // panel from the stored value alone.
        ClusterWWV restarted(settings, session.session());
        WWVPanel panel;
        restarted.setPanel(&panel);
        restarted.loadPrefs();
        EXPECT_TRUE(panel.isVisible());
        // The session lambda reads this field at each call, so the object already built sees the
        // change and treats the next close as the operator's own.
        session.shuttingDown = false;
        panel.close();
        EXPECT_FALSE(settings.wwvPanelVisible.value());
    }
    ClusterWWV again(settings, session.session());
    WWVPanel panel;
    again.setPanel(&panel);
    again.loadPrefs();
    EXPECT_FALSE(panel.isVisible());
}

// ---- Against the node stand-in ----

class WWVNodeHost : public ClusterSessionHost
{
public:
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QStringList nodeListFolders() const override { return {folder}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &, const QString &) override {}
    void updateMainWindowTitle() override {}
    // The delay is ignored; the test decides when the login reply and the WWV check run.
    void onMainQueueAfter(int, std::function<void()> job) override { delayed.append(std::move(job)); }
    QString folder;
    QList<std::function<void()>> delayed;
};

TEST(ClusterWWVNode, ForecastFromTheNodeFillsThePanel)
{
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"));
    ASSERT_TRUE(server.isRunning());
    FakeSecretStore secrets;
    ClusterSettings settings;
    // Must be on before login, or the check after login would ask the node for nothing.
    settings.wwvRepeat.set(true);
    WWVNodeHost host;
    host.folder = TestEnvironment::makeTempDir(QStringLiteral("wwv"));
    QFile nodes(host.folder + QStringLiteral("/dxclusters.dat"));
    ASSERT_TRUE(nodes.open(QIODevice::WriteOnly));
    nodes.write(QStringLiteral("FAKE-1 127.0.0.1:%1 Test node\n").arg(server.port()).toUtf8());
    // Closing writes out the buffered text, so the controller finds the complete node line when it
    // starts.
    nodes.close();
    settings.nodeCall.set(QStringLiteral("FAKE-1"));
    DXClusterController controller(settings, host);
    ClusterWWV::Session session;
    session.loggedIn = [&controller] { return controller.loggedIn(); };
    session.streamsExist = [&controller] { return controller.connectionExists(); };
    session.shuttingDown = [] { return false; };
    session.send = [&controller](const QString &text) { controller.sendTelnet(text); };
    session.after = [&host](int, std::function<void()> job) { host.delayed.append(std::move(job)); };
    ClusterWWV wwv(settings, session);
    WWVPanel panel;
    wwv.setPanel(&panel);
    controller.setWWV(&wwv);
    controller.startClusterController();
    controller.changedConnect(true);

    // The login prompt's delay, then the WWV check ten seconds later.
    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    // Runs the login reply by itself; the login it brings about then queues the WWV check that the
    // next wait looks for.
    host.delayed.takeFirst()();
    ASSERT_TRUE(controller.loggedIn());
    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    // The list is emptied before the jobs run, so a job that queues another does not change the
    // list being walked.
    for (const auto &job : std::exchange(host.delayed, {}))
        job();
    // Received lines pass through the buffer queue, so each poll drains it before counting what
    // was shown.
    ASSERT_TRUE(TestWait::until([&] {
        controller.telnetBufferQueue()->drain();
        return wwv.shownText().size() >= 3;
    }));
    EXPECT_TRUE(wwv.shownText().first().contains(QStringLiteral("SFI")));
    EXPECT_FALSE(wwv.shownText().join(QLatin1Char('\n')).contains(QStringLiteral("10-Dec-2026")))
        << "the forecast line before the header is not shown";
    EXPECT_TRUE(panel.wwvTextView()->toPlainText().contains(QStringLiteral("Minor w/G1 -> No Storms")));
    // The ClusterWWV is declared after the controller and so destroyed first; detaching it keeps
    // the controller from holding a pointer to a dead object.
    controller.setWWV(nullptr);
    controller.closeTelnetConnection();
    settings.wwvRepeat.reset();
}

} // namespace
