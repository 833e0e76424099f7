#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class VoiceKeyer;

// The voice controls: the voice file pop-up with its play button, the
// record/stop button with its level meters and elapsed time, the output
// device pop-up, the speak button, the repeat countdown and a line for
// problems. The keyer window holds it; on its own it speaks its own text.
class VoiceKeyerPanel : public QWidget
{
    Q_OBJECT

public:
    // Asks where to save a recording, proposing a path; empty: cancelled.
    using SaveFileChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;

    explicit VoiceKeyerPanel(VoiceKeyer &keyer, QWidget *parent = nullptr);

    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }
    // The text the speak button speaks, from the keyer window's CW text
    // field; the panel's own text field goes away.
    void setSpeechTextSource(std::function<QString()> source);

    // The record/stop button's action.
    void recordStopPressed(bool on);

private:
    void buildLayout();
    void connectKeyer();
    void reloadDevices();
    void reloadFiles();
    void recordingUIEnabled(bool recording);
    void enableSendControls(bool enabled);

    VoiceKeyer &m_keyer;
    SaveFileChooser m_chooseSaveFile;
    std::function<QString()> m_speechText;
    QComboBox *m_files = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_record = nullptr;
    QComboBox *m_devices = nullptr;
    QLineEdit *m_text = nullptr;
    QPushButton *m_speak = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_left = nullptr;
    QProgressBar *m_right = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_countdown = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_message = nullptr;
};
