#pragma once

#include "app/AppController.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppSettings.h"
#include "app/AppLogCommands.h"
#include "app/AppWatchedCalls.h"
#include "app/DetachedWindows.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/commands/AdifFileCommands.h"
#include "log/exchange/AdifConfirmation.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/AdifSettings.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSchema.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "sdr/radio/RadioFactory.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsController.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/LogCapture.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>


// Each case starts a whole AppController on a fresh preference store; the
// program's end is caught by the terminate handler instead of ending the test.
struct StartupFixture : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    RecordingAlertPresenter alerts{0};
    std::atomic<int> exitStatus{-1};
    std::unique_ptr<AppController> controller;

    void SetUp() override
    {
        clearPreferenceStore();
        controller = std::make_unique<AppController>();
        controller->setTerminateHandler([this](int status) { exitStatus = status; });
        controller->setMachineDiagnosticsEnabled(false);
        AppControllerTimings timings;
        // A shut-down on a busy machine may be slow: only the tests of the
        // fallback and of the wait for the spots make these short.
        timings.terminateFallback = TestWait::limit;
        timings.savedWaitLimit = TestWait::limit;
        timings.savedPollInterval = std::chrono::milliseconds(5);
        timings.finalAnswerDelay = std::chrono::milliseconds(20);
        controller->setTimings(timings);
        ASSERT_TRUE(controller->start());
        // Each test starts without a log file.
        QFile::remove(defaultLogFile());
        controller->settings().general.checkForUpdates.set(false);
    }

    void TearDown() override
    {
        controller.reset();
        clearPreferenceStore();
    }

    QString defaultLogFile() const { return controller->paths().logPath + QStringLiteral("/Vellumar.sql"); }

    // Runs the main queue until the program ended or the time is up.
    bool waitForExit(int milliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (exitStatus == -1 && waited.elapsed() < milliseconds)
            DispatchQueue::main()->drain(std::chrono::milliseconds(10));
        return exitStatus != -1;
    }

    void startAndOpenTheLog()
    {
        controller->startControllers();
        ASSERT_TRUE(controller->qsoDataSource()->queues().openDB->drain(TestWait::limit));
        DispatchQueue::main()->drain(TestWait::limit);
        ASSERT_TRUE(controller->qsoDataSource()->dataBaseOpen());
    }
};

inline QStringList startLines(const LogCapture &log)
{
    QStringList lines;
    for (const QString &line : log.lines()) {
        const qsizetype at = line.indexOf(QLatin1String("startControllers: "));
        if (at >= 0)
            lines.append(line.mid(at));
    }
    return lines;
}
