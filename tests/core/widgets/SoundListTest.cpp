/*
 * Checks the list of sounds made from a folder, and the list of system sounds, which is built once
 * and then shared.
 */
#include "core/widgets/SoundList.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(SoundList, ListsTheAudioFilesOfAFolder)
{
    const QString folder = TestEnvironment::makeTempDir(u"sounds"_qs);
    for (const char *name : {"bell.oga", "message-new-instant.oga", "complete.wav", "index.theme", "README"}) {
        QFile file(folder + u'/' + QLatin1StringView(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with an audio ending must not be listed; only files count.
    QDir(folder).mkdir(u"nested.oga"_qs);

    const QList<SoundList::Sound> sounds = SoundList::soundsInFolder(folder);
    QStringList names;
    for (const SoundList::Sound &sound : sounds)
        names << sound.name;
    // Names come without their ending and in order, although the files were created in a different
    // one.
    EXPECT_EQ(names, (QStringList{u"bell"_qs, u"complete"_qs, u"message-new-instant"_qs}));
    EXPECT_EQ(sounds.first().path, folder + u"/bell.oga"_qs);
}

TEST(SoundList, MissingThemeGivesNoSounds)
{
    EXPECT_TRUE(SoundList::soundsInFolder(TestEnvironment::home() + u"/no/such/folder"_qs).isEmpty());
    EXPECT_TRUE(SoundList::soundsInFolder(QString()).isEmpty());
}

TEST(SoundList, SystemListIsKept)
{
    const QList<SoundList::Sound> &first = SoundList::availableSounds();
    // The same address means that the kept list is returned, not a fresh copy.
    EXPECT_EQ(&first, &SoundList::availableSounds());
    // Only emptiness is compared, since a machine may have no system sounds.
    EXPECT_EQ(first.isEmpty(), SoundList::soundsInFolder(SoundList::systemSoundsFolder()).isEmpty());
}
