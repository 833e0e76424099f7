#pragma once

#include <QList>
#include <QString>

// The sounds of the desktop's sound theme. With the user's own they make the
// alarm sound list; a sound is played by handing its file to Qt Multimedia.
class SoundList
{
public:
    struct Sound
    {
        QString name; // the file name without its extension, e.g. "bell"
        QString path;
    };

    // The freedesktop theme's sounds, listed on the first call and kept. Empty
    // when the theme is not installed.
    static const QList<Sound> &availableSounds();

    // Every audio file of a folder, by name; not kept.
    static QList<Sound> soundsInFolder(const QString &folder);

    static QString systemSoundsFolder();
};
