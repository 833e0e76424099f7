#pragma once

#include <QString>
#include <QStringList>

// The macro file "cwmacros.dat": one macro a line (its title and its text),
// an empty line a separator. It is read from the log folder, else the data
// folder, else the shipped copy. A file that cannot be used (unreadable, too
// large, not text) is passed over with a problem the window shows; the file
// itself is left as it is.
struct CwMacroFile
{
    static constexpr const char *fileName = "cwmacros.dat";
    // Far beyond any list of macros an operator keeps; a larger file is not
    // one of ours and would only stall the menus.
    static constexpr qint64 largestFile = 256 * 1024;

    QStringList lines;
    // The file the lines came from; empty when none was usable.
    QString path;
    // One line per file passed over, for the operator.
    QStringList problems;

    static CwMacroFile load(const QString &logFolder, const QString &dataFolder, const QString &shippedFolder);
    // Reads one candidate; false, with the reason, when it cannot be used.
    static bool read(const QString &path, QStringList &lines, QString &problem);
};
