#pragma once

#include <QString>

// Takes a consistent copy of a log file through SQLite's online backup, so
// the copy holds one committed state even while another program writes the
// file. The file is opened read-only and never written.
class LogFileCopier
{
public:
    // Tries for up to this long while another connection holds the file locked.
    static constexpr int busyRetries = 15;
    static constexpr int busyPauseMSecs = 100;

    // False with SQLite's message in *error when the file cannot be read as a
    // database or stays locked; a partial copy is removed.
    static bool copyLogFile(const QString &sourcePath, const QString &copyPath, QString *error);
};
