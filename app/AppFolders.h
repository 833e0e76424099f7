#pragma once

#include "core/AppFolderPaths.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// The program's folders: where they are, making them at waking, the cache
// file of a key, and the debug log's file and size. Paths are set once while
// the delegate wakes and read from any queue afterwards.
class AppFolders
{
public:
    // The caches whose files are named after a key (a call sign or a place).
    enum class CacheKind {
        DarkSkyWeather,
        OpenWeather,
        WeatherOnline,
        WeatherAPI,
        ApplePlaceMark,
        GeonamesTimeZone,
        EarthtoolsTimeZone,
    };
    using Notify = std::function<void(const QString &title, const QString &informativeText)>;

    // terminate ends the program (a log folder that cannot be made); notify
    // tells the operator on the desktop (a debug log grown too large).
    AppFolders(std::function<void(int status)> terminate, Notify notify);

    const AppFolderPaths &paths() const { return m_paths; }
    void redirectConsoleLogToDocumentFolder();
    void setFolderPaths();
    void setCachePaths();
    void checkFolders();
    bool canWriteFileAtPath(const QString &path, QString *error = nullptr);
    void checkDebugLogSize();
    // Controllers with a debug switch register how to turn it off, so a
    // runaway debug log can silence them (rig, rotor, WSJT-X listener).
    void registerDebugSwitch(const QString &name, std::function<void(bool)> setDebugState);

    // The cache file of a key: the key reduced to a safe file name; empty
    // for an empty key.
    QString cachePath(CacheKind kind, const QString &key) const;
    // The reference files shipped with the program.
    static QString shippedDataFilesPath();

private:
    void createFolders(std::initializer_list<const QString *> folders);

    std::function<void(int)> m_terminate;
    Notify m_notify;
    AppFolderPaths m_paths;
    std::vector<std::pair<QString, std::function<void(bool)>>> m_debugSwitches;
};
