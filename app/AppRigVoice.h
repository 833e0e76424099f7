#pragma once

#include <QPointer>
#include <functional>
#include <memory>

class AppController;
class AppRigKeyer;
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
    // saveKeyerPrefs: the keyer window's settings saved with a device change.
    AppRigVoice(AppController &app, MyRadioController &controller, std::function<void()> saveKeyerPrefs = {});
    ~AppRigVoice();

    VoiceKeyer &keyer() const { return *m_keyer; }
    VoiceKeyerPanel &panel() const { return *m_panel; }
    QWidget *window() const { return m_window.data(); }
    // Moves the panel into the keyer window, where it speaks the window's CW
    // text; its own window and menu item go.
    void placeInKeyerWindow(AppRigKeyer &keyer);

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
    VoiceKeyerPanel *m_panel = nullptr; // owned by m_window, then by the keyer window
    QPointer<QWidget> m_panelWidget;   // the same, emptied if the keyer window goes first
    QPointer<QAction> m_windowMenuItem;
    QPointer<QMenu> m_soundMenu;
    QPointer<QAction> m_soundMenuItem;
};
