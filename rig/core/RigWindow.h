#pragma once

#include <QImage>
#include <QStringList>
#include <functional>
#include <QWidget>

class LogModeMappingDataSource;
class PopUpButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTabWidget;
class QToolButton;
class RigSettingsPanel;
class RigTuningPanel;
class LogModeMappingView;

// The rig window: the radio's frequency and mode, the connection state, and
// the settings pane with the log mode mapping. Made by the rig controller,
// hidden until the Window menu shows it.
class RigWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RigWindow(LogModeMappingDataSource &modeMapping, QWidget *parent = nullptr);
    ~RigWindow() override;

    RigSettingsPanel *settingsPanel() const { return m_settings; }
    LogModeMappingView *modeMappingView() const { return m_modeMapping; }
    QComboBox *modeDisplayPopUp() const { return m_modes; }
    QLineEdit *frequencyDisplay() const { return m_frequency; }
    QLabel *radioConnectedTextField() const { return m_connected; }
    QTabWidget *tabs() const { return m_tabs; }
    // Hidden until the visual band scan is offered; its menu holds the spans.
    QToolButton *visualScanButton() const { return m_visualScan; }
    QMenu *visualScanMenu() const { return m_visualScanMenu; }
    // Off, the five fixed splits and the radio's other split (item 6).
    PopUpButton *splitPopUp() const { return m_split; }
    // Toggle buttons whose jobs come with the keyer, the poll, the echo port,
    // the second receiver and the radio-set table: hidden until then.
    QToolButton *keyerButton() const { return m_keyer; }
    QToolButton *pollButton() const { return m_poll; }
    QToolButton *echoButton() const { return m_echo; }
    QToolButton *secondReceiverButton() const { return m_secondReceiver; }
    QToolButton *editRadioSetButton() const { return m_editRadioSet; }

    // The mode pop-up shows the English names translated and keeps the
    // English name as each item's data.
    void setModeNames(const QStringList &englishNames);
    void selectMode(const QString &englishName);
    void showFrequencyText(const QString &text);
    void showRigControlOn(bool on);
    // The status line: what the connection is doing.
    void showStatus(const QString &text);
    // The radio's own modes in bold, the others greyed.
    void showNativeModes(const std::function<bool(int index)> &isNative);
    QLabel *statusTextField() const { return m_status; }

    // The radio's picture from the polls.
    QLineEdit *modeTextField() const { return m_modeText; }
    QLabel *bandTextField() const { return m_band; }
    QLabel *alternateVfoTextField() const { return m_alternateVfo; }
    QComboBox *vfoPopUp() const { return m_vfo; }
    QLabel *filterTextField() const { return m_filter; }
    QLabel *transverterTextField() const { return m_transverter; }
    QLabel *tciVersionTextField() const { return m_tciVersion; }
    QLineEdit *powerTextField() const { return m_power; }
    // The S meter: its maximum stands for 180 of the radio's units.
    QProgressBar *sMeterIndicator() const { return m_sMeter; }
    QLabel *pollErrorTextField() const { return m_pollError; }

    // What each poll shows; the bool answers say whether the shown value changed.
    bool showFrequency(const QString &text, const QString &toolTip);
    bool showModeText(const QString &mode);
    void showBand(const QString &band);
    void showTransverter(const QString &toolTip, const QString &text);
    void showTciVersion(const QString &text);
    void showAlternateVfo(const QString &text);
    void selectModeIndex(int index);
    void selectVfo(int index);
    // Empties the VFO pop-up; the radios reached by their own commands offer
    // "VFO A" and "VFO B" again.
    void showVfoItems(bool twoVfos);
    bool showSplitItem(int index, const QString &otherTitle);
    // The level as a fraction of the meter's span.
    void showSMeter(double fraction);
    bool showPower(const QString &text);
    QString powerText() const;
    void showFilter(const QString &text);
    void showPollErrorRate(const QString &text);
    // How long the last poll took; shown while the window is.
    void showPollDuration(const QString &text);
    QString pollDurationText() const;
    void showSecondReceiver(const QImage &lamp);
    void enableSplit(bool enabled);
    // The tuning controls follow whether a radio is open.
    void enableRadioControls(bool enabled);
    bool radioControlsEnabled() const;
    QString frequencyText() const;
    QString modeText() const;
    // The English name of the mode pop-up's item.
    QString selectedModeName() const;
    // The lamp shows the picture, then the resting one after the milliseconds.
    void flashPollLamp(const QImage &lamp, const QImage &resting, int backAfterMs);
    void flashEchoLamp(const QImage &lamp, const QImage &resting, int backAfterMs);
    void stopVisualScan();

    // ---- Rig window settings actions ----
    // What the window shows of the radio: connected or not, and what the
    // connected model can do. The tuning controls follow tuningControlsEnabled.
    struct ConnectionLook
    {
        bool connected = false;
        bool split = false;
        bool volumeAndSquelch = false;
        bool secondReceiver = false;
    };
    void showConnectionLook(const ConnectionLook &look);
    // The TCI server's version is shown with the TCI port type only.
    void showTciVersionField(bool shown);

    // ---- Rig window tuning controls ----
    // Stepper, slider, volume, squelch, their menu commands and the split window.
    RigTuningPanel *tuningPane() const { return m_tuning; }

    // ---- Visual band scan and radio-set table ----
    // The scan button is an on/off button whose menu holds the spans and
    // "Scaled"; each item's data is its tag (span index, 7 for "Scaled").
    void showVisualScanButton(bool visible);
    bool visualScanChecked() const;
    void setVisualScanChecked(bool on);
    // Check marks: the span in use and "Scaled".
    void markVisualScanItems(int span, bool scaled);
    void setEditRadioSetChecked(bool on);

signals:
    void statusShown(const QString &text);
    // The operator switched the second receiver on or off.
    void secondReceiverToggled(bool on);
    // The operator types into the frequency or mode field, or has finished.
    void frequencyEditingBegan();
    void frequencyEditingEnded();
    void modeEditingBegan();
    void modeEditingEnded();
    // An arrow key in the frequency field: one step up or down.
    void frequencyStepped(bool up);

    // ---- Rig window settings actions: signals ----
    // The tuning controls are usable (a radio is connected); the volume and
    // squelch controls only when the model has them too.
    void tuningControlsEnabled(bool connected, bool volumeAndSquelch);
    // The "Connected:" field was set (to the same state, perhaps).
    void connectedShown(bool connected);

    // ---- Keyer window and macros: signals ----

    // ---- Visual band scan and radio-set table: signals ----
    // The scan button changed state, by the operator or not.
    void visualScanToggled(bool on);
    // The operator clicked the scan button.
    void visualScanClicked();
    void visualScanItemChosen(int tag);
    void visualScanMenuWillOpen();
    void editRadioSetClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *makeToggleButton(const QString &name, const QString &title);
    QHBoxLayout *buildHeader();
    static void flashLamp(QToolButton *button, const QImage &lamp, const QImage &resting, int backAfterMs);
    template<typename Field>
    Field *makeField(const QString &name)
    {
        auto *field = new Field(this);
        field->setObjectName(name);
        return field;
    }

    QLineEdit *m_frequency = nullptr;
    QComboBox *m_modes = nullptr;
    QLabel *m_connected = nullptr;
    QLabel *m_status = nullptr;
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_visualScan = nullptr;
    QMenu *m_visualScanMenu = nullptr;
    PopUpButton *m_split = nullptr;
    QToolButton *m_keyer = nullptr;
    QToolButton *m_poll = nullptr;
    QToolButton *m_echo = nullptr;
    QToolButton *m_secondReceiver = nullptr;
    QToolButton *m_editRadioSet = nullptr;
    QLineEdit *m_modeText = nullptr;
    QLabel *m_band = nullptr;
    QLabel *m_alternateVfo = nullptr;
    QComboBox *m_vfo = nullptr;
    QLabel *m_filter = nullptr;
    QLabel *m_transverter = nullptr;
    QLabel *m_tciVersion = nullptr;
    QLineEdit *m_power = nullptr;
    QProgressBar *m_sMeter = nullptr;
    QLabel *m_pollError = nullptr;
    QLabel *m_pollDuration = nullptr;
    RigSettingsPanel *m_settings = nullptr;
    LogModeMappingView *m_modeMapping = nullptr;

    // ---- Rig window tuning controls: state ----
    RigTuningPanel *m_tuning = nullptr;

    // ---- Visual band scan and radio-set table: state ----
};
