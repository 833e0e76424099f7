#pragma once

#include <QString>
#include <QStringList>

// The command pop-up's list, "dxcommands.dat": one command a line, empty
// lines and lines beginning "//" left out. Looked for like the node list.
class ClusterCommandList
{
public:
    static constexpr const char *fileName = "dxcommands.dat";
    // A command is typed at a node's prompt: a longer line is no command
    // but a damaged file, and would fill the pop-up's width.
    static constexpr qsizetype longestCommand = 256;
    static constexpr qint64 largestFile = 1024 * 1024;

    // The first readable copy in the folders, in order, or empty.
    static QString findFile(const QStringList &folders);
    // The commands of the file; a missing file gives none. What is left out
    // of a damaged file is logged.
    static QStringList load(const QString &path);
    static QStringList parse(const QString &text);
};
