#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "pictures/FlagImages.h"
#include "app/MainWindow.h"
#include "pictures/QSLPictures.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/entry/PictureWell.h"
#include "log/entry/StationPictures.h"
#include "records/QSOObject.h"
#include "tests/support/AppTestSupport.h"
#include "tests/pictures/PictureFixtures.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct AppPicturesFixture : ::testing::Test
{
    RecordingAlertPresenter alerts{1};
    AppController controller;

    void SetUp() override
    {
        controller.setFolderPaths();
        controller.setCachePaths();
        QDir().mkpath(controller.paths().picPath);
        QDir().mkpath(controller.paths().thumbPath);
    }
};


TEST_F(AppPicturesFixture, PanelWellsMenuCommandAndNotificationPictureAreWired)
{
    AppEntryPanel *panel = controller.entryPanel();
    panel->startLookupController();
    EXPECT_TRUE(controller.mainWindow()->findChild<PictureWell *>(QStringLiteral("imageView1")));
    EXPECT_TRUE(controller.mainWindow()->findChild<PictureWell *>(QStringLiteral("imageView2")));
    EXPECT_TRUE(controller.mainWindow()->findChild<PictureWell *>(QStringLiteral("imageView")));

    // A station shown in the panel comes with its picture, here the flag.
    // (A typed call needs the reference lists to name its entity before the
    // dispatcher shows it; this test loads none.)
    auto shown = std::make_shared<QSOObject>();
    shown->setCall(QStringLiteral("K1ABC"));
    controller.displayQSO(shown);
    ASSERT_TRUE(TestWait::until([&] { return !panel->stationPictures()->well(0).image.isNull(); }));
    EXPECT_TRUE(panel->stationPictures()->well(0).caption.startsWith(QStringLiteral("K1ABC")));

    // A logged contact's notification carries the station's thumbnail file.
    QFile picture(controller.fullPicPath(QStringLiteral("K1ABC")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(PictureFixtures::jpeg(300, 200));
    picture.close();
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC/P"));
    LookupControllerHost *host = panel;
    EXPECT_EQ(host->thumbnailImageForQSO(qso), controller.fullThumbPath(QStringLiteral("K1ABC")));
    qso.setCall(QStringLiteral("G4XYZ"));
    EXPECT_EQ(host->thumbnailImageForQSO(qso), QString());

    controller.mainWindow()->deleteOldQSLImagesAction()->trigger();
    // The keychain's own alert may come first on a machine without one.
    const auto asked = [&] {
        for (const auto &alert : alerts.alerts()) {
            if (alert.message == QStringLiteral("Are you sure you want to delete old QSL images ?"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(TestWait::until(asked));
}

} // namespace
