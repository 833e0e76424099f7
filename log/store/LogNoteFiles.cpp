/*
 * Turns calls into note file names and back, and collects the calls that have notes in a folder.
 * The way back yields the cleaned name and not the original call: "W1/AB" is stored as "W1_AB
 * notes.txt" and read as "W1_AB".
 */
#include "log/store/LogNoteFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>

QString LogNoteFiles::safeFileName(const QString &call)
{
    QString name;
    name.reserve(call.size());
    for (QChar c : call) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            name.append(QLatin1Char('_'));
        else if (c.category() != QChar::Other_Control && c != QChar::Null)
            name.append(c);
    }
    // Repeated, so "..." cannot leave a ".." behind.
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("_"));
    // Checked last, because dropping control characters can leave nothing of the name.
    if (name.isEmpty() || name == QLatin1String("."))
        name = QStringLiteral("_");
    return name;
}

QString LogNoteFiles::noteFilePath(const QString &notePath, const QString &call, const QString &extension)
{
    if (notePath.isEmpty() || call.isEmpty())
        return {};
    return QStringLiteral("%1/%2 notes.%3").arg(notePath, safeFileName(call), safeFileName(extension));
}

QString LogNoteFiles::callOfNoteFileName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    // The comparison is case-sensitive, so "TXT" is passed over. The entries "." and ".." have an
    // empty extension and drop out here too.
    const QStringView extension = QStringView(fileName).mid(dot + 1);
    if (extension != QLatin1String("txt") && extension != QLatin1String("rtf") && extension != QLatin1String("rtfd"))
        return {};
    // The word after the blank is not checked: "k1abc list.txt" also gives "K1ABC". A leading
    // blank gives an empty call, which scanNoteFolder leaves out.
    const qsizetype blank = fileName.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {};
    return fileName.left(blank).toUpper();
}

QSet<QString> LogNoteFiles::scanNoteFolder(const QString &notePath, QString *error)
{
    QSet<QString> calls;
    DIR *folder = ::opendir(QFile::encodeName(notePath).constData());
    if (!folder) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return calls;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QString call = callOfNoteFileName(QFile::decodeName(entry->d_name));
        if (!call.isEmpty())
            calls.insert(call);
    }
    ::closedir(folder);
    return calls;
}
