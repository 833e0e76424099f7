// The voice controls sit in the keyer window, and the Window menu's submenu
// lists the voice files found in the voice folder, subfolders included. The
// voice folder lies in the log folder: the files are read once a log opens,
// and again when another log is opened.

#include "app/AppController.h"
#include "app/AppRig.h"
#include "app/AppRigVoice.h"
#include "app/MainWindow.h"
#include "core/AppFolderPaths.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "rig/voice/VoiceKeyer.h"
#include "tests/support/AppTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

bool makeEmptyFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QStringList titles(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}

} // namespace

TEST(AppRigVoice, TheKeyerWindowHoldsTheVoiceControlsAndTheWindowMenuListsTheVoiceFilesOfTheOpenLog)
{
    clearPreferenceStore();
    AppController app;
    ASSERT_NE(app.mainWindow(), nullptr);
    VoiceKeyer &voice = app.appRig()->voiceKeyer().keyer();
    EXPECT_FALSE(voice.proposedRecordingPath().startsWith(QLatin1Char('/')))
        << "no recording is proposed at the top of the file system before the voice folder is known";

    // As waking does: the folders become known, then the log opens.
    app.setFolderPaths();
    app.checkFolders();
    const QString folder = app.paths().voiceFilesPath;
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("contest")));
    ASSERT_TRUE(makeEmptyFile(folder + QStringLiteral("/contest/cq.wav")));

    QAction *sounds = nullptr;
    for (QAction *action : app.mainWindow()->windowsMenu()->actions()) {
        EXPECT_NE(action->objectName(), QStringLiteral("show_voice_keyer"));
        if (action->objectName() == QLatin1String("soundMacroTopMenuItem"))
            sounds = action;
    }
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(sounds->menu(), nullptr);
    QWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        window = widget->objectName() == QLatin1String("cwWindow") ? widget : window;
    ASSERT_NE(window, nullptr);
    auto *files = window->findChild<QComboBox *>(QStringLiteral("recorded_filesPopUp"));
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(sounds->menu()->actions().isEmpty()) << "nothing is read before a log opens";

    QSODataSource &log = *app.qsoDataSource();
    log.openDBSync(app.paths().logPath + QStringLiteral("/Voice.sql"));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    ASSERT_TRUE(log.dataBaseOpen());
    EXPECT_EQ(files->findText(QStringLiteral("cq.wav")), 0);
    EXPECT_EQ(titles(*sounds->menu()), QStringList{QStringLiteral("cq.wav")});

    ASSERT_TRUE(makeEmptyFile(folder + QStringLiteral("/qrz.wav")));
    log.openDBSync(app.paths().logPath + QStringLiteral("/Other.sql"));
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(titles(*sounds->menu()), (QStringList{QStringLiteral("cq.wav"), QStringLiteral("qrz.wav")}));
    log.closeDB();
    ASSERT_TRUE(DispatchQueue::main()->drain());
}
