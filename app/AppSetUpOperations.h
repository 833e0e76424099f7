#pragma once

#include "app/AppFormatters.h"
#include "app/AppSounds.h"
#include "app/SpeechSetUp.h"
#include "spots/intake/AlertSounds.h"
#include "spots/intake/AlertSpeech.h"

#include <QString>
#include <functional>
#include <memory>

struct AppSettings;
class ClockAndSpeechPage;
class MainWindow;
class QAction;
class QTabWidget;
class UTC_WindowController;

// The delegate's set-up operations of waking that have state of their own:
// its sounds and alarm sounds, the speech voice and spoken alerts, the UTC clock with its settings, the WSJT-X
// debug box, the frame names of its windows, and the shared formatters and
// calendars. Main thread.
class AppSetUpOperations
{
public:
    // Frame autosave names of the main window, the bearing panel and the
    // detached map, log and band windows.
    static constexpr const char *mainWindowFrameName = "vellumar_main_window";
    static constexpr const char *bearingPanelFrameName = "vellumar_bearing_panel_frame";
    static constexpr const char *detachedMapFrameName = "vellumar_detached_map_window_frame";
    static constexpr const char *detachedLogFrameName = "vellumar_detached_log_window_frame";
    static constexpr const char *detachedBandsFrameName = "vellumar_detached_bands_window_frame";

    // The settings must outlive the operations; no text is spoken once
    // shuttingDown answers true.
    explicit AppSetUpOperations(AppSettings &settings, std::function<bool()> shuttingDown = {});
    ~AppSetUpOperations();

    // The page of the clock, speech and WSJT-X settings joins the
    // preferences window; the clock's show/hide item joins the View menu.
    void addControls(QTabWidget *prefsTabView, MainWindow *mainWindow);

    void loadSounds(const QString &soundsFolder);
    // The setting "wsjt_debug" on: the box is on. The box stores its state and tells the
    // listener, once there is one.
    void setUpWsjtDebugBox(std::function<void(bool)> listenerDebug = {});
    void setWsjtDebug(bool on);
    // The debug switch set from code (the debug log grew too large): logged,
    // and left alone when the box already has that state.
    void setWsjtDebugState(bool on);
    void setUpSpeech();
    // The alarm sound pop-up's list, in its order.
    void setAlarmSounds(const QList<AlertSounds::Sound> &sounds) { m_alertSounds.setSounds(sounds); }
    void initUTCClock();
    // The clock settings' show box and the View menu item: stored, then shown.
    void setClockVisible(bool visible);
    // The clock preferences: each stores its control's value, shows the
    // clock and hands the value to it; an empty font title hands over
    // "Helvetica" and stores the empty title.
    void startClock();
    void includeSecondsChanged(bool includeSeconds);
    void includeLocalChanged(bool includeLocal);
    void clockFontChanged(const QString &title);

    AppSounds &sounds() { return m_sounds; }
    SpeechSetUp &speech() { return m_speech; }
    AlertSounds &alertSounds() { return m_alertSounds; }
    AlertSpeech &alertSpeech() { return m_alertSpeech; }
    UTC_WindowController *utcWindowController() const { return m_utcWindowController.get(); }
    ClockAndSpeechPage *page() const { return m_page; }
    const AppFormatters &formatters() const { return m_formatters; }

private:
    void connectClockControls();

    AppSettings &m_settings;
    AppSounds m_sounds;
    SpeechSetUp m_speech;
    AlertSounds m_alertSounds;
    AlertSpeech m_alertSpeech; // after the speech it speaks through
    AppFormatters m_formatters;
    std::unique_ptr<UTC_WindowController> m_utcWindowController;
    ClockAndSpeechPage *m_page = nullptr;
    QAction *m_showClockAction = nullptr;
    std::function<void(bool)> m_listenerDebug;
};
