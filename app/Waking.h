/*
 * Prepares the program before its controllers start and then keeps the state that this produced.
 * awakeFromNib drives the other steps and reports whether the launch may continue. Until it has
 * run, the lock accessors have nothing to refer to and the ports hold their initial values. The
 * setters let the appearance and the detached windows update the state later in the run.
 */
#pragma once

#include "app/AppController.h"
#include "core/Setting.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <atomic>
#include <memory>

// Forward declarations suffice for the unique_ptr members as long as the destructor stays in the
// source file.
class NamedLock;
class ReopenListener;

// Waking: the delegate's run state (queues, locks, containers), its
// observers and folders, the one-copy rule, the listeners' ports, the
// appearance and the preferences, before anything starts.
class Waking
{
public:
    explicit Waking(AppController &app);
    ~Waking();

    // Call once, before any lock accessor is used; on Quitting the caller must not carry on with
    // the launch.
    AppController::WakeResult awakeFromNib();
    void initVarsAndContainers();
    void setUpComms();
    void setUpAppearance();
    void loadAlarmSounds();
    static bool resetKeysHeld(Qt::KeyboardModifiers modifiers);
    void offerPreferencesReset();
    bool refuseSecondInstance();
    // False also when there was no session bus to ask, although the program then runs on.
    bool ownsInstanceName() const { return m_ownsInstanceName; }
    static QString versionFieldText(const QString &buildVersion, const QString &shortVersion);
    // The stored port when it lies in 1..65535, else the setting's default.
    static int portInRange(const Setting<int> &port);

    NamedLock &dxSpotsArrayLock() const { return *m_dxSpotsArrayLock; }
    NamedLock &vuccLock() const { return *m_vuccLock; }
    // The shared locks exist from the waking's containers step on.
    bool locksMade() const { return m_vuccLock != nullptr; }
    NamedLock &allSpotSetsLock() const { return *m_allSpotSetsLock; }
    NamedLock &alarmSpotsLock() const { return *m_alarmSpotsLock; }
    QDateTime startupTime() const { return m_startupTime; }
    int vlmrUdpPort() const { return m_vlmrUdpPort; }
    int n1mmUdpRadioPort() const { return m_n1mmUdpRadioPort; }
    // Atomic, so it can be read on one thread while another sets it.
    double vfoLoggingOffset() const { return m_vfoLoggingOffset.load(); }
    void setVfoLoggingOffset(double megahertz) { m_vfoLoggingOffset = megahertz; }
    QString deviceName() const { return m_deviceName; }
    QString osVersionString() const { return m_osVersionString; }
    bool darkWindows() const { return m_darkWindows; }
    // "Light", "Dark" or "System", as chosen at waking.
    QString darkWindowsChoice() const { return m_darkWindowsChoice; }
    // Stores the flag alone; neither the windows nor the stored settings change through it.
    void setDarkWindows(bool dark) { m_darkWindows = dark; }
    void setDarkWindowsChoice(const QString &choice) { m_darkWindowsChoice = choice; }
    double timeIntervalSeconds() const { return m_timeIntervalSeconds; }
    bool detachedMapsActive() const { return m_detachedMapsActive; }
    bool detachedLogActive() const { return m_detachedLogActive; }
    bool detachedBandsActive() const { return m_detachedBandsActive; }
    void setDetachedMapsActive(bool active) { m_detachedMapsActive = active; }
    void setDetachedLogActive(bool active) { m_detachedLogActive = active; }
    void setDetachedBandsActive(bool active) { m_detachedBandsActive = active; }

private:
    void setTabViewFonts();
    void logProcessor();

    AppController &m_app;
    // Null until initVarsAndContainers creates the four locks; they live as long as this object,
    // and the accessors hand out plain references.
    std::unique_ptr<NamedLock> m_dxSpotsArrayLock;
    std::unique_ptr<NamedLock> m_vuccLock;
    std::unique_ptr<NamedLock> m_allSpotSetsLock;
    std::unique_ptr<NamedLock> m_alarmSpotsLock;
    QDateTime m_startupTime;
    bool m_detachedMapsActive = false;
    bool m_detachedLogActive = false;
    bool m_detachedBandsActive = false;
    bool m_inFullScreenMode = false;
    double m_timeIntervalSeconds = 2592000.0;
    QString m_osVersionString;
    QString m_deviceName;
    std::atomic<double> m_vfoLoggingOffset{0.0};
    // Both ports keep these values until setUpComms replaces them with the checked settings.
    int m_vlmrUdpPort = 9932;
    int m_n1mmUdpRadioPort = 12060;
    bool m_darkWindows = false;
    QString m_darkWindowsChoice;
    bool m_ownsInstanceName = false;
    // Set only in the copy that acquired the instance name. Its callback uses this object, which
    // owns it.
    std::unique_ptr<ReopenListener> m_reopenListener;
};
