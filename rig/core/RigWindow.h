#pragma once

#include <QStringList>
#include <functional>
#include <QWidget>

class LogModeMappingDataSource;
class PopUpButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class RigSettingsPanel;
class LogModeMappingView;

// The rig window: the radio's frequency and mode, the connection state, and
// the settings pane with the log mode mapping. Made by the rig controller,
// hidden until the Window menu shows it.
class RigWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RigWindow(LogModeMappingDataSource &modeMapping, QWidget *parent = nullptr);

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

signals:
    void statusShown(const QString &text);

private:
    QToolButton *makeToggleButton(const QString &name, const QString &title);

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
    RigSettingsPanel *m_settings = nullptr;
    LogModeMappingView *m_modeMapping = nullptr;
};
