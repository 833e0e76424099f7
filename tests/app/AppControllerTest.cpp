#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/MainWindow.h"
#include "log/store/QSODataSource.h"
#include "log/window/LogTablePanel.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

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
