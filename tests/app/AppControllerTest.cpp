#include "app/AppController.h"
#include "app/MainWindow.h"
#include "tests/support/AppTestSupport.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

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
