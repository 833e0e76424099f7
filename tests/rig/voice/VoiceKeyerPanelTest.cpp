#include "rig/voice/VoiceKeyerPanel.h"
#include "tests/rig/voice/VoiceTestSupport.h"

#include <QComboBox>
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
        return QString();
    });
    auto *record = panel.findChild<QPushButton *>("recordStop");
    ASSERT_TRUE(record);
    record->click();
    EXPECT_EQ(proposed, f.folder + "/vlmr_sound_file.m4a");
    EXPECT_EQ(record->text(), "Record");
    EXPECT_FALSE(record->isChecked());
    EXPECT_FALSE(f.keyer->isRecording());
    EXPECT_TRUE(QDir(f.folder).entryList(QDir::Files).isEmpty());
}

TEST(VoiceKeyerPanel, RecorderThatCannotStartResetsTheButton)
{
    VoiceFixture f;
    f.make();
    VoiceKeyerPanel panel(*f.keyer);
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
    f.addFile("sub/qrz.wav");
    f.keyer->loadSoundFiles();
    EXPECT_EQ(files->count(), 2);

    f.keyer->soundFileSelected(1);
    panel.findChild<QPushButton *>("playRecorded")->click();
    EXPECT_FALSE(panel.findChild<QPushButton *>("playRecorded")->isEnabled());
    f.player.events.failed("bad");
    EXPECT_TRUE(panel.findChild<QPushButton *>("playRecorded")->isEnabled());
}
