#pragma once

#include "updates/ProgramUpdates.h"
#include "updates/ProgramUpdatesHost.h"

class AppController;
class UpdateSettings;

// The delegate's side of the program and data-file updates: its queues,
// folders and flags, the update check box, and the reloads of refreshed files
// by the controllers that own them. A controller not part of the program yet
// answers through its null stand-in; the file is still saved and loaded at the
// next start.
class AppUpdatesHost : public ProgramUpdatesHost
{
public:
    explicit AppUpdatesHost(AppController &app);

    // The update settings' servers ("update_server_url",
    // "lotw_activity_server_url", "skcc_list_server_url",
    // "eqsl_ag_list_server_url", "master_scp_server_url"), each empty one
    // falling back to the built-in default.
    static DataFileSources dataFileSources(const UpdateSettings &settings);
    // The sources' settings, the installer's path and the file of extra
    // authorities (a PEM file of authorities trusted besides the system's,
    // for a private server).
    static ProgramUpdates::Settings programUpdateSettings(const UpdateSettings &settings);

    // Queues and folders.
    const AppFolderPaths &paths() const override;
    void onReloadQueue(std::function<void()> job) override;
    void onMainQueue(std::function<void()> job) override;
    void onMainQueueAfter(int msecs, std::function<void()> job) override;
    void onUpdateQueue(std::function<void()> job) override;
    void onBackgroundQueueAfter(int msecs, std::function<void()> job) override;

    // Flags and settings.
    bool checkForUpdatesEnabled() const override;
    void setCheckForUpdatesEnabled(bool on) override;
    void postNotification(const QString &title, const QString &body) override;
    bool midnightActionScheduled() const override;
    void setMidnightActionScheduled(bool scheduled) override;
    void showAutoUpdateStatus(const QString &text) override;
    bool shuttingDown() const override;
    void setUpdatingFiles(bool updating) override;
    void checkFolders() override;
    QString bandPlanPopupName() const override;
    void databaseChanged(const QString &caller) override;
    bool soundsOn() const override;
    void playDing() override;

    // Reloads.
    void loadBearings() override;
    void loadZips() override;
    void loadCQSuggestions() override;
    void loadITUSuggestions() override;
    void loadCountries() override;
    void loadGeoloc() override;
    void loadRejectedPrefixes() override;
    void loadSigPrefixes() override;
    void loadDXClusters() override;
    void loadCQZONEAwards() override;
    void loadDXCCAwards() override;
    void loadPropagationURLs() override;
    void loadIotaAwards() override;
    void fillInIotaStats() override;
    void loadCustomerList() override;
    void loadCities() override;
    void resetDxccCache() override;
    void loadDxccs() override;
    void loadClubLogCountries() override;
    void loadSummits() override;
    void loadCWops() override;
    void loadParks() override;
    void loadLotw() override;
    void loadSkccs() override;
    void loadeQSL_AG() override;
    void loadBandPlanPopup() override;
    void loadBandPlan(const QString &name) override;
    void loadContests() override;

private:
    AppController &m_app;
};
