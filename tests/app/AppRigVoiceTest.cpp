#include "app/AppController.h"
#include "app/MainWindow.h"
#include "core/AppFolderPaths.h"
#include "tests/support/AppTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

// The voice keyer is reached from the Window menu: its window with the voice
// controls, and the submenu of the voice files found in the voice folder,
// subfolders included.
TEST(AppRigVoice, WindowMenuShowsTheVoiceKeyerAndListsTheVoiceFiles)
{
    clearPreferenceStore();
    AppController app;
    ASSERT_NE(app.mainWindow(), nullptr);
    const QString folder = app.paths().voiceFilesPath;
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/contest")));
    QFile file(folder + QStringLiteral("/contest/cq.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QAction *show = nullptr;
    QAction *sounds = nullptr;
    for (QAction *action : app.mainWindow()->windowsMenu()->actions()) {
        if (action->objectName() == QLatin1String("show_voice_keyer"))
            show = action;
        if (action->objectName() == QLatin1String("soundMacroTopMenuItem"))
            sounds = action;
    }
    ASSERT_NE(show, nullptr);
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(sounds->menu(), nullptr);
    show->trigger();
    QWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        window = widget->objectName() == QLatin1String("voiceKeyerWindow") ? widget : window;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto *files = window->findChild<QComboBox *>(QStringLiteral("recorded_filesPopUp"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->findText(QStringLiteral("cq.wav")), 0);
    ASSERT_EQ(sounds->menu()->actions().size(), 1);
    EXPECT_EQ(sounds->menu()->actions().first()->text(), QStringLiteral("cq.wav"));
    window->close();
}
