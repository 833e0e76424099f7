/*
 * Builds the whole program controller and checks that its rotor parts are wired to the windows: a
 * preferences page, the first tab beside the band plan, and the beam controls of the main window.
 * No rotor is connected; the controller's own signal is emitted by hand to switch the beam
 * controls on and off.
 */
#include "app/AppController.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "rotor/MyRotorController.h"
#include "rotor/RotorPanel.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(AppRotor, TheRotorIsReachableFromTheWindows)
{
    AppController controller;
    auto *rotor = dynamic_cast<MyRotorController *>(controller.controllers().rotor);
    ASSERT_NE(rotor, nullptr) << "the program makes its own rotor controller";
    // With no rotor read yet, the azimuth is the noAzimuth marker rather than a bearing.
    EXPECT_EQ(rotor->rotorReadbackAzimuth(), double(MyRotorController::noAzimuth));

    QTabWidget *prefs = controller.prefsWindow()->prefsTabView();
    ASSERT_GT(prefs->count(), 3);
    EXPECT_EQ(prefs->tabText(3), QStringLiteral("Rotor")) << "the problem report pictures the fourth page";

    QTabWidget *radioRotor = controller.mainTabs().vfoRotatorTabView();
    // The rotor's page comes first and is shown; the band plan's follows.
    ASSERT_EQ(radioRotor->count(), 2);
    // qobject_cast gives null for any other widget, so this checks the page's type as well as its
    // place.
    EXPECT_NE(qobject_cast<RotorPanel *>(radioRotor->widget(0)), nullptr);
    EXPECT_EQ(radioRotor->currentIndex(), 0);
    EXPECT_EQ(radioRotor->tabText(1), QStringLiteral("Band Plan"));

    MainWindow *window = controller.mainWindow();
    auto *beam = window->findChild<QPushButton *>(QStringLiteral("beam_button"));
    auto *reverse = window->findChild<QPushButton *>(QStringLiteral("beam_reverse_button"));
    auto *stop = window->findChild<QAction *>(QStringLiteral("beam_stop_menu_item"));
    ASSERT_TRUE(beam && reverse && stop);
    EXPECT_FALSE(beam->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    // The checks follow without a wait, so the window must handle this signal before emit returns.
    emit rotor->beamControlsChanged(true);
    EXPECT_TRUE(beam->isEnabled());
    EXPECT_TRUE(reverse->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    emit rotor->beamControlsChanged(false);
    EXPECT_FALSE(beam->isEnabled());
}
