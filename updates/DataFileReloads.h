#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// What an update run needs of the program once a file has been refreshed:
// the owners' loaders, the queues they run on and the shell's flags. The
// application delegate implements it; every loader defaults to nothing, so a
// host without, say, a map leaves that one out.
class DataFileReloads
{
public:
    virtual ~DataFileReloads() = default;

    // Queues; the defaults run the job at once (enough for tests).
    virtual void onReloadQueue(std::function<void()> job) { job(); }
    virtual void onMainQueue(std::function<void()> job) { job(); }
    virtual void onMainQueueAfter(int msecs, std::function<void()> job)
    {
        Q_UNUSED(msecs);
        job();
    }

    virtual bool shuttingDown() const { return false; }
    virtual void setUpdatingFiles(bool) {}
    virtual void checkFolders() {}
    virtual QString bandPlanPopupName() const { return {}; }
    virtual void databaseChanged(const QString &) {}
    // The "ding" that ends a visible run, played only with sounds on.
    virtual bool soundsOn() const { return false; }
    virtual void playDing() {}

    virtual void loadBearings() {}
    virtual void loadZips() {}
    virtual void loadCQSuggestions() {}
    virtual void loadITUSuggestions() {}
    virtual void loadCountries() {}           // with the map's labels and redraw
    virtual void loadGeoloc() {}
    virtual void loadRejectedPrefixes() {}
    virtual void loadSigPrefixes() {}
    virtual void loadCities() {}
    virtual void loadContests() {}
    virtual void loadCQZONEAwards() {}
    virtual void loadDXClusters() {}
    virtual void resetDxccCache() {}
    virtual void loadDxccs() {}
    virtual void loadClubLogCountries() {}
    virtual void loadDXCCAwards() {}
    virtual void loadPropagationURLs() {}
    virtual void loadIotaAwards() {}
    virtual void fillInIotaStats() {}
    virtual void loadBandPlanPopup() {}
    virtual void loadBandPlan(const QString &) {}
    virtual void loadCustomerList() {}
    virtual void loadSummits() {}
    virtual void loadCWops() {}
    virtual void loadParks() {}
    virtual void loadLotw() {}
    virtual void loadSkccs() {}
    virtual void loadeQSL_AG() {}
};
