#pragma once

#include <QPointer>
#include <memory>

class AppController;
class ControllerVoiceHost;
class MediaVoicePlayer;
class MediaVoiceRecorder;
class MyRadioController;
class QAction;
class QMenu;
class QWidget;
class SystemAudioDeviceSource;
class VoiceKeyer;
class VoiceKeyerPanel;

// The voice keyer of the rig controller: its devices, player, recorder and
// espeak-ng, its panel in a window of its own shown from the Window menu,
// and the Window menu's submenu of voice files.
class AppRigVoice
{
public:
    AppRigVoice(AppController &app, MyRadioController &controller);
    ~AppRigVoice();

    VoiceKeyer &keyer() const { return *m_keyer; }
    VoiceKeyerPanel &panel() const { return *m_panel; }
    QWidget *window() const { return m_window.data(); }

private:
    void addMenuItems(AppController &app);
    void rebuildSoundMenu();
    void shutDown();

    std::unique_ptr<SystemAudioDeviceSource> m_devices;
    std::unique_ptr<MediaVoicePlayer> m_player;
    std::unique_ptr<MediaVoiceRecorder> m_recorder;
    std::unique_ptr<ControllerVoiceHost> m_host;
    std::unique_ptr<VoiceKeyer> m_keyer;
    QPointer<QWidget> m_window;
    VoiceKeyerPanel *m_panel = nullptr; // owned by m_window
    QPointer<QAction> m_windowMenuItem;
    QPointer<QMenu> m_soundMenu;
    QPointer<QAction> m_soundMenuItem;
};
