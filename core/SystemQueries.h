#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small questions to the operating system and small jobs for it, plus
// readable dumps of text and bytes into the debug log. No state; every
// function runs on the caller's thread.
class SystemQueries
{
public:
    static constexpr double scriptTimeLimitSeconds = 10.0;

    // Runs a script hook: an executable file run with an argument list (never
    // through a shell), ended at its time limit. Answers its output, or a text
    // saying why there is none (no script, could not start, timed out).
    static QString runScript(const QString &scriptPath, const QStringList &arguments = QStringList(),
                             double timeLimitSeconds = scriptTimeLimitSeconds);

    // Whether a process of that exact name (case matters) runs for any user:
    // the kernel's process name or the file name of the program it started as.
    static bool appIsRunning(const QString &name, bool verbose);
    // The same over another process table (tests).
    static bool appIsRunning(const QString &name, bool verbose, const QString &procRoot);

    // Major, minor and patch of the running system (the release of the
    // distribution, e.g. 12.5.0 for Debian 12.5); 0, 0, 0 when unknown.
    static void getOSVersion(int *major, int *minor, int *patch);
    static void parseVersionTriple(const QString &version, int *major, int *minor, int *patch);

    // Whether the desktop asks for a dark appearance (its colour-scheme
    // preference, or a dark theme); false when it says nothing.
    static bool systemDarkStyle();
    static bool isDarkStyle(const QString &colorScheme, const QString &themeName);

    static QString displayLongVersionString();

    // Each line of the text as its own debug-log line.
    static void displayOutput(const QString &text);

    // An index line, a hex line and a character line for the bytes, then a
    // separator, all to the debug log.
    static void logBinary(qsizetype size, const unsigned char *bytes);
    static void logBinary(const QByteArray &bytes);
};
