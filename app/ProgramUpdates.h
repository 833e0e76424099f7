#pragma once

#include "app/DataFileUpdateRun.h"
#include "app/DataFileUpdater.h"
#include "app/ProgramUpdatesHost.h"
#include "app/UpdateChecksControl.h"
#include "app/UpdateProgress.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class UpdateSettings;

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
        // The sources' settings, the installer's path and the file of extra
        // authorities (a PEM file of authorities trusted besides the
        // system's, for a private server).
        static Settings fromSettings(const UpdateSettings &settings);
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
    // newer; askedByUser also tells when the server could not be reached.
    // Blocks; runs on the update queue.
    void checkForUpdates(bool askedByUser = false);
    // The user's command: the same check, queued on the update queue.
    void checkForUpdatesCommand();
    // One data-file run; with a panel it is visible. Blocks; update queue.
    int checkForUpdatedFilesThread(UpdateProgress *progress = nullptr);

    // Schedules the nightly update for the next local midnight (main queue).
    void scheduleMidnightAction() override;
    void doMidnightAction();

    // The user's command: a visible run on the update queue with the panel.
    void updateInternetFiles();
    // The user's command: the installer into the Downloads folder (fetched on
    // the background queue, so the window stays alive).
    void downloadApplication();

    // True when the published text names a version above the running one
    // (a beta counts 0.01 below its short version).
    static bool isNewerVersion(const QByteArray &published, const QString &shortVersion,
                               const QString &buildVersion);
    static QDateTime nextLocalMidnight(const QDateTime &now);
    QString installerFileName() const;

private:
    void reportFailedFiles(const QStringList &files);
    void reportFailedCheck(const DataFileUpdater::Fetch &fetch);
    void midnightArrived();
    void runNightlyUpdate();

    ProgramUpdatesHost &m_host;
    Settings m_settings;
    UpdateProgress *m_panel = nullptr;
    RandomDelay m_randomDelay;
};
