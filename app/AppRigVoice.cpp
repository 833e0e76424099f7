#include "app/AppRigVoice.h"

#include "app/AppController.h"
#include "app/AppRigKeyer.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "core/AppFolderPaths.h"
#include "log/store/QSODataSource.h"
#include "rig/core/MyRadioController.h"
#include "rig/keying/KeyerWindow.h"
#include "rig/keying/KeyerWindowController.h"
#include "rig/voice/ControllerVoiceHost.h"
#include "rig/voice/EspeakSpeechSynthesizer.h"
#include "rig/voice/MediaVoicePlayer.h"
#include "rig/voice/MediaVoiceRecorder.h"
#include "rig/voice/SystemAudioDeviceSource.h"
#include "rig/voice/VoiceKeyer.h"
#include "rig/voice/VoiceKeyerPanel.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

AppRigVoice::AppRigVoice(AppController &app, MyRadioController &controller, std::function<void()> saveKeyerPrefs)
    : m_devices(std::make_unique<SystemAudioDeviceSource>())
    , m_player(std::make_unique<MediaVoicePlayer>())
    , m_recorder(std::make_unique<MediaVoiceRecorder>())
    , m_host(std::make_unique<ControllerVoiceHost>(controller, [] { QApplication::beep(); }, std::move(saveKeyerPrefs)))
{
    AppController *appPointer = &app;
    m_keyer = std::make_unique<VoiceKeyer>(VoiceKeyer::Parts{
        *m_devices, *m_player, std::make_shared<EspeakSpeechSynthesizer>(), *m_recorder, *m_host,
        [appPointer] { return appPointer->paths().voiceFilesPath; },
        [appPointer] { return appPointer->settings().general.selectedVoice.value(); }});
    controller.setVoiceKeyerStop([keyer = m_keyer.get()] { keyer->stop(); });

    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("voiceKeyerWindow"));
    m_window->setWindowTitle(QObject::tr("Voice Keyer"));
    m_panel = new VoiceKeyerPanel(*m_keyer, m_window);
    m_panelWidget = m_panel;
    (new QVBoxLayout(m_window))->addWidget(m_panel);

    m_keyer->updateAudioDeviceList();
    addMenuItems(app);
    QObject::connect(m_keyer.get(), &VoiceKeyer::filesChanged, m_window, [this] { rebuildSoundMenu(); });
    // The voice folder lies in the log folder, which is not known while the
    // program is being put together: the files are read once a log is open,
    // and again for each log opened after it.
    if (QSODataSource *log = app.qsoDataSource())
        QObject::connect(log, &QSODataSource::opened, m_window, [this] { m_keyer->loadSoundFiles(); });
    // The radio is unkeyed before the program ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_window, [this] { shutDown(); });
}

AppRigVoice::~AppRigVoice()
{
    delete m_windowMenuItem.data();
    delete m_soundMenuItem.data();
    delete m_soundMenu.data();
    // The panel may sit in the keyer window, which outlives this voice keyer.
    delete m_panelWidget.data();
    delete m_window.data();
    shutDown();
    m_keyer.reset();
}

void AppRigVoice::placeInKeyerWindow(AppRigKeyer &keyer)
{
    VoiceKeyer *voice = m_keyer.get();
    keyer.setVoicePanel(m_panel, [voice] { voice->stop(); }, [voice] { voice->loadSoundFiles(); });
    KeyerWindowController *window = &keyer.keyer();
    m_panel->setSpeechTextSource([window] { return window->window()->cwTextField()->text(); });
    delete m_windowMenuItem.data();
}

void AppRigVoice::shutDown()
{
    m_keyer->stop();
    m_host->drainAndDetach();
}

// Until the keyer window holds the panel, its own window is shown from the
// Window menu; the voice files are played from a submenu there too.
void AppRigVoice::addMenuItems(AppController &app)
{
    MainWindow *mainWindow = app.mainWindow();
    if (!mainWindow)
        return;
    m_windowMenuItem = mainWindow->windowsMenu()->addAction(QObject::tr("Voice Keyer"));
    m_windowMenuItem->setObjectName(QStringLiteral("show_voice_keyer"));
    QObject::connect(m_windowMenuItem, &QAction::triggered, m_window, [this] {
        m_keyer->loadSoundFiles();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    });
    m_soundMenu = new QMenu(QObject::tr("Voice Messages"));
    m_soundMenu->setObjectName(QStringLiteral("soundMacroTopMenu"));
    m_soundMenuItem = mainWindow->windowsMenu()->addMenu(m_soundMenu);
    m_soundMenuItem->setObjectName(QStringLiteral("soundMacroTopMenuItem"));
    rebuildSoundMenu();
}

void AppRigVoice::rebuildSoundMenu()
{
    if (!m_soundMenu)
        return;
    m_soundMenu->clear();
    const QStringList titles = m_keyer->voiceFileTitles();
    for (int i = 0; i < titles.size(); ++i)
        QObject::connect(m_soundMenu->addAction(titles[i]), &QAction::triggered, m_keyer.get(),
                         [this, i] { m_keyer->topSoundSelected(i); });
}
