#include "app/AppController.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

TEST(AppController, StartShowsMainWindowAndQuitsCleanly)
{
    AppController controller;
    controller.start();
    ASSERT_NE(controller.mainWindow(), nullptr);
    EXPECT_TRUE(controller.mainWindow()->isVisible());

    controller.mainWindow()->setStatusText(QStringLiteral("Starting"));
    EXPECT_EQ(controller.mainWindow()->statusText(), QStringLiteral("Starting"));

    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
