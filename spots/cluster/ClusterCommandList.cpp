/*
 * Finds, reads and cleans the list of commands offered for the node. findFile picks the path, load
 * checks size and access before reading, and parse turns the text into commands. Each stage gives
 * an empty result when it has nothing, so they can be chained without checks between them.
 */
#include "spots/cluster/ClusterCommandList.h"

#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>

QString ClusterCommandList::findFile(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QFileInfo info(folder + QLatin1Char('/') + QLatin1String(fileName));
        if (info.isFile() && info.isReadable())
            return info.filePath();
    }
    return QString();
}

QStringList ClusterCommandList::load(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    // A missing file has size 0, so it passes here and is logged by the failed open below.
    if (file.size() > largestFile) {
        debugLog(QStringLiteral("loadDXCommands: %1 is larger than %2 bytes, not read").arg(path).arg(largestFile));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("loadDXCommands: %1 not readable: %2").arg(path, file.errorString()));
        return {};
    }
    return parse(QString::fromUtf8(file.readAll()));
}

QStringList ClusterCommandList::parse(const QString &text)
{
    QStringList commands;
    int skipped = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Done before the empty test, so a blank line of a file with "\r\n" endings is left out
        // too.
        line.remove(QLatin1Char('\r'));
        // A NUL would end the command early at the node; what is around it
        // is still the operator's command.
        line.remove(QChar(u'\0'));
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        // 256 characters are kept, 257 are not; the line is dropped whole, as a cut command could
        // mean something else.
        if (line.size() > longestCommand) {
            ++skipped;
            continue;
        }
        commands.append(line);
    }
    if (skipped > 0)
        debugLog(QStringLiteral("loadDXCommands: %1 lines longer than %2 characters left out").arg(skipped).arg(longestCommand));
    return commands;
}
