/*
 * Checks that menu commands which fail tell the user so, and that items with nothing to do are
 * disabled. Each test starts a real AppController, finds an action in its menus and triggers it.
 * The outside world is replaced by callbacks that note what was asked and return a flag, so the
 * same action is seen first succeeding and then failing. Alerts are caught by a recorder, and
 * status messages are read from the main window.
 */
#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/MainWindow.h"
#include "log/commands/LogFileCommands.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Menu commands that cannot do their work say so where the operator looks:
// the status line or an alert, never the debug log alone.
class MenuFeedbackTest : public ::testing::Test
{
protected:
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<RecordingAlertPresenter> recorder;

    void SetUp() override
    {
        clearPreferenceStore();
        controller = std::make_unique<AppController>();
        controller->setTerminateHandler([](int) {});
        controller->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller->start());
        // After the start, which installs the program's message boxes.
        recorder = std::make_unique<RecordingAlertPresenter>(0);
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp. The store is cleared last, after the
        // controller has had its chance to write to it.
        recorder.reset();
        controller.reset();
        clearPreferenceStore();
    }

    // Matches the object name or the visible title, since some items are looked up by one and some
    // by the other. It returns the first match, does not look inside submenus, and gives null when
    // nothing fits, so callers assert on the result.
    QAction *menuItem(QMenu *menu, const QString &nameOrTitle) const
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == nameOrTitle || action->text() == nameOrTitle)
                return action;
        return nullptr;
    }

    QStringList alertMessages() const
    {
        QStringList messages;
        for (const UserAlert &alert : recorder->alerts())
            messages.append(alert.message);
        return messages;
    }
};

TEST_F(MenuFeedbackTest, ShowLogFolderSaysWhenNoFileManagerCanShowIt)
{
    LogFileCommands &files = controller->logCommands()->files();
    bool fileManager = true;
    QStringList asked;
    // Takes the place of opening a real file manager. The flag is captured by reference, so
    // changing it later changes the answer of this same callback.
    files.showFile = [&](const QString &path) {
        asked.append(path);
        return fileManager;
    };
    // No log is open: the log folder itself is shown.
    ASSERT_TRUE(QDir().mkpath(controller->paths().logPath));
    QAction *item = menuItem(controller->mainWindow()->logMenu(), QStringLiteral("showLogFolder"));
    ASSERT_NE(item, nullptr);

    item->trigger();
    // Runs what the command has posted to the main queue. Without it the check for no alerts could
    // pass merely because an alert had not been shown yet.
    DispatchQueue::main()->drain();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(alertMessages().isEmpty());

    fileManager = false;
    item->trigger();
    DispatchQueue::main()->drain();
    ASSERT_EQ(asked.size(), 2);
    // Comparing whole lists demands exactly one alert, which also shows that the earlier success
    // added none.
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("No file manager could show %1")
                                               .arg(QDir(controller->paths().logPath).absolutePath())});
}

TEST_F(MenuFeedbackTest, HelpItemsSayWhenNoBrowserOpensThePage)
{
    bool browser = true;
    QStringList opened;
    controller->setWebAddressOpener([&](const QString &address) {
        opened.append(address);
        return browser;
    });
    QMenu *help = controller->mainWindow()->helpMenu();
    const struct
    {
        QString title;
        QString address;
    } items[] = {{QStringLiteral("Vellumar Web Site"), controller->webSiteAddress()},
                 {QStringLiteral("Vellumar Help"), controller->onlineHelpAddress()}};
    for (const auto &item : items) {
        SCOPED_TRACE(item.title.toStdString());
        QAction *action = menuItem(help, item.title);
        ASSERT_NE(action, nullptr);
        // A known text in the status line shows whether the command wrote there: success must
        // leave "before" standing, and failure must replace it with the address that could not be
        // opened.
        controller->mainWindow()->setStatusText(QStringLiteral("before"));
        browser = true;
        action->trigger();
        EXPECT_EQ(opened.last(), item.address);
        EXPECT_EQ(controller->mainWindow()->statusText(), QStringLiteral("before"));

        browser = false;
        action->trigger();
        EXPECT_EQ(controller->mainWindow()->statusText(),
                  QStringLiteral("No web browser could be opened for %1").arg(item.address));
    }
    // These failures belong in the status line alone, so after both items have failed there must
    // still be no alert.
    EXPECT_TRUE(recorder->alerts().isEmpty());
}

// Nothing stands behind these yet: they are off rather than silent.
TEST_F(MenuFeedbackTest, ItemsWithoutTheirControllerAreDisabled)
{
    MainWindow *window = controller->mainWindow();
    QAction *callHistory = menuItem(window->logMenu(), QStringLiteral("callHistoryMenuItem"));
    ASSERT_NE(callHistory, nullptr);
    // The Log menu's own refresh must not turn it back on.
    emit window->logMenu()->aboutToShow();
    EXPECT_FALSE(callHistory->isEnabled());
    // These buttons are looked up by object name anywhere in the main window, and the trace adds
    // the name to a failure so it is clear which of the two was meant.
    for (const char *name : {"beam_button", "beam_reverse_button"}) {
        SCOPED_TRACE(name);
        auto *button = window->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
    }
}

} // namespace
