/*
 * Lists the audio files of a folder as pairs of name and path; the theme folder is read once, so
 * later changes on disk do not show in its list.
 */
#include "core/widgets/SoundList.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>


const QList<SoundList::Sound> &SoundList::availableSounds()
{
    static const QList<Sound> sounds = soundsInFolder(systemSoundsFolder());
    return sounds;
}

QList<SoundList::Sound> SoundList::soundsInFolder(const QString &folder)
{
    QList<Sound> sounds;
    const QMimeDatabase mimeTypes;
    // A folder that does not exist gives no entries, hence an empty list.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Only what a player can make a sound of; READMEs and indexes are skipped.
        if (!mimeTypes.mimeTypeForFile(entry, QMimeDatabase::MatchExtension).name().startsWith(u"audio/"))
            continue;
        // Only the last extension is cut: "a.b.oga" is named "a.b".
        sounds.append(Sound{entry.completeBaseName(), entry.absoluteFilePath()});
    }
    return sounds;
}

QString SoundList::systemSoundsFolder()
{
    return QStringLiteral("/usr/share/sounds/freedesktop/stereo");
}
