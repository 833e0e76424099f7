/*
 * Runs voice transmissions as a state machine: load the sound file, key the radio, play, unkey,
 * then count down and load again while repeat is on. Speech first goes through a rendering step,
 * which fills a temporary file that is then played like a recorded one. Jobs that come back later
 * check that the keyer still exists, and the steps of a playback also compare a generation number
 * that stop raises, so an answer for a stopped playback does not carry it on. Recording has its
 * own flag and ends with the file list read again and the new file selected.
 */
#include "rig/voice/VoiceKeyer.h"

#include "core/TextFileWriting.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/voice/SpeechSynthesizer.h"
#include "rig/voice/VoiceMeter.h"
#include "rig/voice/VoicePlayer.h"
#include "rig/voice/VoiceRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

VoiceKeyer::VoiceKeyer(Parts parts, QObject *parent)
    : QObject(parent)
    , m_deviceSource(parts.devices)
    , m_player(parts.player)
    , m_speech(std::move(parts.speech))
    , m_recorder(parts.recorder)
    , m_host(parts.host)
    , m_voiceFolder(std::move(parts.voiceFolder))
    , m_selectedVoice(std::move(parts.selectedVoice))
    , m_meterTimer(new QTimer(this))
{
    // The timer has this object as its context, so a pending job is dropped when the keyer is
    // destroyed.
    m_after = [this](int milliseconds, std::function<void()> job) {
        QTimer::singleShot(milliseconds, this, std::move(job));
    };
    // Callbacks that take an argument do not fit guarded and test m_alive themselves in the same
    // way.
    m_player.setEvents({guarded([this] { playerLoaded(); }),
                        [this, alive = std::weak_ptr<int>(m_alive)](const QString &reason) {
                            if (alive.lock())
                                playerFailed(reason);
                        },
                        guarded([this] { playerFinished(); })});
    m_recorder.setEvents({[this, alive = std::weak_ptr<int>(m_alive)](bool successfully) {
                              if (alive.lock())
                                  recorderFinished(successfully);
                          },
                          [this, alive = std::weak_ptr<int>(m_alive)](const QString &reason) {
                              if (!alive.lock())
                                  return;
                              // The failure is shown first, then the common end of a recording
                              // brings the controls back even if the recorder sends no finish of
                              // its own.
                              problem(QStringLiteral("The recording failed: %1").arg(reason), false);
                              recorderFinished(false);
                          }});
    m_meterTimer->setInterval(100);
    connect(m_meterTimer, &QTimer::timeout, this, &VoiceKeyer::showMeters);
}

VoiceKeyer::~VoiceKeyer()
{
    // Goes first: jobs still waiting on the main queue find the weak pointer expired and leave the
    // dead keyer alone.
    m_alive.reset();
    m_player.setEvents({});
    m_recorder.setEvents({});
    if (m_recording)
        m_recorder.stop();
    // A transmission under way must not leave the radio keyed.
    if (m_state == State::Keying || m_state == State::Playing) {
        m_player.stop();
        // The order to unkey needs the queue of the current playback. Its completion does nothing,
        // since a guarded one would no longer run; polling is therefore switched back on directly
        // below.
        m_host.transmit(m_playback.queue, false, [] {});
        m_host.setPollingDisabled(false);
    }
    // During a rendering the file is still being written, and the rendering job removes it when it
    // finds the keyer gone.
    if (m_playback.removeAfter && m_state != State::Rendering)
        QFile::remove(m_playback.path);
}

std::function<void()> VoiceKeyer::guarded(std::function<void()> job)
{
    // The job holds a weak pointer, so waiting jobs do not keep m_alive from expiring. The test is
    // sound because jobs and destructor both run on the main thread, so the keyer cannot vanish
    // between the test and the call.
    return [alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    };
}

// ---- Output devices ----

void VoiceKeyer::updateAudioDeviceList()
{
    m_devices.update(m_deviceSource);
    emit devicesChanged();
}

void VoiceKeyer::soundDeviceChanged(int index)
{
    m_devices.select(index);
    m_host.saveRadioAndKeyerPrefs();
}

// ---- Voice files ----

void VoiceKeyer::loadSoundFiles()
{
    const QString folder = m_voiceFolder ? m_voiceFolder() : QString();
    if (!m_files.load(folder))
        problem(QStringLiteral("The voice folder %1 does not exist: record a voice file or make the folder.")
                    .arg(QDir::toNativeSeparators(folder)),
                false);
    // The selection is remembered by title, not by index, so it survives files being added or
    // removed. A title that is no longer listed gives -1, no selection.
    m_selectedFile = m_files.indexOfTitle(Preferences().stringValue(QString::fromLatin1(lastFileKey)));
    // The list is announced before the selection, so a listener can fill its pop-up before it is
    // told which item to mark.
    emit filesChanged();
    emit fileSelectionChanged(m_selectedFile);
}

void VoiceKeyer::saveSoundFileSelection()
{
    // With no valid selection the stored title stays as it was, and a later load can still find
    // that file.
    if (m_selectedFile >= 0 && m_selectedFile < m_files.entries().size())
        Preferences().setString(QString::fromLatin1(lastFileKey), m_files.entries()[m_selectedFile].title);
}

void VoiceKeyer::soundFileSelected(int index)
{
    // An index outside the list becomes -1: with three files, 0 to 2 are kept, while 3 or -5
    // clears the selection.
    m_selectedFile = index >= 0 && index < m_files.entries().size() ? index : -1;
    saveSoundFileSelection();
    emit fileSelectionChanged(m_selectedFile);
}

void VoiceKeyer::topSoundSelected(int index)
{
    m_host.cancelCW();
    if (index >= 0 && index < m_files.entries().size())
        soundFileSelected(index);
    // The cancel reaches this keyer's stop through the main queue: the play
    // queues up behind it instead of being stopped by it.
    DispatchQueue::main()->async(guarded([this] { playRecorded(); }));
}

void VoiceKeyer::playRecorded()
{
    if (m_selectedFile < 0 || m_selectedFile >= m_files.entries().size()) {
        m_host.alert(QString::fromLatin1(noFileSelected), QStringLiteral("recorded_voice_files folder"));
        return;
    }
    // One playback at a time: a second request is ignored until the state is back to Idle.
    if (m_state != State::Idle)
        return;
    saveSoundFileSelection();
    const VoiceFileList::Entry entry = m_files.entries()[m_selectedFile];
    debugLog(QStringLiteral("playRecordedThread:pre_recorded_sound_file_path:[%1]").arg(entry.path));
    // The file may have been moved or deleted since the list was read, so it is checked now, and
    // the path with links resolved is what gets played.
    const QString path = m_files.playablePath(m_selectedFile);
    if (path.isEmpty()) {
        problem(QStringLiteral("The voice file %1 is no longer in the voice folder.").arg(entry.title), true);
        loadSoundFiles();
        return;
    }
    if (getSoundDevice().isEmpty())
        return;
    // The empty speech text marks a voice file, and false keeps finish from deleting the user's
    // recording.
    begin({path, QString(), VoiceKeyerHost::Queue::PlaySound, false});
}

// ---- Speech ----

void VoiceKeyer::sendSpeech(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        m_host.beep();
        return;
    }
    if (m_state != State::Idle)
        return;
    debugLog(QStringLiteral("speachThread:[%1]").arg(text));
    if (getSoundDevice().isEmpty())
        return;
    // Made here, owner-only and under a name nobody else holds; espeak-ng
    // writes into it.
    QTemporaryFile target(QDir::tempPath() + QStringLiteral("/vellumar_speech_XXXXXX.wav"));
    // The file must outlive this function, as the synthesizer writes to it later. From here the
    // keyer has to remove it, in speechRendered, in finish, in the destructor or in the rendering
    // job itself.
    target.setAutoRemove(false);
    if (!target.open()) {
        problem(QStringLiteral("No temporary file for the speech: %1").arg(target.errorString()), true);
        return;
    }
    const QString path = target.fileName();
    target.close();
    // Set directly, not through begin, because there is nothing to load yet. The record is passed
    // to begin when the rendering succeeds.
    m_playback = {path, text, VoiceKeyerHost::Queue::Speech, true};
    m_state = State::Rendering;
    emit sendControlsEnabled(false);
    const quint64 generation = m_generation;
    // Read here on the main thread, so the job on the speech queue carries a copy and does not
    // touch the settings.
    const QString voice = m_selectedVoice ? m_selectedVoice() : QString();
    m_host.runOnQueue(VoiceKeyerHost::Queue::Speech,
                      [this, alive = std::weak_ptr<int>(m_alive), speech = m_speech, text, voice, path, generation] {
                          // This blocks the speech queue, not the main thread. The job shares
                          // ownership of the synthesizer, which therefore stays alive even if the
                          // keyer goes first. The result returns to the main thread before the
                          // keyer is looked at.
                          const QString error = speech->speakToFile(text, voice, path);
                          DispatchQueue::main()->async([this, alive, generation, path, error] {
                              if (alive.lock())
                                  speechRendered(generation, path, error);
                              else
                                  QFile::remove(path);
                          });
                      });
}

void VoiceKeyer::speechRendered(quint64 generation, const QString &path, const QString &error)
{
    // A stop during the rendering has raised the generation, and another speech may already be
    // rendering. The path passed in is the one to remove, as m_playback may belong to the newer
    // one.
    if (generation != m_generation || m_state != State::Rendering) {
        QFile::remove(path); // stopped meanwhile
        return;
    }
    if (!error.isEmpty()) {
        problem(QStringLiteral("The text could not be spoken: %1").arg(error), true);
        // Removed here because finish leaves the file alone when it comes from the Rendering
        // state.
        QFile::remove(path);
        finish();
        return;
    }
    m_host.appendStatus(QStringLiteral("\n"));
    begin(m_playback);
}

// ---- Playback loop ----

void VoiceKeyer::begin(Playback playback)
{
    m_playback = std::move(playback);
    emit sendControlsEnabled(false);
    loadForPlaying();
}

void VoiceKeyer::loadForPlaying()
{
    // Asked for again on each pass of the loop, so a device chosen during the countdown is used
    // from the next repeat on.
    m_device = getSoundDevice();
    // Set before the load: a player that answers from inside load must already find the Loading
    // state, or playerLoaded would ignore it.
    m_state = State::Loading;
    m_player.load(m_playback.path, m_device);
}

void VoiceKeyer::playerLoaded()
{
    if (m_state != State::Loading)
        return;
    m_state = State::Keying;
    emit progressRunning(true);
    // Polling pauses before the order to key goes out, and resumes in the completion of unkey.
    m_host.setPollingDisabled(true);
    const quint64 generation = m_generation;
    m_host.transmit(m_playback.queue, true, guarded([this, generation] {
                        // Play waits until the host has keyed the radio. If a stop came in
                        // between, the generation differs, and the sound does not start.
                        if (generation != m_generation || m_state != State::Keying)
                            return;
                        m_state = State::Playing;
                        m_player.play();
                    }));
}

void VoiceKeyer::playerFinished()
{
    if (m_state == State::Playing)
        unkey(true);
}

void VoiceKeyer::playerFailed(const QString &reason)
{
    const QString name = QFileInfo(m_playback.path).fileName();
    switch (m_state) {
    case State::Loading:
        problem(QStringLiteral("The voice file %1 could not be played: %2").arg(name, reason), true);
        finish();
        break;
    case State::Keying:
    case State::Playing:
        problem(QStringLiteral("The voice file %1 could not be played: %2").arg(name, reason), true);
        // Unkeying comes before finish, which clears the playback record that names the queue to
        // use. Passing false keeps a failed file from being repeated.
        unkey(false);
        finish();
        break;
    default:
        break;
    }
}

// PTT goes off on the playback's queue; polling resumes after it, unless a
// newer playback has keyed meanwhile.
void VoiceKeyer::unkey(bool continueLoop)
{
    const quint64 generation = m_generation;
    // Set before the order goes out, so that a second finish or failure from the player does not
    // unkey again.
    m_state = State::Unkeying;
    m_host.transmit(m_playback.queue, false, guarded([this, generation, continueLoop] {
                        if (m_state != State::Keying && m_state != State::Playing)
                            m_host.setPollingDisabled(false);
                        emit progressRunning(false);
                        // After a stop the completion still does its cleaning up above, but it
                        // goes no further: no status text, no repeat.
                        if (!continueLoop || generation != m_generation || m_state != State::Unkeying)
                            return;
                        // Spoken text reaches the status display after it has been sent in full;
                        // for a voice file the text is empty.
                        if (!m_playback.speechText.isEmpty())
                            m_host.appendStatus(m_playback.speechText);
                        afterPlaying();
                    }));
}

// Repeat is looked at only after a playback: switched off during the
// countdown, the file still plays once more.
void VoiceKeyer::afterPlaying()
{
    if (!m_host.repeatOn()) {
        finish();
        return;
    }
    m_state = State::Countdown;
    // At least one second: an interval of 0 or less would otherwise start the next pass at once.
    countDown(std::max(1, m_host.repeatIntervalSeconds()));
}

void VoiceKeyer::countDown(int seconds)
{
    // An interval of 3 shows 3, 2 and 1 a second apart; the call with 0 then blanks the display
    // with -1 and loads the file again.
    if (seconds <= 0) {
        emit countdownChanged(-1);
        if (m_playback.queue == VoiceKeyerHost::Queue::Speech)
            m_host.appendStatus(QStringLiteral("\n"));
        loadForPlaying();
        return;
    }
    emit countdownChanged(seconds);
    const quint64 generation = m_generation;
    // Each second is a new one-shot job, so there is no timer to cancel: after a stop the waiting
    // job finds another generation and ends the chain.
    m_after(1000, guarded([this, generation, seconds] {
                if (generation == m_generation && m_state == State::Countdown)
                    countDown(seconds - 1);
            }));
}

void VoiceKeyer::stop()
{
    if (m_state == State::Idle)
        return;
    // Raised before anything else, so that jobs already on their way belong to an older generation
    // whatever the calls below set off.
    ++m_generation;
    m_player.stop();
    if (m_state == State::Countdown)
        emit countdownChanged(-1);
    // In these two states the radio is keyed or about to be. In Unkeying the order has already
    // gone out, and its completion resumes polling.
    if (m_state == State::Keying || m_state == State::Playing)
        unkey(false);
    finish();
}

void VoiceKeyer::finish()
{
    // Kept because the state is set to Idle first, while the removal below depends on the state it
    // came from.
    const State was = m_state;
    m_state = State::Idle;
    // A rendering still under way removes its own file when it returns.
    if (m_playback.removeAfter && was != State::Rendering)
        QFile::remove(m_playback.path);
    // Clears removeAfter too, so the destructor does not try to remove the same file later.
    m_playback = {};
    emit sendControlsEnabled(true);
}

// ---- Recording ----

QString VoiceKeyer::proposedRecordingPath() const
{
    const QString folder = m_voiceFolder ? m_voiceFolder() : QString();
    const QString name = QStringLiteral("vlmr_sound_file.m4a");
    // Before the voice folder is known only the name is proposed: an empty
    // folder would put the recording at the top of the file system.
    if (folder.isEmpty())
        return name;
    return TextFileWriting::safeFilePath(QDir(folder).filePath(name));
}

bool VoiceKeyer::startRecording(const QString &path)
{
    // A relative path would land wherever the program was started from.
    if (m_recording || path.isEmpty() || QFileInfo(path).isRelative())
        return false;
    // The folder is made if needed, so a first recording works before any voice folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString error = m_recorder.start(path);
    if (!error.isEmpty()) {
        debugLog(QStringLiteral("recordStopPressed:error:[%1]").arg(error));
        problem(QStringLiteral("Recording could not start: %1").arg(error), true);
        emit recordingChanged(false);
        return false;
    }
    // Kept after the recording ends: a late finish from the recorder uses it to select the file
    // once more.
    m_voiceFileName = QFileInfo(path).absoluteFilePath();
    m_recording = true;
    emit sendControlsEnabled(false);
    emit recordingChanged(true);
    m_meterTimer->start();
    return true;
}

void VoiceKeyer::stopRecording()
{
    if (!m_recording)
        return;
    m_recorder.stop();
    // Called directly so the controls return without waiting for the recorder. If the recorder has
    // already reported its end from inside stop, this second call just reads the list again.
    recorderFinished(true);
}

// The stop button, the hour's limit or a recorder error: the controls come
// back and the new file is selected. The recorder's own end may come after
// the stop button's: the list is read again then, the file being complete.
void VoiceKeyer::recorderFinished(bool)
{
    // The first end to arrive takes this branch and switches the controls back; a later one finds
    // the flag down and does not signal them twice.
    if (m_recording) {
        m_recording = false;
        m_meterTimer->stop();
        emit recordingChanged(false);
        emit sendControlsEnabled(true);
    } else if (m_voiceFileName.isEmpty()) {
        return;
    }
    loadSoundFiles();
    // Searched by path, not by title, since another subfolder may hold a file of the same name. A
    // recording saved outside the voice folder is not found and leaves the selection alone.
    const int index = m_files.indexOfPath(m_voiceFileName);
    if (index >= 0)
        soundFileSelected(index);
}

void VoiceKeyer::showMeters()
{
    // The timer can fire while the recorder is not yet, or no longer, recording; the meters then
    // keep their last display.
    if (!m_recorder.isRecording())
        return;
    const VoiceRecorder::Levels levels = m_recorder.levels();
    emit meters(VoiceMeter::level(levels.leftDb), VoiceMeter::level(levels.rightDb),
                VoiceMeter::elapsedText(levels.elapsedSeconds));
}

void VoiceKeyer::problem(const QString &text, bool alert)
{
    debugLog(QStringLiteral("voice keyer:[%1]").arg(text));
    emit message(text);
    // The log and the message line get the text in both cases; the alert is kept for failures of
    // something the user has just asked for.
    if (alert)
        m_host.alert(text, QString());
}
