#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/MainWindow.h"
#include "log/store/QSODataSource.h"
#include "log/window/LogTablePanel.h"
#include "spots/cluster/ClusterConsoleWindow.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

TEST(AppController, StartShowsMainWindowAndQuitsCleanly)
{
    StandardErrorGuard keepStandardError;
    AppController controller;
    int exitStatus = -1;
    controller.setTerminateHandler([&](int status) {
        exitStatus = status;
        QCoreApplication::exit(status);
    });
    controller.start();
    ASSERT_NE(controller.mainWindow(), nullptr);
    EXPECT_TRUE(controller.mainWindow()->isVisible());
    EXPECT_EQ(controller.mainWindow()->statusText(), QStringLiteral("Vellumar is Loading..."));

    controller.mainWindow()->setStatusText(QStringLiteral("Starting"));
    EXPECT_EQ(controller.mainWindow()->statusText(), QStringLiteral("Starting"));

    // Closing the main window before the controllers started ends the run at once.
    QTimer::singleShot(0, controller.mainWindow(), [&] { controller.mainWindow()->close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(exitStatus, 0);
}

// The log table's header sorts and its search's index of calls read the log
// store on other threads, and only the table's end waits for them: at the
// program's end the table goes before the store, though the tab that shows
// it goes later.
TEST(AppController, TheLogTableGoesBeforeTheLogStore)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("app_table_before_store"));
    bool storeGone = false;
    bool tableGoneBefore = false;
    {
        auto app = std::make_unique<AppController>();
        app->setTerminateHandler([](int) {});
        app->qsoDataSource()->openDBSync(folder + QStringLiteral("/Order.sql"));
        DispatchQueue::main()->drain();
        ASSERT_TRUE(app->qsoDataSource()->dataBaseOpen());
        const QPointer<LogTablePanel> table = app->logCommands()->table();
        ASSERT_TRUE(table);
        QObject::connect(app->qsoDataSource(), &QObject::destroyed, [&] {
            storeGone = true;
            tableGoneBefore = table.isNull();
        });
        app.reset();
    }
    EXPECT_TRUE(storeGone);
    EXPECT_TRUE(tableGoneBefore);
    clearPreferenceStore();
}

// The cluster's console points at the session, its settings and its host:
// it goes before them. Lines still waiting to be laid out when the program
// ends are never laid out by a console whose session has gone (the end of
// the program turns the event loop after the cluster has gone).
TEST(AppController, TheClusterConsoleGoesBeforeItsSession)
{
    StandardErrorGuard keepStandardError;
    clearPreferenceStore();
    auto app = std::make_unique<AppController>();
    app->setTerminateHandler([](int) {});
    ASSERT_NE(app->mainWindow(), nullptr);
    const QPointer<ClusterConsoleWindow> console = app->mainWindow()->findChild<ClusterConsoleWindow *>();
    ASSERT_TRUE(console);
    auto *session = dynamic_cast<QObject *>(app->controllers().cluster);
    ASSERT_NE(session, nullptr);
    bool consoleGoneFirst = false;
    QObject::connect(session, &QObject::destroyed, [&] { consoleGoneFirst = console.isNull(); });
    console->appendText({QStringLiteral("DX de W3LPL:     14025.0  K1ABC        CQ                     1234Z"),
                         ClusterDisplayLine::Kind::received, QString()});
    std::this_thread::sleep_for(std::chrono::milliseconds(40)); // a batch waits one frame
    app.reset();
    EXPECT_TRUE(consoleGoneFirst);
    clearPreferenceStore();
}
