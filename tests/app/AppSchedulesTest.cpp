/*
 * Checks two paths from the program's windows to their controllers. The schedules switch exists as
 * a menu item and as a check box on the schedules page, and both must follow the one enabled state
 * whichever is used. The edit entry of the call stack must open the stack editor, which cancelling
 * hides again.
 */
#include "app/AppCallStack.h"
#include "app/AppController.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "log/entry/CallStack.h"
#include "rig/core/StackSortController.h"
#include "schedules/SchedulesDataSource.h"
#include "schedules/SchedulesWindow.h"

#include <QAction>
#include <QCheckBox>
#include <gtest/gtest.h>

TEST(AppSchedules, TheSchedulesPageAndItsSwitchAreReachable)
{
    AppController controller;
    auto *schedules = dynamic_cast<SchedulesDataSource *>(controller.controllers().schedules);
    ASSERT_NE(schedules, nullptr) << "the program makes its own schedules";
    QWidget *page = controller.mainTabs().pageContentView(MainTabs::SchedulesPage);
    ASSERT_NE(page, nullptr);
    auto *window = page->findChild<SchedulesWindow *>();
    ASSERT_NE(window, nullptr);

    auto *toggle = controller.mainWindow()->findChild<QAction *>(QStringLiteral("schedulesToggleMenuItem"));
    ASSERT_NE(toggle, nullptr);
    // The starting state is read rather than assumed, so the test holds whether schedules begin on
    // or off.
    const bool before = schedules->schedulesEnabled();
    toggle->trigger();
    EXPECT_NE(schedules->schedulesEnabled(), before);
    EXPECT_EQ(window->schedulesEnabledCheckBox()->isChecked(), schedules->schedulesEnabled());
    EXPECT_EQ(toggle->isChecked(), schedules->schedulesEnabled());
    // The second switch goes through the check box, which proves the other direction and brings
    // the setting back to its starting value.
    window->schedulesEnabledCheckBox()->click();
    EXPECT_EQ(schedules->schedulesEnabled(), before);
    EXPECT_EQ(toggle->isChecked(), before);
}

TEST(AppSchedules, EditInTheCallStackOpensTheStackEditor)
{
    AppController controller;
    CallStack &stack = controller.callStack()->stack();
    ASSERT_EQ(stack.items().last().title, CallStack::editTitle());
    // The edit entry is the last item, so its index is the size less one.
    stack.stackItemSelected(int(stack.items().size()) - 1);
    auto *editor = dynamic_cast<StackSortController *>(stack.stackEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->windowVisible());
    editor->cancelButtonPressed();
    EXPECT_FALSE(editor->windowVisible());
}
