/*
 * Runs VoiceKeyer through whole playbacks, with the player's events fired by hand and the host's
 * calls recorded in order. A playback loads first; only when the file has loaded is polling
 * paused, PTT keyed and play called, and an end, a failure or a stop undoes this. The repeat
 * countdown is stepped by the test, so no real time passes. A second make() on one fixture stands
 * for the next start and shows what was remembered. The speech tests use the real synthesizer and
 * have to wait for it.
 */
#include "rig/voice/EspeakSpeechSynthesizer.h"
#include "tests/rig/voice/VoiceTestSupport.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Turns the first argument of each signal into text, so a whole countdown can be compared as one
// list.
QStringList countdowns(const QSignalSpy &spy)
{
    QStringList shown;
    for (const QList<QVariant> &arguments : spy)
        shown.append(QString::number(arguments.at(0).toInt()));
    return shown;
}

} // namespace

TEST(VoiceKeyer, PlaysTheFileWithPollingPausedAndPttHeld)
{
    VoiceFixture f;
    const QString path = f.addFile("cq.wav");
    f.make();
    // A spy records only what is emitted after it is made, so it has to come before the playback.
    QSignalSpy controls(f.keyer.get(), &VoiceKeyer::sendControlsEnabled);
    f.keyer->soundFileSelected(0);
    f.keyer->playRecorded();
    // Loading names both the resolved path and the id of the output device.
    EXPECT_EQ(f.player.calls, QStringList({"load " + QFileInfo(path).canonicalFilePath() + " out-1"}));
    EXPECT_TRUE(f.host.events.isEmpty()) << "nothing is keyed before the file has loaded";
    f.player.events.loaded();
    EXPECT_EQ(f.host.events, QStringList({"poll off", "PTT ON"}));
    EXPECT_EQ(f.player.calls.last(), "play");
    f.player.events.finished();
    // The steps are undone in reverse: PTT is released before polling resumes.
    EXPECT_EQ(f.host.events, QStringList({"poll off", "PTT ON", "PTT OFF", "poll on"}));
    EXPECT_FALSE(f.keyer->isPlaying());
    // One signal switches the controls off at the start and one switches them on at the end.
    ASSERT_EQ(controls.size(), 2);
    EXPECT_FALSE(controls.at(0).at(0).toBool());
    EXPECT_TRUE(controls.at(1).at(0).toBool());
}

TEST(VoiceKeyer, SecondOfTwoSameNameDevicesPlaysOnTheSecond)
{
    VoiceFixture f;
    // All three share a name. The microphone has no outputs and drops out, so row 1 is "codec-b",
    // the third entry here.
    f.devices.list = {{"mic", "USB Audio CODEC", 1, 0},
                      {"codec-a", "USB Audio CODEC", 0, 2},
                      {"codec-b", "USB Audio CODEC", 0, 2}};
    f.addFile("cq.wav");
    f.make();
    EXPECT_EQ(f.keyer->deviceNames().size(), 2) << "the microphone is not listed";
    f.keyer->soundDeviceChanged(1);
    EXPECT_EQ(f.host.saves, 1);
    f.keyer->soundFileSelected(0);
    f.keyer->playRecorded();
    ASSERT_EQ(f.player.loads(), 1);
    EXPECT_TRUE(f.player.calls.first().endsWith(" codec-b"));

    // The choice survives the next start.
    f.keyer->stop();
    f.make();
    // The name alone would lead to row 0, so the stored row has to be used as well.
    EXPECT_EQ(f.keyer->selectedDeviceIndex(), 1);
}

TEST(VoiceKeyer, RepeatCountsDownFromTheIntervalAndPlaysAgainUntilSwitchedOff)
{
    VoiceFixture f;
    f.addFile("cq.wav");
    f.make();
    f.host.repeat = true;
    f.host.interval = 5;
    QSignalSpy countdown(f.keyer.get(), &VoiceKeyer::countdownChanged);
    f.keyer->soundFileSelected(0);
    f.keyer->playRecorded();
    f.player.events.loaded();
    f.player.events.finished();
    // Steps until nothing is pending, which runs the countdown and starts the next load.
    while (f.stepDelayed()) {
    }
    // There is no 0: after 1 comes -1, which marks the end of the countdown.
    EXPECT_EQ(countdowns(countdown), QStringList({"5", "4", "3", "2", "1", "-1"}));
    EXPECT_EQ(f.player.loads(), 2) << "played again after the countdown";

    // Switched off during the next countdown: that playback still runs,
    // then the loop ends.
    f.player.events.loaded();
    f.player.events.finished();
    f.stepDelayed();
    // One step of the countdown has already run. The setting does not cut it short; it is honoured
    // after the third playback, which leaves nothing pending.
    f.host.repeat = false;
    while (f.stepDelayed()) {
    }
    EXPECT_EQ(f.player.loads(), 3);
    f.player.events.loaded();
    f.player.events.finished();
    EXPECT_FALSE(f.keyer->isPlaying());
    EXPECT_TRUE(f.delayed.empty());
    // Three playbacks give three pairs: PTT is released during each countdown and not held through
    // it.
    EXPECT_EQ(f.host.events.count("PTT ON"), 3);
    EXPECT_EQ(f.host.events.count("PTT OFF"), 3);
    EXPECT_EQ(f.host.events.last(), "poll on");
}

TEST(VoiceKeyer, StopEndsPlaybackOrCountdownAndIgnoresLateAnswers)
{
    VoiceFixture f;
    f.addFile("cq.wav");
    f.make();
    f.host.repeat = true;
    f.keyer->soundFileSelected(0);

    f.keyer->playRecorded();
    f.player.events.loaded();
    f.keyer->stop();
    EXPECT_EQ(f.host.events, QStringList({"poll off", "PTT ON", "PTT OFF", "poll on"}));
    // The player may still report an end after the stop. PTT has been released by then, so the
    // event must not release it again.
    f.player.events.finished();
    EXPECT_EQ(f.host.events.size(), 4) << "a late end changes nothing";
    EXPECT_FALSE(f.keyer->isPlaying());

    f.keyer->playRecorded();
    f.player.events.loaded();
    f.player.events.finished();
    // Makes sure a countdown is really pending; otherwise the stop below would prove nothing.
    ASSERT_FALSE(f.delayed.empty());
    f.keyer->stop();
    // Whatever is still queued is run on purpose: it has to notice the stop and do nothing.
    while (f.stepDelayed()) {
    }
    // The two loads are the playback stopped above and the one before this countdown.
    EXPECT_EQ(f.player.loads(), 2) << "no playback after a stop in the countdown";
    EXPECT_FALSE(f.keyer->isPlaying());
}

TEST(VoiceKeyer, FileThatDoesNotDecodeIsReportedAndNeverKeys)
{
    VoiceFixture f;
    f.addFile("broken.m4a", "not a sound");
    f.make();
    QSignalSpy messages(f.keyer.get(), &VoiceKeyer::message);
    f.keyer->soundFileSelected(0);
    f.keyer->playRecorded();
    // The failure comes instead of the loaded event, so the host has seen neither a pause of
    // polling nor PTT.
    f.player.events.failed("Could not decode");
    EXPECT_TRUE(f.host.events.isEmpty());
    EXPECT_FALSE(f.keyer->isPlaying());
    ASSERT_EQ(f.host.alerts.size(), 1);
    EXPECT_TRUE(f.host.alerts.first().contains("broken.m4a"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(QFile::exists(f.folder + "/broken.m4a")) << "the file is kept";

    // A failure while playing unkeys and resumes polling.
    f.keyer->playRecorded();
    // The earlier failure does not block the file: it can be played again, and this time it fails
    // after keying.
    f.player.events.loaded();
    f.player.events.failed("device lost");
    EXPECT_EQ(f.host.events, QStringList({"poll off", "PTT ON", "PTT OFF", "poll on"}));
    EXPECT_FALSE(f.keyer->isPlaying());
}

TEST(VoiceKeyer, NoFileNoFolderOrNoDevicePlaysNothing)
{
    VoiceFixture f;
    // The folder is never created, so the list stays empty and playing ends in an alert.
    f.folder = f.home.path() + "/missing";
    f.make();
    EXPECT_TRUE(f.keyer->voiceFileTitles().isEmpty());
    f.keyer->playRecorded();
    EXPECT_EQ(f.host.alerts, QStringList({VoiceKeyer::noFileSelected}));

    VoiceFixture g;
    // A file is selected this time, so the missing output is the only reason not to play.
    g.devices.list = {{"mic", "Microphone", 1, 0}};
    g.addFile("cq.wav");
    g.make();
    g.keyer->soundFileSelected(0);
    g.keyer->playRecorded();
    EXPECT_EQ(g.player.loads(), 0);
    EXPECT_FALSE(g.keyer->isPlaying());
}

TEST(VoiceKeyer, SubmenuItemCancelsThenPlaysTheNestedFileItNames)
{
    VoiceFixture f;
    const QString nested = f.addFile("dx/59 tu.wav");
    f.addFile("cq.wav");
    f.make();
    // The row is looked up by title, since the order of the files is not the point here.
    const int index = int(f.keyer->voiceFileTitles().indexOf("59 tu.wav"));
    ASSERT_GE(index, 0);
    QSignalSpy selection(f.keyer.get(), &VoiceKeyer::fileSelectionChanged);
    f.keyer->topSoundSelected(index);
    EXPECT_EQ(f.host.cancels, 1);
    // The load follows the cancel with a delay, so it has to be waited for.
    ASSERT_TRUE(TestWait::until([&] { return f.player.loads() == 1; }));
    EXPECT_EQ(f.player.lastLoadedPath(), QFileInfo(nested).canonicalFilePath());
    // The pop-up learns of the choice from this signal, because the selection was not made there.
    EXPECT_EQ(selection.last().at(0).toInt(), index);

    // The selection is remembered by title for the next start.
    f.keyer->stop();
    f.make();
    EXPECT_EQ(f.keyer->selectedFileIndex(), index);
}

TEST(VoiceKeyer, SpeechWithoutEspeakPlaysNothingAndEnablesTheControls)
{
    VoiceFixture f(std::make_shared<EspeakSpeechSynthesizer>("/nonexistent/espeak-ng", 10.0));
    f.make();
    QSignalSpy controls(f.keyer.get(), &VoiceKeyer::sendControlsEnabled);
    // Other files of that name may already lie in the shared temporary folder, so the listing is
    // compared with an earlier one and not with an empty list.
    const QStringList before = QDir::temp().entryList({"vellumar_speech_*"});
    f.keyer->sendSpeech("CQ TEST");
    // The speech is made in the background; the second signal tells that the attempt is over.
    ASSERT_TRUE(TestWait::until([&] { return controls.size() == 2; }));
    EXPECT_TRUE(controls.last().at(0).toBool());
    EXPECT_EQ(f.player.loads(), 0);
    EXPECT_TRUE(f.host.events.isEmpty());
    ASSERT_EQ(f.host.alerts.size(), 1);
    EXPECT_TRUE(f.host.alerts.first().contains("espeak-ng"));
    EXPECT_EQ(QDir::temp().entryList({"vellumar_speech_*"}), before) << "the temporary file is removed";

    // Blanks alone count as no text: a beep, and no attempt to speak.
    f.keyer->sendSpeech("   ");
    EXPECT_EQ(f.host.beeps, 1);
}

TEST(VoiceKeyer, SpokenTextPlaysLikeAVoiceFileAndItsFileGoes)
{
    VoiceFixture f(std::make_shared<EspeakSpeechSynthesizer>());
    f.make();
    // The text starts like a command-line option, so it must reach espeak-ng as text to speak and
    // not as a switch.
    f.keyer->sendSpeech("-v test de N0CALL");
    ASSERT_TRUE(TestWait::until([&] { return f.player.loads() == 1; }));
    // The path is noted now because the file is deleted once the playback has ended.
    const QString spoken = f.player.lastLoadedPath();
    // A WAV header alone is 44 bytes, so this size means there is sound in the file.
    EXPECT_GT(QFileInfo(spoken).size(), 1000) << "espeak-ng spoke the text, the leading dash too";
    f.player.events.loaded();
    f.player.events.finished();
    EXPECT_EQ(f.host.events, QStringList({"poll off", "PTT ON", "PTT OFF", "poll on"}));
    EXPECT_TRUE(f.host.status.contains("-v test de N0CALL"));
    EXPECT_FALSE(QFile::exists(spoken));
}
