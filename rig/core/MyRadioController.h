#pragma once

#include "core/QBMegahertzFormatter.h"
#include "platform/DispatchTimer.h"
#include "rig/core/KeyingPortState.h"
#include "rig/core/MyRadioControllerServices.h"
#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioCommandSet.h"
#include "rig/core/RadioLink.h"
#include "rig/core/RadioNetworkOpeners.h"
#include "rig/core/RadioSetList.h"
#include "rig/core/RigConnectionState.h"
#include "rig/core/RigControl.h"
#include "rig/core/RigControllerQueues.h"
#include "rig/core/RigKeyerHooks.h"
#include "rig/core/RigPollState.h"
#include "rig/core/RigPollStatistics.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigReport.h"
#include "rig/core/RigTuneStep.h"
#include "rig/core/RigTuningControlsState.h"
#include "rig/core/RigWindowLevelState.h"
#include "rig/core/VisualScanAndSetTableState.h"
#include "rig/keyer/KeyerOutputs.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DXSpotObject;
class QColor;
class LogModeMappingDataSource;
struct KeyingSettings;
class NamedLock;
class PopUpButton;
class QAction;
class RadioCWSender;
class RadioSetMenu;
class QWidget;
class RigServices;
class RigWindow;
class RadioSetTableWindow;
class VisualScanPort;

// The one rig controller: the radio's settings, its model and modes, its
// queues and state, and the rig window. Construction leaves the radio closed
// and polling suspended; opening belongs to its start. The work is cut by
// concern: construction here, modes in MyRadioControllerModes.cpp, the
// preferences and the model selection in MyRadioControllerPrefs.cpp, the
// port lists in MyRadioControllerPorts.cpp and the window-level handlers in
// MyRadioControllerWindows.cpp.
class MyRadioController : public QObject, public RigControl
{
    Q_OBJECT

public:
    using Services = RigControllerServices;

    using Queues = RigControllerQueues;

    explicit MyRadioController(Services services, QObject *parent = nullptr);
    ~MyRadioController() override;

    // ---- Construction's results ----
    const Queues &queues() const { return m_queues; }
    NamedLock &routerReadThreadBusy() const { return *m_routerReadThreadBusy; }
    NamedLock &serialReadThreadBusy() const { return *m_serialReadThreadBusy; }
    NamedLock &sunSDRLock() const { return *m_sunSDRLock; }
    NamedLock &socketReportLock() const { return *m_socketReportLock; }
    bool cwTimerRunning() const;
    // The report of the last poll, a copy: the poll writes its own. Never
    // waits on the poll.
    RigReport radioReport() const;
    const QBMegahertzFormatter &megahertzFormatter() const { return m_megahertzFormatter; }
    const QBMegahertzFormatter &megahertzFormatterHz() const { return m_megahertzFormatterHz; }
    // The sound played when the radio goes away; empty when not shipped.
    QString comErrorSound() const { return m_comErrorSound; }
    QImage lamp(const QString &name) const { return m_lamps.value(name); }
    QDateTime constructionTime() const { return m_constructed; }
    QString dateString() const;
    // The times CW macros send, in UTC: "HH:mm:ss" and "HHmm".
    QString cwMacroUTC_HMS() const;
    QString cwMacroUTC_HM() const;
    // The keyer's font size, from the keyer font pop-up.
    int cwFontSize() const { return m_windows.cwFontSize; }
    QString versionString() const { return m_services.versionString; }
    RigWindow *window() const { return m_window.get(); }
    void showWindow();
    LogModeMappingDataSource &logModeMappingDataSource() const { return *m_modeMapping; }

    // ---- Model and capabilities ----
    int radioType() const { return m_radioType; }
    const RadioCapabilities &capabilities() const { return m_capabilities; }
    // False, flags untouched, while no model is selected.
    bool getRadioCapabilities();
    // A model's flags with the preference that may replace one of them.
    static RadioCapabilities capabilitiesOf(int radioType);
    // Selects a model by its English title (unknown: the first model).
    void selectRadioDriver(const QString &title);
    std::uint64_t radioModesSupported() const { return m_radioModesSupported.load(); }
    void setRadioModesSupported(std::uint64_t mask) { m_radioModesSupported.store(mask); }

    // ---- Preferences ----
    const RigPreferences &prefs() const { return m_prefs; }
    void readRadioPrefs();
    // Takes the settings shown into the fields and the preferences, on the
    // main queue after the caller's current work.
    void saveRadioPrefs();
    // The settings actions: the driver or the port type changed.
    void radioDriverChanged();
    void radioPortTypeChanged();

    // ---- Port lists ----
    // Fills the port pop-up with the ports of the selected port type.
    void loadControlsForRadioPortType();
    void scanRadioPorts();
    void scanPTTPorts();
    void scanEchoPorts();
    // Rescans every serial port pop-up: Linux names USB radios by their
    // stable /dev/serial/by-id links, so no links of our own are made.
    void rescanPortPopUps();

    // ---- Window-level handlers ----
    bool darkWindows() const { return m_windows.darkWindows; }
    void darkWindowsChanged(bool dark) override;
    // A modal alert with one "OK" button; the caller is on the main thread.
    void alertOnMainThread(const QString &text);
    // The keyer window and the radio-set table window are made by their own
    // parts; they hand them here so closing them resets their buttons.
    void setKeyerWindow(QWidget *window);
    void setRadioSetTableWindow(QWidget *window, QAction *menuItem, std::function<void(bool dark)> applyAppearance);
    void windowWillClose(QWidget *window);
    void popUpButtonWillPopUp(PopUpButton *popup);
    // Whether rig control was on when the computer went to sleep.
    bool wasConnected() const { return m_windows.was_connected; }

    // ---- Connection lifecycle (MyRadioControllerConnection.cpp) ----
    // Reads the rig-control check box: on opens the port and starts the
    // driver on the open/close queue, off stops it and closes the port.
    void openCloseRadio(const QString &caller);
    void startRadioDriverThread();
    void startRadioDriver();
    void stopRadioDriver();
    void closeRadioPort();
    void closePTTPort();
    // Seconds between opening the serial port and starting the driver: the
    // fast Icom and XieGu radios need 3 s at 38400 baud or more.
    static double pauseAfterRadioPortOpen(int portType, const QString &baudText, int radioType);
    static constexpr int identificationTries = 5;
    // The seconds the FlexRadio open waits for discovery to name the radio,
    // for the connection to come up, and for the radio to list GUI clients.
    static constexpr double flexInstanceWaitSeconds = 10.0;
    static constexpr double flexConnectWaitSeconds = 10.0;
    static constexpr double flexGuiClientsWaitSeconds = 3.0;
    // The connections of the networked radios (MyRadioControllerOpen.cpp);
    // app/ fills each member whose connection exists, before the start.
    RadioNetworkOpeners &networkOpeners() { return m_network; }
    // The SDR connection's state, set by the FlexRadio binding from any
    // thread (FlexConnectionState).
    void setRadioConnectionState(int state) { m_connection._radioConnectionState.store(state); }
    int radioConnectionState() const { return m_connection._radioConnectionState.load(); }
    // Waits, bounded by the seconds, until discovery lists a FlexRadio; for
    // the discovery service app/ hands in. Never on the main thread (logged
    // and refused there); the caller's name goes to the log.
    void waitOnFlexDiscovery(const QString &caller, double seconds);
    // Discovery's list changed (main thread): the port pop-up follows it
    // while port type 2 is chosen.
    void flexDiscoveryNotification(int radioCount);
    // The port pop-up lists the discovered radios by name, then the saved
    // radio ("flexradio_port_name", case ignored) is selected.
    void loadUIwithFlexRadios();
    void restoreSavedFlexRadioPort();
    // The open radio's connection state, on any thread: 0 or 7 after a
    // connection stop the driver and close the port, 2 and 4 enable the
    // controls, the rest is only kept.
    void radioConnectionStateChange(int state);
    // A slice of the open radio was announced (main thread): the controls
    // are enabled and the rig button and port pop-up tell the radio.
    void showFlexRadioDescription(const QString &description);
    // A network client (TCI) whose connection came up after the open starts
    // the driver here; any thread.
    void startNetworkRadioDriver();
    bool rigControlEnabled() const override { return m_connection._vfo.load(); }
    bool isPollInProgress() const { return m_poll.pollInProgress.load(); }
    bool radioJustOpened() const { return m_connection._radioJustOpened.load(); }
    QString savedPort() const;
    // A write to the port router found it gone: polling stops and the port
    // closes in the background.
    void routerPipeBroken();
    // Lets app/ hand the transport over once the controller's locks exist.
    void setRadioLink(RadioLink *link) { m_services.link = link; }
    // Composes and writes the echo of the radio's frequency and mode.
    void echoFrequency(std::uint64_t hertz, int nativeMode, bool frequencyChange);

    // ---- Poll loop (MyRadioControllerPoll.cpp) ----
    void setRadioCommands(RadioCommandSet *commands) { m_services.commands = commands; }
    // Puts the model's factory CI-V address into an empty address field
    // ("0" for a model without one).
    void loadDefaultIcomAddressIfBlank();
    // One status poll into the report (MyRadioControllerStatusPoll.cpp), on
    // the radio queue: true when the radio gave its main reply.
    bool getRadioReport(RigReport &report);
    bool timeToPoll();
    void pollTheRadio();
    // Waits, at most 5 s, while a poll or identification is under way.
    void waitForPollToFinish();
    // Lamp names as loaded: "green_ball", "gray_ball", "yellow_ball" ...
    void flashBulb(const QString &lamp);
    void flashEchoBulb(const QString &lamp);
    // The delegate's one-second heart beat: the radio's clock is set again
    // every three hours.
    void heartbeatTimer();
    // Sets the radio's clock 20 ms before the next minute turns, on the
    // radio queue, so the radio's seconds start from zero with the minute.
    void queueSetTimeOnMinute(bool local);
    using PollStatistics = RigPollStatistics;
    PollStatistics pollStatistics() const;
    bool pollTimerRunning() const;
    // The tune settings the radio queue reads, taken from the settings.
    using TuneSettings = RigTuneSettings;
    TuneSettings tuneSettings() const;
    void setTuneSettings(const TuneSettings &settings);

    // ---- Screen update (MyRadioControllerScreen.cpp) ----
    // Main thread, after each good poll.
    void updateScreenWithRadioReport();
    // The rig window's text fields: the frequency or a mode field is being
    // typed into, or the typing ended.
    void frequencyEditingBegan();
    void frequencyEditingEnded();
    void modeEditingBegan();
    void modeEditingEnded(bool contestField);
    void sliderDoneMoving();
    // The tuning step in hertz for the modifier keys held now.
    double getFrequencyKeyModifier() const;

    // ---- Radio sets (MyRadioControllerRadioSets.cpp) ----
    const RadioSetList &radioSets() const { return m_radioSets; }
    int currentRadioSetIndex() const { return _currentRadioSetIndex; }
    bool setRadioPrefsUIFromRadioObject(qint64 setNumber);
    void saveUIToCurrentRadioSet();
    bool anyFlexRadiosInRadioSets() const { return m_radioSets.anyFlexRadios(); }
    void loadRadioSetPopups();
    void setRadioSetSubmenuSelection(int index);
    void radioSetChangedToIndex(int index);
    void changeMenuTitleAtIndex(int index, const QString &customName);
    // The radio-set menu item whose submenu lists the sets; app/ puts it in
    // a menu bar.
    QAction *radioSetTopMenu() const;
    RadioSetMenu &radioSetMenu() const { return *m_radioSetMenu; }
    void receiveSleepNote(const QString &note) override;
    void receiveWakeNote(const QString &note) override;

    // ---- Modes ----
    bool radioHasMode(int mode) const;
    int nativeRadioModeForMappedMode(const QString &logMode) const;

    // RigControl
    void startRadioController() override;
    void heartbeat() override { heartbeatTimer(); }
    void portsChanged(bool added, const QStringList &devices) override;
    void updateSymLinks() override;
    void shutDown() override;
    // How long a stop asked for on another thread waits for the main thread
    // to close the ports: within the quit's own time.
    static constexpr std::chrono::milliseconds shutDownOnMainWait{2000};
    QString radioNameToLog() const override;
    double stationPower() const override { return 0.0; }
    QString modeToString(int mode) const override;
    bool portIsOpen() const override;
    bool canTune(double megahertz) const override;
    double getRxFrequency() const override;
    double getTxFrequency() const override;
    double getSplitKhz() const override;
    QString currentSplitKhz() const override;
    QString getRxBand() const override;
    QString currentRadioMode() const override;
    QString currentMappedMode() const override;
    QString currentPower() const override;
    double currentPowerMultiplier() const override;
    QString currentDriverName() const override;
    QString radioDriverName() const override { return currentDriverName(); }
    QDateTime lastBandChange() const override;
    QDateTime lastFrequencyChange() const override;
    QDateTime radioLastTuned() const override;
    bool pollingDisabled() const override { return m_poll.pollingDisabled.load(); }
    void setPollingDisabled(bool disabled) override { m_poll.pollingDisabled.store(disabled); }
    QStringList radioModes() const override { return m_radioModes; }
    QStringList native_modes() const override { return m_radioModes; }
    bool radioHasModeIndex(int index) const override;
    bool debug() const override { return m_connection.debug.load(); }
    void setDebugState(bool on) override;
    QString mappedModeForString(const QString &mode) const override;
    QString mappedModeForNativeIndex(int index) const override;
    QString radioMappedUSBDMode() const override;
    QString radioMappedLSBDMode() const override;
    int modeStringToNum(const QString &mode) const override;
    // Tuning (MyRadioControllerTune.cpp). The direct setters called on the
    // main thread go through the radio queue: waiting there for a poll
    // would freeze the windows.
    void setModeNumeric(int mode) override;
    void setModeNumericQueued(int mode) override;
    void setHertz(quint64 hertz) override;
    void setHertzQueued(quint64 hertz) override;
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    void queueTuneWithFrequency(double megahertz) override;
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override;
    void queueSplitkHz(double kilohertz) override;
    void setTxFrequencyMHzQueued(double megahertz) override;
    void setModeWithString(const QString &mode);
    void setModeWithStringQueued(const QString &mode);
    void radioBump(qint64 hertz) override;
    // On the radio queue (or a caller that accepts the wait).
    void setFrequencyAndMode(double megahertz, int nativeMode);
    void setSplitkHz(double kilohertz);
    void radioModeDelay() const;
    bool pollThreadRunning() const override { return m_connection.started.load(); }
    int radioInTransmit() const override;
    int radioInSplit() const override;
    void setPTT(const QString &state) override;
    void setPTTQueued(const QString &state) override;
    void sendCWMacro(const QString &macro) override;

    // Keying the transmitter: PTT by the set's method, the modem lines, the
    // PTT/keyer port, VOX and the tuner (MyRadioControllerPtt.cpp).
    void setRadioPTT(bool transmit);
    void setDTR(int fd, bool on);
    void setRTS(int fd, bool on);
    bool openPTTPort();
    static bool samePorts(const QString &first, const QString &second);
    bool getVox();
    void setVox(bool on);
    void restoreVox();
    void voxStatusDisplay(bool on);
    void startAutoTune();
    // The keyer window and the WinKeyer hand theirs over when they are made;
    // an empty member keeps the one handed over before.
    void setKeyingHooks(KeyingHooks hooks);

    // The CW keyer: its queue, the fetch tick, the batches of each method,
    // DTR keying, cancel and repeat (MyRadioControllerKeyer.cpp).
    void cwSending(bool sending);
    void cancelCW();
    void cancelRepeat();
    bool cwTypeAhead() const;
    int cwSpeedWPM() const;
    void appendStatusString(const QString &text, const QColor &color, bool scroll);
    bool wkusbKeying() const;
    bool dtrRtsKeying() const;
    bool routerKeying() const;
    bool radioKeying() const;
    // The keyer itself, for the keyer window: send, type-ahead, repeat.
    class CwKeyer &cwKeyer() const;
    // What the keyer shows in its window; until the window sets them the
    // status is logged in debug mode. Main thread.
    void setKeyerOutputs(const KeyerOutputs &outputs);

    // CW sent by the radio itself over CAT (MyRadioControllerRadioCW.cpp).
    void sendRadioCW(const QString &text);
    void cancelRadioCW();
    void sendRadioCWSpeed(int wordsPerMinute);
    void checkK3Buffer();
    // The words per minute the speed control offers for the identified
    // model; none: the control keeps its own range.
    std::optional<RadioCommandSet::CWSpeedRange> radioCWSpeedRange();
    // The link colour of the program's views, for the radio's decoded text.
    void setRadioCWLinksColor(std::function<QColor()> colour) { m_keyerHooks.radioCWLinksColor = std::move(colour); }
    // Volume and squelch go out on the radio queue, between polls.
    void setRadioVolume(double volume) override;
    void setRadioSquelch(double squelch) override;
    void setSecondReceiver(bool on);
    void getRadioReport() override;
    void displayFrequency(double megahertz) override;
    void selectModeItem(const QString &mode) override;
    void displayPower(const QString &) override {}
    QList<SignalStrengthReading> visualScanArray() const override;
    bool scaleVisualScan() const override { return m_scanAndSets.scaleVisualScan.load(); }
    qint64 stepCycles() const override;
    quint64 sweepCycles() const override;
    qint64 vfoCenterScanCycles() const override;
    void emptyVisualScanReadings() override;

    // ---- Rig window settings actions (MyRadioControllerActions.cpp) ----
    // The GUI-client pop-up: stores the title, binds to that client when the
    // open SDR radio serves several, and saves the set.
    void radioGuiClientsPopUpChanged();
    // The command delay in ms between a command's bytes (0 or more; letters
    // refused); read when the radio is next opened.
    void commandDelayChanged();
    // The controls' look for the model, the port type and whether the radio
    // is connected; any thread, the work on the main queue. The window's
    // tuning controls follow RigWindow::tuningControlsEnabled.
    void enableRadioControls(bool connected);
    // Shows the port controls of the selected port type with their tool
    // tips; a type outside 0-5 is logged and changes nothing. Main thread.
    void adjustPortTypeControlVisibility();
    // A settings control changed, named by its preference key: stores it and
    // runs what the change needs (a restart, the echo port, the debug switch).
    void settingsControlChanged(const QString &key);
    void showHzCBChanged();
    void setTimePopupChanged();
    void k32ndRxButtonChanged();
    // A new address restarts the radio (port types 4 and 5 only); the stored
    // one typed again changes nothing.
    void radioTCPTextFieldChanged();
    void echoPortPopupChanged();
    void virtualPortTextFieldChanged();
    void echoFormatButtonChanged();
    void radioDebugChanged();
    void icomRequiresEchoButtonChanged();
    // Saves the settings; with the radio on, closes it and reopens it after
    // settingsRestartDelay. A change while a restart waits is only saved.
    void radioPrefsChanged();
    void silentRadioPrefsChanged();
    void icomAddressChangedChanged();
    // Split delay 10-5000 ms, power multiplier 0.001-1000: a value outside
    // becomes the nearer limit with a beep; letters are refused, the stored
    // value kept and shown again.
    void splitDelayChanged();
    void powerMultiplierPrefsChanged();
    bool restartScheduled() const { return _saving_radio_prefs; }
    static constexpr std::chrono::milliseconds settingsRestartDelay{2000};
    // Runs the reopen once its delay has passed; default the main queue's
    // timer. Tests hand their own to decide when the delay is over.
    using RestartTimer = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    void setRestartTimer(RestartTimer timer) { m_restartTimer = std::move(timer); }
    // The controller's properties the rest of the program reads.
    bool showHz() const { return m_megahertzFormatter.showHz(); }
    qint64 radioPortType() const;
    QString radioPortTypeString() const;
    QString radioPortName() const;
    QString pttMethodName() const;
    QString cwMethodName() const;
    QDateTime lastPoll() const;
    bool pseudoTerminal() const;
    // The debug switch changed; the delegate passes it on to its command server.
    Q_SIGNAL void radioDebugStateChanged(bool on);
    // The rig window's "Connected:" showed the radio connected or not (again,
    // perhaps), with the radio's name; main thread.
    Q_SIGNAL void connectionShown(bool connected, const QString &radioName);

    // ---- Rig window tuning controls (MyRadioControllerTuning.cpp) ----
    // The operator's tuning actions from the rig window's tuning pane and
    // pop-ups; main thread. Frequency, split and mode go out on the tune
    // queue; the step comes from the modifier keys of the event itself.
    void frequencyDisplayTextFieldChanged(const QString &text);
    void frequencyStepperChanged(int clicks, Qt::KeyboardModifiers modifiers);
    void frequencySliderChanged(FrequencySliderGesture::Input input, int value, Qt::KeyboardModifiers modifiers);
    void vfoDisplayPopUpChanged(const QString &title);
    void splitDisplayPopUpChanged(int item);
    void splitkHzChosen(double kilohertz);
    void modeDisplayPopUpChanged();
    void volumeSliderChanged(int value);
    void squelchSliderChanged(int value);
    void pollButtonPressed();
    void pttMenuSelected() { toggleMOX(); }
    // MOX off while transmitting (or not yet known), else on with its
    // time-out, "mox_timeout_seconds" (15 when absent; 0 or less: none).
    void toggleMOX();
    void secondReceiverButtonPushed();
    static constexpr int defaultMoxTimeoutSeconds = 15;
    // Runs the gesture ends and the MOX time-outs after their seconds;
    // none: main-queue timers. Tests hand a clock of their own.
    void setTuningTimer(std::function<void(double seconds, std::function<void()> job)> timer);

    // ---- WinKeyer (MyRadioControllerWinKeyer.cpp) ----
    // The keyer's batches for CW method 4, on the CW send queue.
    void sendWKUSBCW(const QString &text);
    void clearWinKeyerBuffer();
    bool winKeyerBusy() const;
    // The start-up handshake on the open PTT/keyer port (blocks up to about
    // 4 s: never on the main thread) and the host close; the port opener
    // and closer call them through the keying hooks.
    bool initWKUSB();
    void closeWKUSB();
    // A speed change for the WinKeyer, written on the CW send queue.
    void setWKUSBSpeedQueued(int wordsPerMinute);
    bool winKeyerChannelRunning() const;
Q_SIGNALS:
    // The WinKeyer's speed pot moved; the keyer's speed already follows.
    // Main thread.
    void cwSpeedFromWinKeyer(int wordsPerMinute);

public:

    // ---- Port router channels (MyRadioControllerRouter.cpp) ----
    // The keyer's batches for CW method 3, through the router's WinKey channel.
    void sendRouterCW(const QString &text);
    // The router's WinKey and control channels; app/ hands them over.
    void setRouterChannels(class RouterChannels *channels) { m_routerChannels.store(channels); }
    // The rig's frequencies, band and mode to the router's band decoder;
    // on the radio queue, after a good poll.
    void updateMKII();
    // The router device's band code of a frequency.
    int yaesuBandData(double megahertz) const;
    // The speed control moved with CW method 3: the router's WinKeyer is
    // asked for its speed pot, whose answer sets the speed. Never waits on
    // the calling thread.
    void routerSpeedPotExchange();
    // What the router's WinKey channel reports: the speed pot's words per
    // minute and each character as the WinKeyer keys it. Any thread.
    void routerSpeedPotMoved(int wordsPerMinute);
    void routerWinkeyEcho(char character);
    // Cancel with CW method 3: the router's WinKeyer drops what it holds.
    void clearRouterWinKeyerBuffer();

    // ---- Keyer window and macros ----
    // The keyer window's own settings ("cw_speed", "cw_dit_interval",
    // "cw_typeahead", "cw_typeahead_filter_string", "keyer_repeat_interval",
    // "keyer_font_size_string"): stored at once, and the keyer follows.
    void setKeyerPreference(const QString &key, const QVariant &value);
    QVariant keyerPreference(const QString &key) const { return m_prefs.value(key); }
    // Macros from scripting go to the keyer window, which checks that the
    // keyer is open and expands their tokens. Main thread.
    void setCWMacroSender(std::function<void(const QString &macro)> sender);
    // The DTR and RTS boxes of the rig settings changed: the rig port's lines
    // follow while rig control is on.
    void dtrRtsChanged();

    // ---- Voice keyer ----
    // The voice keyer's stop, run on the main thread by every cancel of the
    // keyer alongside the keyer window's own outputs.
    void setVoiceKeyerStop(std::function<void()> stop) { m_keyerHooks.voiceKeyerStop = std::move(stop); }

    // ---- Visual band scan and radio-set table (MyRadioControllerVisualScan.cpp) ----
    // The TS-590S band sweep: the scan button starts and ends it, its menu
    // chooses the span of the radio's band. app/ hands the sweep's port.
    void setVisualScanPort(VisualScanPort *port) { m_scanAndSets.visualScanPort.store(port); }
    // Identification found a radio that can sweep (or not); any thread.
    void setCanDoVisualScan(bool can);
    bool canDoVisualScan() const { return m_scanAndSets.mCanDoVisualScan.load(); }
    void visualScanButtonPressed();
    void kenwoodTS590VisualScan(qint64 centreCycles);
    int scanSpanForBand(int band);
    qint64 cyclesForSpan(qint64 span);
    void visualScanContextualMenuSelection(int tag);
    void visualScanMenuWillOpen();
    bool visualScanRunning() const;
    // The radio-set table (MyRadioControllerRadioSetTable.cpp).
    RadioSetTableWindow *radioSetTableWindow() const { return m_scanAndSets.radioSetTable.get(); }
    QAction *radioTableMenuItem() const { return m_scanAndSets.radioTableMenuItem.get(); }
    void editRadioSettings();
    void radioTableDoubleClickAction(int row);
    enum class ClearSetResult { NoSelection, ActiveSet, Cancelled, Cleared };
    // Clears the set at the row after the operator agreed (confirm).
    ClearSetResult clearRadioSet(int row, const std::function<bool()> &confirm);
    void setRadioSetCustomName(int row, const QString &text);
    // Sorts the sets by a column's text; the set in use stays in use.
    void sortRadioSets(const std::function<bool(const RadioSettingObjectNew &, const RadioSettingObjectNew &)> &less);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RigServices &rigServices() const;
    void fillKeyerFontPopup();
    void observePopUps();
    void storeOwnKey(const QString &key);
    QStringList serialPorts() const;
    void restorePortSelection(const QString &key, const char *what);
    void createQueuesAndLocks();
    void setInitialState();
    void createFormatters();
    void loadLampsAndSound();
    void addRadioModesToPopup();
    void scheduleFlexDiscoveryWait();
    void startCWTimer();
    class KeyerLink;
    // The keyer's settings from the rig preferences and the radio's family.
    void applyKeyerSettings();
    bool keyerPortPresent() const;
    void applySelectedDriver();
    void applyControlRules();
    void connectSettingsPanel();
    void writePrefsNow();
    using DriverStart = RigDriverStart;
    RadioLink &link() const;
    void pause(double seconds) const;
    void onMain(std::function<void()> job);
    // The open of each port type (MyRadioControllerOpen.cpp, ...Flex.cpp)
    // and the driver start (MyRadioControllerConnection.cpp).
    class OpenSteps;
    class FlexOpenSteps;
    class DriverSteps;
    void openFlexRadio(const DriverStart &start);
    // The rig stays off: the button off, the controls disabled, the alert
    // shown when there is one (empty message: none). Main thread.
    void openFailed(const QString &message, const QString &informativeText, bool beep);
    void restoreRigControlTitle();
    QList<RadioNetworkOpeners::FlexRadioRecord> discoveredFlexRadios() const;
    void setRigControlOff();
    void restoreConnectionAfterHotPlug(bool added, const QStringList &devices);
    void loadRadioSets();
    void applyRadioSet(int index, bool reopen);
    void selectRadioSetInPopUps(int index);
    void closeKeyerWindowIfVisible();
    // Keying (MyRadioControllerPtt.cpp).
    class KeyingSteps;
    // Poll loop, tuning and screen (MyRadioControllerPoll.cpp, ...Tune.cpp,
    // ...Screen.cpp).
    class PollSteps;
    class TuneCommands;
    class ScreenSteps;
    RadioCommandSet &commands() const;
    void startPollTimer();
    void stopPollTimer();
    // The identified model as the radio queue sees it.
    using PollModel = RigPollModel;
    PollModel pollModel() const;
    using TuneStep = RigTuneStep;
    void setFrequencyAndMode(double megahertz, int nativeMode, std::function<void()> then);
    void sendVFO(char vfo);
    void publishReport();
    // The status poll's steps (MyRadioControllerStatusPoll.cpp).
    class StatusPollSteps;
    enum class DecodeResult { Answered, NoAnswer, EndedPoll };
    void runOnRadioQueue(const char *caller, std::function<void()> job);
    void refreshTuneSettingsFromPrefs();
    void connectRigWindowEditors();
    bool showFrequency(double megahertz);
    std::shared_ptr<RadioCWSender> makeRadioCWSender();
    void sendRadioCWBatch(const QString &text, quint64 handedOver);
    void onCWSendQueue(std::function<void()> job);

    // The rig window settings actions.
    void applyRadioControls(bool connected);
    // Stops the driver and closes the radio and PTT ports on the open/close
    // queue, then runs the follow-up on the main queue.
    void closeRadioForSettings(const QString &caller, std::function<void()> thenOnMain);
    void scheduleRestartAfterClose();
    // The field's number kept within the limits; false for no number.
    bool limitNumberField(const QString &key, double low, double high, const QString &what);
    void setEchoFormatOff();

    // The rig window's tuning controls.
    void connectTuningControls();
    void afterTuningDelay(double seconds, std::function<void()> job);
    void sendHertzFromTuningControl(std::uint64_t hertz);

    // The WinKeyer and the port router's channels.
    class WinKeyerLink;
    struct WinKeyerParts;
    std::shared_ptr<WinKeyerParts> makeWinKeyer();

    bool routerBandDecodingOn() const;
    void routerKeyingStopped(const QString &reason, const QString &batch);

    // The visual band scan and the radio-set table.
    void connectVisualScanAndRadioSetTable();
    void visualScanRedraw();
    void makeRadioSetTable();

    Services m_services;
    std::unique_ptr<RigServices> m_nullServices;
    std::unique_ptr<RadioLink> m_nullLink;
    std::unique_ptr<RadioCommandSet> m_nullCommands;
    RadioSetList m_radioSets;
    int _currentRadioSetIndex = 0;
    std::unique_ptr<RadioSetMenu> m_radioSetMenu;
    std::unique_ptr<RigWindow> m_window;
    std::unique_ptr<LogModeMappingDataSource> m_modeMapping;

    Queues m_queues;
    std::unique_ptr<NamedLock> m_routerReadThreadBusy;
    std::unique_ptr<NamedLock> m_serialReadThreadBusy;
    std::unique_ptr<NamedLock> m_sunSDRLock;
    std::unique_ptr<NamedLock> m_socketReportLock;
    DispatchTimerPtr m_pollRadioTimer;
    DispatchTimerPtr m_recordingMetersTimer;

    // The poll loop's and the tune requests' state.
    RigPollState m_poll;
    // Delayed follow-ups hold a weak reference and do nothing once it is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    RigPreferences m_prefs;
    RadioCapabilities m_capabilities;
    int m_radioType = -1;
    QString m_radioDriverName;
    std::atomic<std::uint64_t> m_radioModesSupported{0};
    QStringList m_radioModes;
    QHash<QString, int> m_radioModeKeys;

    // No port, rig control off.
    RigConnectionState m_connection;
    KeyingPortState m_keying;
    RadioNetworkOpeners m_network;
    std::shared_ptr<RadioCWSender> m_radioCW = makeRadioCWSender();
    bool _saving_radio_prefs = false;
    // The keyer, its clock and its view of the controller; the keyer goes
    // first when they are destroyed.
    std::unique_ptr<class KeyingClock> m_keyingClock;
    std::unique_ptr<class KeyerHost> m_keyerLink;
    std::unique_ptr<class CwKeyer> m_keyer;

    QDateTime m_constructed;
    // Milliseconds since the epoch; 0: never.
    std::atomic<qint64> m_lastBandChange{0};
    std::atomic<qint64> m_lastFrequencyChange{0};
    std::atomic<qint64> m_radioLastTuned{0};
    std::atomic<qint64> m_lastPoll{0};

    QBMegahertzFormatter m_megahertzFormatter;
    QBMegahertzFormatter m_megahertzFormatterHz;
    QHash<QString, QImage> m_lamps;
    QString m_comErrorSound;

    RigWindowLevelState m_windows;

    // ---- Rig window settings actions: state ----
    RestartTimer m_restartTimer;

    RigTuningControlsState m_tuning;
    // Made after the keyer and so gone before it: its read channel stops
    // before the keyer and the queues it reports to.
    std::shared_ptr<WinKeyerParts> m_winKeyer = makeWinKeyer();
    std::atomic<class RouterChannels *> m_routerChannels{nullptr};
    RigKeyerHooks m_keyerHooks;
    // Declared last, so it goes first: a running sweep ends before the
    // controller's queues and port do.
    VisualScanAndSetTableState m_scanAndSets;
};
