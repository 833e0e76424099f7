#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class AppController;
class FeatureSwitchFetch;
class QBDXCCController;
class QBGeolocController;
class StationReferenceNames;

// The start of the run after waking: the finished-launching diagnostics and
// listeners, the feature switches, and the ordered start of every controller
// with the log file last, then the jobs deferred to later (update checks,
// the station spot, cache and debug-log maintenance). Owns the reference data
// services it starts.
class StartupSequence : public QObject
{
    Q_OBJECT

public:
    explicit StartupSequence(AppController &app);
    ~StartupSequence() override;

    void applicationDidFinishLaunching();
    void setMachineDiagnosticsEnabled(bool enabled) { m_machineDiagnostics = enabled; }
    void logMachineDiagnostics();
    void checkServerSwitchesAndStartControllers();
    void applyFeatureSwitches(const QString &switches);
    QString featureSwitches() const { return m_featureSwitches; }
    // The fixed order of the start; a controller joins it with one row.
    void startControllers();
    void loadTabs();
    void checkLookupCacheSizes();
    quint64 qrzXmlCacheSize() const { return m_qrzXmlCacheSize.load(); }
    quint64 qrzcqXmlCacheSize() const { return m_qrzcqXmlCacheSize.load(); }
    quint64 tarnlicCacheSize() const { return m_tarnlicCacheSize.load(); }
    quint64 hamQthCacheSize() const { return m_hamQthCacheSize.load(); }
    quint64 hamCallCacheSize() const { return m_hamCallCacheSize.load(); }
    QBDXCCController *dxccController() const { return m_dxccController.get(); }
    QBGeolocController *geolocController() const { return m_geolocController.get(); }
    // Before the log goes: no feature-switch answer, no log snapshots for the
    // reference data.
    void releaseLogSnapshots();
    void resetLookupCacheSizes();

private:
    void runMachineDiagnostic(const QString &commandLine);
    void startDxccController();
    void startGeolocController();
    void startLogController();
    void scheduleUpdateChecks(bool checkForUpdates);
    void scheduleShowMyStation();
    void startDeferredJobs();

    AppController &m_app;
    bool m_machineDiagnostics = true;
    QString m_featureSwitches;
    bool m_startControllersQueued = false;
    std::unique_ptr<FeatureSwitchFetch> m_featureSwitchFetch;
    std::shared_ptr<QBDXCCController> m_dxccController;
    std::shared_ptr<QBGeolocController> m_geolocController;
    std::unique_ptr<StationReferenceNames> m_dxccReferenceNames;
    std::atomic<quint64> m_qrzXmlCacheSize{101};
    std::atomic<quint64> m_qrzcqXmlCacheSize{101};
    std::atomic<quint64> m_hamCallCacheSize{101};
    std::atomic<quint64> m_hamQthCacheSize{101};
    std::atomic<quint64> m_tarnlicCacheSize{101};
};
