/*
 * Clicks the panel's own buttons, found by object name, and checks that they follow the keyer's
 * state. The keyer has to exist before the panel that is built on it. Device, player and host are
 * fakes, so a playback moves on only when a test fires a player event, and a replaced file chooser
 * keeps the save dialog from opening.
 */
#include "rig/voice/VoiceKeyerPanel.h"
#include "tests/rig/voice/VoiceTestSupport.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(VoiceKeyerPanel, RecordingCancelledInTheSaveDialogLeavesRecordAndNoFile)
{
    VoiceFixture f;
    f.make();
    VoiceKeyerPanel panel(*f.keyer);
    QString proposed;
    panel.setSaveFileChooser([&proposed](QWidget *, const QString &path) {
        proposed = path;
        // An empty path is how the chooser reports a cancelled dialog.
        return QString();
    });
    auto *record = panel.findChild<QPushButton *>("recordStop");
    ASSERT_TRUE(record);
    record->click();
    EXPECT_EQ(proposed, f.folder + "/vlmr_sound_file.m4a");
    EXPECT_EQ(record->text(), "Record");
    // The click itself checks the button, so the panel has to uncheck it again when nothing is
    // recorded.
    EXPECT_FALSE(record->isChecked());
    EXPECT_FALSE(f.keyer->isRecording());
    EXPECT_TRUE(QDir(f.folder).entryList(QDir::Files).isEmpty());
}

TEST(VoiceKeyerPanel, RecorderThatCannotStartResetsTheButton)
{
    VoiceFixture f;
    f.make();
    VoiceKeyerPanel panel(*f.keyer);
    // This time a path is chosen, so the failure comes from the recorder and not from the dialog.
    panel.setSaveFileChooser([&f](QWidget *, const QString &) { return f.folder + "/new.m4a"; });
    auto *record = panel.findChild<QPushButton *>("recordStop");
    record->click();
    EXPECT_EQ(record->text(), "Record");
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(f.host.alerts.size(), 1);
}

TEST(VoiceKeyerPanel, ShowsBothSameNameDevicesAndFollowsTheFiles)
{
    VoiceFixture f;
    f.devices.list = {{"a", "USB Audio CODEC", 0, 2}, {"b", "USB Audio CODEC", 0, 2}};
    f.addFile("cq.wav");
    f.make();
    VoiceKeyerPanel panel(*f.keyer);
    auto *devices = panel.findChild<QComboBox *>("soundOutputDevicePopUp");
    auto *files = panel.findChild<QComboBox *>("recorded_filesPopUp");
    ASSERT_TRUE(devices && files);
    EXPECT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->itemText(1), "USB Audio CODEC");
    // Added after the panel was built: the pop-up has to refill when the keyer reloads its files.
    f.addFile("sub/qrz.wav");
    f.keyer->loadSoundFiles();
    EXPECT_EQ(files->count(), 2);

    f.keyer->soundFileSelected(1);
    panel.findChild<QPushButton *>("playRecorded")->click();
    // The fake player has not answered yet, so the playback counts as under way and the button
    // stays off until the failure arrives.
    EXPECT_FALSE(panel.findChild<QPushButton *>("playRecorded")->isEnabled());
    f.player.events.failed("bad");
    EXPECT_TRUE(panel.findChild<QPushButton *>("playRecorded")->isEnabled());
}

TEST(VoiceKeyerPanel, RecordingShowsStopAndMetersThenSelectsTheNewFile)
{
    VoiceFixture f;
    FileRecorder recorder;
    f.addFile("cq.wav");
    // Built by hand instead of with make(), to put in a recorder that does start. The devices and
    // files then have to be loaded here too.
    VoiceKeyer keyer({f.devices, f.player, f.speech, recorder, f.host, [&f] { return f.folder; }, [] { return QString(); }});
    keyer.updateAudioDeviceList();
    keyer.loadSoundFiles();
    VoiceKeyerPanel panel(keyer);
    // Accepts the proposed path, as a user who just confirms the dialog would.
    panel.setSaveFileChooser([](QWidget *, const QString &proposed) { return proposed; });
    auto *record = panel.findChild<QPushButton *>("recordStop");
    auto *play = panel.findChild<QPushButton *>("playRecorded");
    auto *elapsed = panel.findChild<QLabel *>("recordingElapsed");
    record->click();
    EXPECT_EQ(record->text(), "Stop");
    // The same button now ends the recording, so it must stay enabled while Play is off.
    EXPECT_TRUE(record->isEnabled());
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(elapsed->isHidden());
    // The time is shown as minutes and seconds with leading zeros, and it arrives by a later
    // update, so it is waited for.
    ASSERT_TRUE(TestWait::until([&] { return elapsed->text() == "01:01"; }));

    record->click();
    EXPECT_EQ(record->text(), "Record");
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(elapsed->isHidden());
    const QStringList titles = keyer.voiceFileTitles();
    ASSERT_EQ(titles.size(), 2);
    // Stopping reloads the files and selects the new one; comparing the title avoids assuming its
    // row.
    EXPECT_EQ(titles.at(keyer.selectedFileIndex()), "vlmr_sound_file.m4a");
}
