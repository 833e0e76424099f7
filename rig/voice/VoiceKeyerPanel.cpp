/*
 * Builds the voice controls, passes the operator's clicks to the keyer and shows what the keyer
 * signals back. The lists, selections and enabled states come from the keyer, so the panel redraws
 * from it and does not decide them itself. The constructor has to build the widgets before it
 * connects and fills them. Recording runs both ways: the button asks for a path and starts the
 * keyer, and the keyer's signals then drive the button, the meters and the elapsed time.
 */
#include "rig/voice/VoiceKeyerPanel.h"

#include "rig/voice/VoiceKeyer.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The save chooser used unless setSaveFileChooser() installs another. An empty result means
// cancelled, which recordStopPressed() takes as no recording.
QString chooseWithDialog(QWidget *parent, const QString &proposedPath)
{
    QFileDialog dialog(parent, QObject::tr("Record Sound File"), QFileInfo(proposedPath).absolutePath(),
                       QObject::tr("Sound File (*.m4a)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix: "cq" is saved as "cq.m4a".
    dialog.setDefaultSuffix(QStringLiteral("m4a"));
    dialog.setLabelText(QFileDialog::FileName, QObject::tr("Sound File:"));
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("OK"));
    dialog.selectFile(QFileInfo(proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The meter starts without a parent; the layout in buildLayout() hands it to the panel, which then
// owns it.
QProgressBar *levelMeter(const QString &name)
{
    auto *meter = new QProgressBar;
    meter->setObjectName(name);
    meter->setRange(0, 800); // levels 0 to 8 in hundredths
    meter->setTextVisible(false);
    meter->setMaximumHeight(10);
    return meter;
}

} // namespace

VoiceKeyerPanel::VoiceKeyerPanel(VoiceKeyer &keyer, QWidget *parent)
    : QWidget(parent), m_keyer(keyer), m_chooseSaveFile(chooseWithDialog)
{
    setObjectName(QStringLiteral("voiceKeyerPanel"));
    buildLayout();
    connectKeyer();
    reloadDevices();
    reloadFiles();
    // Starts in the idle state: the button unchecked, the meters and the elapsed time hidden.
    recordingUIEnabled(false);
}

void VoiceKeyerPanel::buildLayout()
{
    m_files = new QComboBox;
    m_files->setObjectName(QStringLiteral("recorded_filesPopUp"));
    m_play = new QPushButton(tr("Play"));
    m_play->setObjectName(QStringLiteral("playRecorded"));
    m_record = new QPushButton(tr("Record"));
    m_record->setObjectName(QStringLiteral("recordStop"));
    // Checkable, so clicked() carries the new state and one button can mean both start and stop in
    // recordStopPressed().
    m_record->setCheckable(true);
    m_devices = new QComboBox;
    m_devices->setObjectName(QStringLiteral("soundOutputDevicePopUp"));
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("speechText"));
    m_text->setPlaceholderText(tr("Text to speak"));
    m_speak = new QPushButton(tr("Speak"));
    m_speak->setObjectName(QStringLiteral("sendSpeach"));
    m_stop = new QPushButton(tr("Stop"));
    m_stop->setObjectName(QStringLiteral("stopVoice"));
    m_left = levelMeter(QStringLiteral("leftLevel"));
    m_right = levelMeter(QStringLiteral("rightLevel"));
    m_elapsed = new QLabel(QStringLiteral("00:00"));
    m_elapsed->setObjectName(QStringLiteral("recordingElapsed"));
    m_countdown = new QLabel;
    m_countdown->setObjectName(QStringLiteral("voiceCountdown"));
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("voiceProgress"));
    // An empty range makes the bar a busy indicator without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setMaximumWidth(60);
    m_busy->setVisible(false);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("voiceMessage"));
    m_message->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Voice file:")), 0, 0);
    grid->addWidget(m_files, 0, 1);
    grid->addWidget(m_play, 0, 2);
    grid->addWidget(m_record, 0, 3);
    grid->addWidget(new QLabel(tr("Output device:")), 1, 0);
    grid->addWidget(m_devices, 1, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Speech:")), 2, 0);
    grid->addWidget(m_text, 2, 1);
    grid->addWidget(m_speak, 2, 2);
    grid->addWidget(m_stop, 2, 3);
    auto *meters = new QVBoxLayout;
    meters->addWidget(m_left);
    meters->addWidget(m_right);
    grid->addLayout(meters, 3, 1);
    grid->addWidget(m_elapsed, 3, 2);
    auto *status = new QHBoxLayout;
    status->addWidget(m_busy);
    status->addWidget(m_countdown);
    // The stretch gives the message the width left over by the other two.
    status->addWidget(m_message, 1);
    grid->addLayout(status, 4, 0, 1, 4);
}

// Connections to the keyer name it as their context, so Qt drops them when it is destroyed.
void VoiceKeyerPanel::connectKeyer()
{
    connect(m_play, &QPushButton::clicked, &m_keyer, [this] { m_keyer.playRecorded(); });
    // activated() comes from the operator's choice and not from setCurrentIndex(), so a selection
    // set by the keyer is not sent back to it.
    connect(m_files, &QComboBox::activated, &m_keyer, [this](int index) { m_keyer.soundFileSelected(index); });
    connect(m_devices, &QComboBox::activated, &m_keyer, [this](int index) { m_keyer.soundDeviceChanged(index); });
    // The text is fetched at the click, so a source set after this connection is still used.
    connect(m_speak, &QPushButton::clicked, &m_keyer,
            [this] { m_keyer.sendSpeech(m_speechText ? m_speechText() : m_text->text()); });
    connect(m_stop, &QPushButton::clicked, &m_keyer, [this] { m_keyer.stop(); });
    // clicked() is not emitted by setChecked(), so recordingUIEnabled() can reset the button
    // without starting or stopping anything.
    connect(m_record, &QPushButton::clicked, this, &VoiceKeyerPanel::recordStopPressed);

    connect(&m_keyer, &VoiceKeyer::devicesChanged, this, &VoiceKeyerPanel::reloadDevices);
    connect(&m_keyer, &VoiceKeyer::filesChanged, this, &VoiceKeyerPanel::reloadFiles);
    connect(&m_keyer, &VoiceKeyer::fileSelectionChanged, this, [this](int index) {
        const QSignalBlocker quiet(m_files);
        m_files->setCurrentIndex(index);
    });
    connect(&m_keyer, &VoiceKeyer::sendControlsEnabled, this, &VoiceKeyerPanel::enableSendControls);
    connect(&m_keyer, &VoiceKeyer::progressRunning, m_busy, &QWidget::setVisible);
    // A negative value clears the label, while 0 is still shown.
    connect(&m_keyer, &VoiceKeyer::countdownChanged, this,
            [this](int seconds) { m_countdown->setText(seconds >= 0 ? QString::number(seconds) : QString()); });
    connect(&m_keyer, &VoiceKeyer::recordingChanged, this, &VoiceKeyerPanel::recordingUIEnabled);
    connect(&m_keyer, &VoiceKeyer::meters, this, [this](double left, double right, const QString &elapsed) {
        // Same hundredths as the meter's range: a level of 2.5 sets 250 of 800.
        m_left->setValue(int(left * 100.0));
        m_right->setValue(int(right * 100.0));
        m_elapsed->setText(elapsed);
    });
    connect(&m_keyer, &VoiceKeyer::message, m_message, &QLabel::setText);
}

void VoiceKeyerPanel::setSpeechTextSource(std::function<QString()> source)
{
    // An empty source brings the panel's own text field back.
    m_speechText = std::move(source);
    m_text->setVisible(!m_speechText);
}

void VoiceKeyerPanel::reloadDevices()
{
    // Clearing and refilling move the current index; the blocker keeps those passing changes from
    // being signalled.
    const QSignalBlocker quiet(m_devices);
    m_devices->clear();
    // Added by running number, then named: two devices of one name stay two items.
    const QStringList names = m_keyer.deviceNames();
    for (int i = 0; i < names.size(); ++i) {
        m_devices->addItem(QString::number(i));
        m_devices->setItemText(i, names[i]);
    }
    m_devices->setCurrentIndex(m_keyer.selectedDeviceIndex());
}

void VoiceKeyerPanel::reloadFiles()
{
    const QSignalBlocker quiet(m_files);
    m_files->clear();
    m_files->addItems(m_keyer.voiceFileTitles());
    // Set last, as the items must exist before one can be selected; -1 leaves the box without a
    // selection.
    m_files->setCurrentIndex(m_keyer.selectedFileIndex());
}

// The click has already toggled the button when this runs, so a cancelled or refused start has to
// put it back.
void VoiceKeyerPanel::recordStopPressed(bool on)
{
    if (!on) {
        m_keyer.stopRecording();
        recordingUIEnabled(false);
        return;
    }
    const QString path = m_chooseSaveFile ? m_chooseSaveFile(this, m_keyer.proposedRecordingPath()) : QString();
    // A successful start changes nothing here; the recording look follows from the keyer's
    // recordingChanged signal.
    if (path.isEmpty() || !m_keyer.startRecording(path))
        recordingUIEnabled(false);
}

// Recording: the button reads "Stop" and the meters show; otherwise it is
// the "Record" button again with the meters hidden.
void VoiceKeyerPanel::recordingUIEnabled(bool recording)
{
    m_record->setChecked(recording);
    m_record->setText(recording ? tr("Stop") : tr("Record"));
    m_left->setVisible(recording);
    m_right->setVisible(recording);
    m_elapsed->setVisible(recording);
    // Cleared so that the next recording does not open with the last one's levels and time.
    if (!recording) {
        m_left->setValue(0);
        m_right->setValue(0);
        m_elapsed->setText(QStringLiteral("00:00"));
    }
}

void VoiceKeyerPanel::enableSendControls(bool enabled)
{
    m_play->setEnabled(enabled);
    m_speak->setEnabled(enabled);
    m_files->setEnabled(enabled);
    // Stays enabled during a recording even when the other controls are off, as it is also the
    // button that stops it.
    m_record->setEnabled(enabled || m_keyer.isRecording());
}
