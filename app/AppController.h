#pragma once

#include "app/AppFolderPaths.h"

#include <QObject>
#include <functional>
#include <memory>

class MainWindow;

// The application delegate: owns the program's long-lived controllers for the
// whole run and is the facade through which they reach each other. Each
// subsystem declares, in its own folder, the small interface of what it uses
// of the delegate; AppController implements those interfaces and hands itself
// over when it creates the controller.
class AppController : public QObject
{
    Q_OBJECT

public:
    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Builds the main window and shows it.
    void start();

    MainWindow *mainWindow() const { return m_mainWindow.get(); }

    // Folders, caches and the debug log.
    const AppFolderPaths &paths() const { return m_paths; }
    void redirectConsoleLogToDocumentFolder();
    void setFolderPaths();
    void setCachePaths();
    void checkFolders();
    bool canWriteFileAtPath(const QString &path, QString *error = nullptr);
    void checkDebugLogSize();
    QString fullDarkSkyWeatherPath(const QString &key) const;
    QString fullOpenWeatherPath(const QString &key) const;
    QString fullWeatherOnlinePath(const QString &key) const;
    QString fullWeatherAPIPath(const QString &key) const;
    QString fullApplePlaceMarkPath(const QString &key) const;
    QString fullGeonamesTimeZonePath(const QString &key) const;
    QString fullEarthtoolsTimeZonePath(const QString &key) const;
    static bool cacheFileMissingOrOld(const QString &path, double days);
    static bool cacheFileOld(const QString &path, double days);

    // Controllers with a debug switch register how to turn it off, so a
    // runaway debug log can silence them (rig, rotor, WSJT-X listener).
    void registerDebugSwitch(const QString &name, std::function<void(bool)> setDebugState);

    void showNotificationWithTitle(const QString &title, const QString &informativeText,
                                   const QString &imagePath = QString());

    // How the program ends on a fatal start-up error; tests replace it.
    void setTerminateHandler(std::function<void(int status)> handler);

private:
    void terminate(int status);
    void createFolders(std::initializer_list<const QString *> folders);

    std::unique_ptr<MainWindow> m_mainWindow;
    AppFolderPaths m_paths;
    std::vector<std::pair<QString, std::function<void(bool)>>> m_debugSwitches;
    std::function<void(int)> m_terminate;
};
