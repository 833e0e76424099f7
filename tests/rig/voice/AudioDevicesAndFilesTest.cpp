/*
 * Checks which sound outputs and which voice files are offered, and what a chosen row leads to.
 * AudioDeviceList takes its devices from a fixed source in update(), where it also restores the
 * choice kept in Preferences. Those preferences outlive a single list, so each device test clears
 * them first. VoiceFileList reads a real folder in load(), then checks a file again when its path
 * is asked for.
 */
#include "platform/Preferences.h"
#include "rig/voice/AudioDeviceList.h"
#include "rig/voice/VoiceFileList.h"
#include "tests/rig/voice/VoiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The microphone has no output channels and "noname" has no name, so only the two codecs qualify.
// They differ in nothing but their id.
FixedDeviceSource microphoneAndTwoTwins()
{
    FixedDeviceSource source;
    source.list = {{"mic", "USB Microphone", 1, 0},
                   {"codec-a", "USB Audio CODEC", 2, 2},
                   {"noname", "", 0, 2},
                   {"codec-b", "USB Audio CODEC", 2, 2}};
    return source;
}

void clearDevicePrefs()
{
    Preferences prefs;
    prefs.remove(QString::fromLatin1(AudioDeviceList::nameKey));
    prefs.remove(QString::fromLatin1(AudioDeviceList::indexKey));
}

} // namespace

TEST(AudioDeviceList, ListsOutputsWithNamesOnlyAndKeepsTwoOfOneName)
{
    clearDevicePrefs();
    AudioDeviceList list;
    list.update(microphoneAndTwoTwins());
    EXPECT_EQ(list.names(), QStringList({"USB Audio CODEC", "USB Audio CODEC"}));
    EXPECT_EQ(list.selectedIndex(), 0);
    list.select(1);
    // Rows count the listed devices only: row 1 is the fourth entry of the source. The id tells
    // the twins apart.
    EXPECT_EQ(list.soundDevice(), QByteArray("codec-b"));
    list.select(7);
    // A row past the end is no error; it leaves no device selected.
    EXPECT_TRUE(list.soundDevice().isEmpty());
}

TEST(AudioDeviceList, SelectsTheStoredChoiceByNameThenByIndex)
{
    clearDevicePrefs();
    FixedDeviceSource source;
    source.list = {{"a", "Speakers", 0, 2}, {"b", "Radio", 0, 1}, {"c", "Radio", 0, 1}};
    struct Case
    {
        const char *name; // nullptr: no name stored
        int index;        // -1: no index stored
        int expected;
    };
    const Case cases[] = {
        {nullptr, -1, 0},        // nothing stored: the first
        {nullptr, 2, 2},         // index alone
        {"Radio", -1, 1},        // name alone: its first device
        {"Radio", 2, 2},         // the second of two with the name
        {"Radio", 0, 1},         // an index of another name does not win over the name
        {"Gone", 1, -1},         // a stored name no longer present: nothing selected
        {nullptr, 9, -1},        // an index past the list
    };
    // Each case stores its choice before a fresh list is updated, since update() is what turns the
    // stored name and index into a row.
    for (const Case &c : cases) {
        clearDevicePrefs();
        Preferences prefs;
        if (c.name)
            prefs.setString(QString::fromLatin1(AudioDeviceList::nameKey), QString::fromLatin1(c.name));
        if (c.index >= 0)
            prefs.setInt(QString::fromLatin1(AudioDeviceList::indexKey), c.index);
        AudioDeviceList list;
        list.update(source);
        EXPECT_EQ(list.selectedIndex(), c.expected) << (c.name ? c.name : "-") << " " << c.index;
    }
    // Leaves no stored choice behind for whatever runs next.
    clearDevicePrefs();
}

TEST(AudioDeviceList, NoDevicesSelectsNothing)
{
    clearDevicePrefs();
    AudioDeviceList list;
    list.update(FixedDeviceSource());
    EXPECT_TRUE(list.names().isEmpty());
    EXPECT_TRUE(list.soundDevice().isEmpty());
}

TEST(VoiceFileList, WalksSubfoldersKeepsFullPathsAndSkipsHiddenEntries)
{
    VoiceFixture f;
    const QString nested = f.addFile("contest/cq test.wav");
    f.addFile("cq.wav");
    f.addFile(".hidden.wav");
    // The file's own name is not hidden here; its folder is, and that is enough to skip it.
    f.addFile(".cache/inside.wav");
    VoiceFileList files;
    ASSERT_TRUE(files.load(f.folder));
    EXPECT_EQ(files.titles(), QStringList({"cq test.wav", "cq.wav"}));
    // Titles carry no folder, so the row is the link back to the nested file. The expected path is
    // made canonical, because the temporary folder may itself be reached through a link.
    EXPECT_EQ(files.playablePath(0), QFileInfo(nested).canonicalFilePath());
}

TEST(VoiceFileList, PlaysOnlyFilesStillInsideTheFolder)
{
    VoiceFixture f;
    QTemporaryDir outside;
    QFile secret(outside.path() + "/secret.wav");
    secret.open(QIODevice::WriteOnly);
    secret.write("x");
    secret.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), f.folder + "/link.wav"));
    const QString removed = f.addFile("gone.wav");
    VoiceFileList files;
    ASSERT_TRUE(files.load(f.folder));
    ASSERT_EQ(files.titles(), QStringList({"gone.wav", "link.wav"}));
    // Deleted only after load(), so the row still exists while its file does not.
    QFile::remove(removed);
    EXPECT_TRUE(files.playablePath(0).isEmpty());
    // The link is listed, but its target lies outside the folder. The test is made on the resolved
    // path, when the path is asked for.
    EXPECT_TRUE(files.playablePath(1).isEmpty());
    EXPECT_TRUE(files.playablePath(5).isEmpty());
}

TEST(VoiceFileList, MissingFolderGivesNoFiles)
{
    VoiceFileList files;
    EXPECT_FALSE(files.load("/nonexistent/recorded_voice_files"));
    EXPECT_TRUE(files.titles().isEmpty());
    // An empty path is refused as well; QDir would take it for the current directory.
    EXPECT_FALSE(files.load(QString()));
}
