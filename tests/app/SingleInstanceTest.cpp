// The one-copy rule. These tests run only where their wrapper set up the
// session bus they need (see CMakeLists.txt): a private one, or none.

#include "app/AppController.h"
#include "platform/desktop/SingleInstanceLock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString sessionBusKind()
{
    return qEnvironmentVariable("VELLUMAR_SESSION_BUS");
}

const char *const kRoleVariable = "VELLUMAR_INSTANCE_ROLE";

// Every other test of this program wakes the delegate too: outside the
// wrappers they get no session bus, so they neither meet a copy of the
// program the developer runs nor take its name from it.
class DesktopBusIsolation : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (sessionBusKind().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellumar-test-no-bus");
    }
};
[[maybe_unused]] ::testing::Environment *const g_desktopBusIsolation =
    ::testing::AddGlobalTestEnvironment(new DesktopBusIsolation);

} // namespace

// The second copy: started by the test below as a process of its own.
TEST(SingleInstance, SecondCopyRole)
{
    if (qEnvironmentVariable(kRoleVariable) != QLatin1String("second"))
        GTEST_SKIP() << "runs only as the second copy";
    // The debug log goes to a file once waking redirects it; the first copy
    // reads this copy's lines from its standard output.
    DebugLog::addSink([](const QString &line) {
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    AppController controller; // the real way out: the process ends with status 0
    if (controller.awakeFromNib() != AppController::WakeResult::Quitting) {
        std::fprintf(stdout, "second copy kept running\n");
        std::fflush(stdout);
        std::_Exit(3);
    }
    DispatchQueue::main()->drain(TestWait::limit); // the alert is answered and the process ends
    std::_Exit(4);
}

TEST(SingleInstance, SecondCopyQuitsAndTheFirstRunsOn)
{
    if (sessionBusKind() != QLatin1String("private"))
        GTEST_SKIP() << "needs the private session bus of run-with-session-bus.sh";
    StandardErrorGuard keepStandardError;
    AppController first;
    first.setTerminateHandler([](int status) { FAIL() << "the first copy was told to end: " << status; });
    ASSERT_EQ(first.awakeFromNib(), AppController::WakeResult::Woken);
    ASSERT_TRUE(first.ownsInstanceName());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoleVariable), QStringLiteral("second"));
    // The second copy ends with the program's own exit, while Qt's font
    // caches are still held; the suite's leak list knows those.
    if (!environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           QStringLiteral("suppressions=%1/tests/lsan.supp:print_suppressions=0")
                               .arg(TestEnvironment::sourceDir()));
    second.setProcessEnvironment(environment);
    LogCapture firstLog;
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SingleInstance.SecondCopyRole")});
    // The first copy answers the second's reopen while it waits.
    QElapsedTimer waited;
    waited.start();
    while (!second.waitForFinished(20) && waited.elapsed() < 120000)
        QCoreApplication::processEvents();
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_TRUE(firstLog.contains(QStringLiteral("applicationShouldHandleReopen:flag:[0]")));
    const QString output = QString::fromUtf8(second.readAllStandardOutput());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("Vellumar is already running. This instance will quit"))) << qPrintable(output);
    EXPECT_FALSE(output.contains(QStringLiteral("AppController:loadPrefs"))) << "it quits before loading anything";

    // The first copy still holds the name and carries on.
    QDBusConnection bus = QDBusConnection::sessionBus();
    EXPECT_EQ(bus.interface()->serviceOwner(SingleInstanceLock::serviceName).value(), bus.baseService());
    EXPECT_FALSE(first.shuttingDown());
    EXPECT_FALSE(first.refuseSecondInstance());
}

TEST(SingleInstance, WithoutASessionBusTheProgramRunsAlone)
{
    if (sessionBusKind() != QLatin1String("absent"))
        GTEST_SKIP() << "needs a session bus address that leads nowhere";
    StandardErrorGuard keepStandardError;
    RecordingAlertPresenter alerts;
    AppController controller;
    int exitStatus = -1;
    controller.setTerminateHandler([&](int status) { exitStatus = status; });
    LogCapture log;
    ASSERT_EQ(controller.awakeFromNib(), AppController::WakeResult::Woken);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("awakeFromNib:no D-Bus session bus")));
    EXPECT_TRUE(log.contains(QStringLiteral("awakeFromNib:done")));
    EXPECT_FALSE(controller.ownsInstanceName());
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(exitStatus, -1);
    EXPECT_TRUE(alerts.alerts().isEmpty());
}
