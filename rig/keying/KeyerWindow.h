#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

// The keyer window: the CW text field with send, cancel and clear, the
// status view, speed, word gap, macros, repeat, type-ahead, font size, the
// keyer's status line with its open/close bulb, the VOX field and a place
// for the voice keyer's controls. Widgets only: KeyerWindowController acts.
class KeyerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KeyerWindow(QWidget *parent = nullptr);

    QLineEdit *cwTextField() const { return m_cwText; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *clearButton() const { return m_clear; }
    QTextEdit *statusView() const { return m_statusView; }
    QProgressBar *progressIndicator() const { return m_progress; }
    QSpinBox *speedStepper() const { return m_speed; }
    QLineEdit *speedTextField() const { return m_speedText; }
    QLineEdit *wordGapField() const { return m_wordGap; }
    QComboBox *macroPopUp() const { return m_macros; }
    QCheckBox *repeatBox() const { return m_repeat; }
    QLineEdit *repeatIntervalField() const { return m_repeatInterval; }
    QLabel *countdownField() const { return m_countdown; }
    QCheckBox *typeAheadBox() const { return m_typeAhead; }
    QLineEdit *typeAheadDelayField() const { return m_typeAheadDelay; }
    QComboBox *fontPopUp() const { return m_font; }
    QLabel *keyerStatusField() const { return m_status; }
    QToolButton *keyerStatusButton() const { return m_bulb; }
    QLabel *voxStatusField() const { return m_vox; }

    // The voice keyer's controls, made by their own part; the window keeps
    // them below its own. A second panel replaces the first.
    void setVoicePanel(QWidget *panel);
    QWidget *voicePanel() const { return m_voicePanel; }

signals:
    // The operator closed the window: the keyer closes with it.
    void closing();
    // Backspace in the CW text field (type-ahead takes back a character).
    void cwBackspace();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_cwText = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_clear = nullptr;
    QTextEdit *m_statusView = nullptr;
    QProgressBar *m_progress = nullptr;
    QSpinBox *m_speed = nullptr;
    QLineEdit *m_speedText = nullptr;
    QLineEdit *m_wordGap = nullptr;
    QComboBox *m_macros = nullptr;
    QCheckBox *m_repeat = nullptr;
    QLineEdit *m_repeatInterval = nullptr;
    QLabel *m_countdown = nullptr;
    QCheckBox *m_typeAhead = nullptr;
    QLineEdit *m_typeAheadDelay = nullptr;
    QComboBox *m_font = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_bulb = nullptr;
    QLabel *m_vox = nullptr;
    QVBoxLayout *m_voicePlace = nullptr;
    QWidget *m_voicePanel = nullptr;
};
