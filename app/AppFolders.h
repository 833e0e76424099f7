#pragma once

#include "core/AppFolderPaths.h"

#include <QString>
#include <QStringList>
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
    // The run's debug log is renamed at this size; this many files are kept.
    static constexpr qint64 debugLogRotateBytes = 10LL * 1024 * 1024;
    static constexpr int debugLogKeptFiles = 5;

    // The caches whose files are named after a key (a call sign or a place),
    // the five callbooks' reply caches among them.
    enum class CacheKind {
        DarkSkyWeather,
        OpenWeather,
        WeatherOnline,
        WeatherAPI,
        ApplePlaceMark,
        GeonamesTimeZone,
        EarthtoolsTimeZone,
        QrzXml,
        QrzCQXml,
        HamQTHXml,
        HamCall,
        TarnlicXml,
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
    // The reference files shipped with the program (band plans, prefix
    // lists, flags, map pictures, sounds), looked for in this order:
    //   1. <prefix>/share/vellumar/data_files, the program being
    //      <prefix>/bin/vellumar, as `cmake --install` lays them out;
    //   2. <source tree>/data_files, the tree the program was built from,
    //      so a build runs from its build folder without installing.
    // VELLUMAR_DATA_FILES, when set, names the one folder to use instead.
    // Empty when none of the folders exists.
    static QString shippedDataFilesPath();
    static QStringList shippedDataFilesFolders();
    static QStringList shippedDataFilesFolders(const QString &programFolder, const QString &sourceFolder);
    static QString firstExistingFolder(const QStringList &folders);
    // Tells the operator once, naming every folder looked in, when none of
    // them exists; a missing folder would otherwise show up file by file.
    static bool checkShippedDataFiles(const QStringList &folders);

private:
    void createFolders(std::initializer_list<const QString *> folders);
    void resolveNoteFolder();

    std::function<void(int)> m_terminate;
    Notify m_notify;
    AppFolderPaths m_paths;
    bool m_noteFolderResolved = false;
    std::vector<std::pair<QString, std::function<void(bool)>>> m_debugSwitches;
};
