#include "app/AppController.h"
#include "tests/app/RecordingControllers.h"
#include "updates/FeatureSwitches.h"
#include "app/UpdateSettings.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/FakeSwitchServer.h"
#include "tests/support/TestWait.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Eight ones, the value expected wherever a reply is missing or unusable.
const QString kDefault = QStringLiteral("11111111");

// Fetches the switches from the base and waits for the answer.
std::optional<QString> fetchSwitches(const QString &base, int timeoutMs, qint64 *elapsedMs = nullptr)
{
    FeatureSwitchFetch fetch;
    // Stays empty until the callback runs, so an answer that never came differs from an answer
    // with an empty string.
    std::optional<QString> answer;
    QElapsedTimer elapsed;
    elapsed.start();
    fetch.fetch(QUrl(base + FeatureSwitches::relativePath()), [&](const QString &switches) { answer = switches; },
                timeoutMs);
    // Polled rather than a nested event loop, which a finished application
    // loop of an earlier test would end at once.
    while (!answer && elapsed.elapsed() < TestWait::limitMs)
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
    // Also written when the wait gave up, so the caller's time bounds apply either way.
    if (elapsedMs)
        *elapsedMs = elapsed.elapsed();
    // An empty optional equals no string, so a fetch without an answer fails the caller's
    // comparison.
    return answer;
}

} // namespace

TEST(FeatureSwitches, OnlyASuccessfulTextOfDigitsCounts)
{
    struct Case
    {
        int status;
        QByteArray body;
        bool transportError;
        QString expected;
    };
    // A trailing newline is dropped, but a space between digits spoils the whole text. A body of
    // digits does not help a bad status or a transport error: 404 with "00" and 200 with "01" plus
    // an error both give the default.
    const Case cases[] = {
        {200, "01", false, QStringLiteral("01")},
        {200, "01\n", false, QStringLiteral("01")},
        {200, "1", false, QStringLiteral("1")},
        {200, "00000000", false, QStringLiteral("00000000")},
        {200, "", false, kDefault},
        {200, "<html><body>Maintenance</body></html>", false, kDefault},
        {200, "0 1", false, kDefault},
        {404, "<html>404 Not Found</html>", false, kDefault},
        {404, "00", false, kDefault},
        {500, "0", false, kDefault},
        {0, "", true, kDefault},
        {200, "01", true, kDefault},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FeatureSwitches::switchesFromReply(c.status, c.body, c.transportError), c.expected)
            << c.status << " " << c.body.constData();
}

TEST(FeatureSwitches, APositionIsOnOnlyWhenItsCharacterIsOne)
{
    EXPECT_FALSE(FeatureSwitches::stringVarAtIndexEnabled(QStringLiteral("01"), 0));
    EXPECT_TRUE(FeatureSwitches::stringVarAtIndexEnabled(QStringLiteral("01"), 1));
    EXPECT_TRUE(FeatureSwitches::stringVarAtIndexEnabled(QStringLiteral("1"), 0));
    // A position past the end counts as off, as does position 0 of an empty string.
    EXPECT_FALSE(FeatureSwitches::stringVarAtIndexEnabled(QStringLiteral("1"), 1));
    EXPECT_FALSE(FeatureSwitches::stringVarAtIndexEnabled(QString(), 0));
    // A digit other than 1 is off too, although it may stand in a valid reply.
    EXPECT_FALSE(FeatureSwitches::stringVarAtIndexEnabled(QStringLiteral("2"), 0));
    EXPECT_TRUE(FeatureSwitches::stringVarAtIndexEnabled(kDefault, 7));
}

TEST(FeatureSwitches, FetchReadsTheServersAnswerOrFallsBackToAllOn)
{
    FakeSwitchServer server;
    ASSERT_TRUE(server.isRunning());
    const std::pair<const char *, QString> cases[] = {
        {"ok01", QStringLiteral("01")},   {"one", QStringLiteral("1")}, {"empty", kDefault},
        {"html", kDefault},               {"missing", kDefault},
    };
    // One server process answers all the modes, since the mode is part of the address and not a
    // state of the server.
    for (const auto &[mode, expected] : cases)
        EXPECT_EQ(fetchSwitches(server.base(QLatin1String(mode)), 5000), expected) << mode;
}

TEST(FeatureSwitches, AServerThatIsDownOrSilentGivesAllOnWithinTheTimeOut)
{
    // A port nobody listens on: refused at once.
    QTcpServer probe;
    // Without a port argument the system picks a free one. It must be read before close(), after
    // which serverPort() gives 0.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    qint64 elapsed = 0;
    // The refusal answers long before the (here very long) time-out.
    EXPECT_EQ(fetchSwitches(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), 60000, &elapsed), kDefault);
    EXPECT_LT(elapsed, 30000);

    // A server that takes the request and never answers: the time-out ends
    // it, well before the server's own 30 s.
    FakeSwitchServer server;
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(fetchSwitches(server.base(QStringLiteral("silent")), 400, &elapsed), kDefault);
    // The lower bound shows that the time-out ended the wait and not an early error; it leaves 50
    // ms for timer inaccuracy.
    EXPECT_GE(elapsed, 350);
    EXPECT_LT(elapsed, 20000);
    // Checked on its own because the fetches here pass their own time-outs.
    EXPECT_EQ(FeatureSwitches::requestTimeoutMs, 5000);
}

TEST(FeatureSwitches, MakerSiteIsASettingEndingInASlash)
{
    clearPreferenceStore();
    UpdateSettings updates;
    EXPECT_EQ(updates.makerSiteBase(), QLatin1String(UpdateSettings::defaultMakerSite));
    // The leading space and the missing final slash are deliberate: the address below has lost the
    // one and gained the other before the relative path.
    updates.makerSite.set(QStringLiteral(" http://127.0.0.1:8080/mirror"));
    EXPECT_EQ(UpdateSettings().makerSiteUrl(FeatureSwitches::relativePath()),
              QStringLiteral("http://127.0.0.1:8080/mirror/vlmrfc_data_files/vlmr_fc_static.dat"));
    clearPreferenceStore();
}

// The whole path: finished launching fetches the switches, hands them to the
// web map and the entry panel, and then starts the controllers.
TEST(FeatureSwitches, SwitchOhOneTurnsStaticMapsOffAndWeatherOnBeforeTheStart)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    FakeSwitchServer server;
    ASSERT_TRUE(server.isRunning());
    // Must be stored before the launch, which reads the address for its fetch.
    UpdateSettings().makerSite.set(server.base(QStringLiteral("ok01")));
    {
        AppController controller;
        controller.setTerminateHandler([](int) {});
        controller.setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller.start());
        // Optional, so that a switch never handed over differs from one handed over as off.
        std::optional<bool> staticMaps;
        std::optional<bool> localWeather;
        bool startedBeforeSwitches = false;
        CallRecorder calls;
        calls.onCall = [&](const QString &name) {
            if (name.startsWith(QLatin1String("maps.setAllowStaticMaps:")))
                staticMaps = name.endsWith(QLatin1String(":1"));
            else if (name.startsWith(QLatin1String("entryPanel.setAllowLocalWeather:")))
                localWeather = name.endsWith(QLatin1String(":1"));
            else if (name == QLatin1String("rig.startRadioController"))
                startedBeforeSwitches = !staticMaps.has_value();
        };
        RecordingMapsControl maps(calls);
        RecordingEntryPanelControl entryPanel(calls);
        RecordingRigControl rig(calls);
        ControllerScope scope(controller);
        controller.controllers().maps = &maps;
        controller.controllers().entryPanel = &entryPanel;
        controller.controllers().rig = &rig;
        controller.applicationDidFinishLaunching();
        QElapsedTimer waited;
        waited.start();
        // The server's answer comes back through the main queue, so the loop keeps draining it
        // until the start has happened.
        while (!controller.controllersStarted() && waited.elapsed() < TestWait::limitMs)
            DispatchQueue::main()->drain(std::chrono::milliseconds(50));
        ASSERT_TRUE(controller.controllersStarted());
        EXPECT_EQ(controller.featureSwitches(), QStringLiteral("01"));
        // In "01" position 0 is off, which forbids static maps, and position 1 is on, which allows
        // local weather.
        EXPECT_EQ(staticMaps, std::optional<bool>(false));
        EXPECT_EQ(localWeather, std::optional<bool>(true));
        EXPECT_FALSE(startedBeforeSwitches);
        controller.stopHeartbeatTimer();
    }
    clearPreferenceStore();
}
