#pragma once

#include "updates/DataFileUpdateRun.h"
#include "updates/DataFileUpdater.h"
#include "updates/ProgramUpdatesHost.h"
#include "updates/UpdateChecksControl.h"
#include "updates/UpdateProgress.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// The program's own updates: the version check, the data-file runs (at
// start-up, after midnight and on the user's command) and the download of the
// installer. Blocking network work runs on the host's update or background
// queue; the panel and the alerts are touched from the main queue only.
class ProgramUpdates : public UpdateChecksControl
{
public:
    struct Settings
    {
        DataFileSources sources;
        DataFileUpdater::Settings dataFiles;       // 30 s idle, 45 s whole
        DataFileUpdater::Settings versionCheck;    // 15 s
        DataFileUpdater::Settings installer;       // 60 s idle, no overall limit
        // Below the maker's base; the installer keeps the name "Vellumar.<ext>".
        QString installerPath = QStringLiteral("files/Vellumar.deb");

        Settings();
    };
    // Seconds to wait before the nightly run, so clients spread out.
    using RandomDelay = std::function<double()>;

    explicit ProgramUpdates(ProgramUpdatesHost &host, Settings settings = Settings());

    void setProgressPanel(UpdateProgress *panel) { m_panel = panel; }
    void setRandomDelay(RandomDelay delay) { m_randomDelay = std::move(delay); }

    // The start-up job (queued on the update queue 5 s after the controllers
    // have started): the version check, then a silent data-file run.
    void startupUpdateCheck() override;
    // Fetches the published version and offers the download page when it is
    // newer; an unreadable version file raises "Server Error", an unreachable
    // server posts a notification at start and an alert from the menu.
    // calledFromMenu also says when the program is up to date. Blocks; runs on the update queue.
    void checkForUpdates(bool calledFromMenu = false);
    // The user's command: the same check, queued on the update queue.
    void checkForUpdatesCommand();
    // One data-file run; with a panel it is visible. Blocks; update queue.
    int checkForUpdatedFilesThread(UpdateProgress *progress = nullptr);

    // Schedules the nightly update for the next local midnight (main queue).
    void scheduleMidnightAction() override;
    // The update check box: stores its state; turned on, arms the nightly update.
    void checkForUpdatesCheckBoxChanged(bool on);
    void doMidnightAction();

    // The user's command: a visible run on the update queue with the panel.
    void updateInternetFiles();
    // The user's command: the installer into the Downloads folder (fetched on
    // the background queue, so the window stays alive).
    void downloadApplication();

    // Versions are compared rounded to two decimals (in single precision).
    static double roundedVersion(double version);
    // The short version as a number, 0.01 lower for a beta (a "b" in the build version).
    static double runningVersion(const QString &shortVersion, const QString &buildVersion);
    // The version file's number, ignoring what is not a digit at either end; 0 when unreadable.
    static double latestVersion(const QByteArray &published);
    // True when the published text names a version above the running one.
    static bool isNewerVersion(const QByteArray &published, const QString &shortVersion,
                               const QString &buildVersion);
    static QDateTime nextLocalMidnight(const QDateTime &now);
    QString installerFileName() const;

private:
    void reportFailedFiles(const QStringList &files);
    void reportUnreachableServer(const DataFileUpdater::Fetch &fetch, bool calledFromMenu);
    void presentVersionAnswer(bool calledFromMenu, double running, double latest);
    void midnightArrived();
    void runNightlyUpdate();

    ProgramUpdatesHost &m_host;
    Settings m_settings;
    UpdateProgress *m_panel = nullptr;
    RandomDelay m_randomDelay;
};
