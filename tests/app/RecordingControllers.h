#pragma once

// Controllers for the delegate's tests: each call is recorded as "<controller>.<method>"
// (with a bool argument as ":1" or ":0") and queries give the answer set in their field.

#include "app/NullDetachedWindowsControl.h"
#include "updates/NullUpdateChecksControl.h"
#include "clock/NullUtcClockControl.h"
#include "awards/NullAwardsControl.h"
#include "integration/NullListenersControl.h"
#include "rig/core/NullModeMappingControl.h"
#include "integration/NullPeerServerControl.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/window/NullLogWindowControl.h"
#include "log/exchange/NullQslCardControl.h"
#include "lookup/NullLookupControl.h"
#include "maps/NullMapsControl.h"
#include "rig/core/NullRigControl.h"
#include "rig/extras/NullRigExtrasControl.h"
#include "rotor/NullRotorControl.h"
#include "schedules/NullSchedulesControl.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"
#include "spots/views/NullWatchedCallsControl.h"
#include "app/AppController.h"
#include "platform/DispatchQueue.h"
#include "tests/app/CallRecorder.h"
#include "tests/support/TestWait.h"

// Queries leave no entry, so a test that compares the whole list of calls is not disturbed by how
// often the rig is asked for its state.
struct RecordingRigControl : NullRigControl
{
    explicit RecordingRigControl(CallRecorder &recorder) : calls(recorder) {}
    // Held by reference. Giving several fakes the same recorder puts their calls in one list,
    // which is what makes the order between controllers testable.
    CallRecorder &calls;
    void startRadioController() override { calls.add(QStringLiteral("rig.startRadioController")); }
    void heartbeat() override { calls.add(QStringLiteral("rig.heartbeat")); }
    // The list of ports is dropped from the entry: an added port gives "rig.portsChanged:1" and a
    // removed one "rig.portsChanged:0", whatever its name.
    void portsChanged(bool added, const QStringList &) override { calls.add(QStringLiteral("rig.portsChanged") + QLatin1String(added ? ":1" : ":0")); }
    void updateSymLinks() override { calls.add(QStringLiteral("rig.updateSymLinks")); }
    void shutDown() override { calls.add(QStringLiteral("rig.shutDown")); }
    // Empty until the test sets it. The rig name test sets "FT-991A" here and expects that text in
    // my_rig.
    QString radioNameToLogAnswer{};
    QString radioNameToLog() const override { return radioNameToLogAnswer; }
    // Starts as true, unlike the other bool answers in these fakes, so a test for a disabled rig
    // has to set it to false.
    bool rigControlEnabledAnswer = true;
    bool rigControlEnabled() const override { return rigControlEnabledAnswer; }
    // Starts at zero, which in a contact record counts as a missing power, so a test that wants a
    // power filled in must set a value.
    double stationPowerAnswer{};
    double stationPower() const override { return stationPowerAnswer; }
    QString modeToStringAnswer{};
    // The mode number is ignored, so one answer serves all modes until the test changes it.
    QString modeToString(int) const override { return modeToStringAnswer; }
};

// Uses its own prefix "rigExtras", which keeps its entries apart from those of the rig controller
// in a shared recorder.
struct RecordingRigExtrasControl : NullRigExtrasControl
{
    explicit RecordingRigExtrasControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startMemoriesController() override { calls.add(QStringLiteral("rigExtras.startMemoriesController")); }
    void startScanListController() override { calls.add(QStringLiteral("rigExtras.startScanListController")); }
};

// Has portsChanged and shutDown in common with the rig fake. The prefix is what tells which of the
// two was reached.
struct RecordingRotorControl : NullRotorControl
{
    explicit RecordingRotorControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startRotorController() override { calls.add(QStringLiteral("rotor.startRotorController")); }
    void openBearingHUD() override { calls.add(QStringLiteral("rotor.openBearingHUD")); }
    // One change of ports reported to both controllers leaves two entries, for example
    // "rig.portsChanged:1" and "rotor.portsChanged:1", in the order of the calls.
    void portsChanged(bool added, const QStringList &) override { calls.add(QStringLiteral("rotor.portsChanged") + QLatin1String(added ? ":1" : ":0")); }
    void shutDown() override { calls.add(QStringLiteral("rotor.shutDown")); }
};

// The timer methods only leave an entry. No login or reconnect follows from them, so a test sets
// the resulting state itself.
struct RecordingClusterControl : NullClusterControl
{
    explicit RecordingClusterControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startClusterController() override { calls.add(QStringLiteral("cluster.startClusterController")); }
    void openCluster() override { calls.add(QStringLiteral("cluster.openCluster")); }
    void loginTimeoutTimer() override { calls.add(QStringLiteral("cluster.loginTimeoutTimer")); }
    void oneSecondTimer() override { calls.add(QStringLiteral("cluster.oneSecondTimer")); }
    void reconnectTimer() override { calls.add(QStringLiteral("cluster.reconnectTimer")); }
    void shutDown() override { calls.add(QStringLiteral("cluster.shutDown")); }
    void loadSigPrefixes() override { calls.add(QStringLiteral("cluster.loadSigPrefixes")); }
    void loadDXClusters() override { calls.add(QStringLiteral("cluster.loadDXClusters")); }
    // Independent of loggedInAnswer: setting a call does not log the fake in, and logging it in
    // does not supply a call.
    QString telnetCallSignAnswer{};
    QString telnetCallSign() const override { return telnetCallSignAnswer; }
    bool loggedInAnswer{};
    bool loggedIn() const override { return loggedInAnswer; }
    // The line is added unchanged after the colon, so an empty line still leaves
    // "cluster.sendClusterSpot:".
    void sendClusterSpot(const QString &line) override { calls.add(QStringLiteral("cluster.sendClusterSpot:") + line); }
};

// Its oneSecondTimer has namesakes in the cluster and spot history fakes, so expectations need the
// full text with the prefix.
struct RecordingSpotTableControl : NullSpotTableControl
{
    explicit RecordingSpotTableControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startClusterTable() override { calls.add(QStringLiteral("spotTable.startClusterTable")); }
    void oneSecondTimer() override { calls.add(QStringLiteral("spotTable.oneSecondTimer")); }
    // The spot store fake has a method of the same name that takes a spot. This one is recorded as
    // "spotTable", that one as "spotStore".
    void displayModifiedSpotsListOnMainQueue() override { calls.add(QStringLiteral("spotTable.displayModifiedSpotsListOnMainQueue")); }
    void shutDown() override { calls.add(QStringLiteral("spotTable.shutDown")); }
};

struct RecordingWatchedCallsControl : NullWatchedCallsControl
{
    explicit RecordingWatchedCallsControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    // Leaves windowVisibleAnswer alone. A test that needs the window to count as open afterwards
    // must set that field too.
    void showWindow() override { calls.add(QStringLiteral("watchedCalls.showWindow")); }
    bool windowVisibleAnswer{};
    bool windowVisible() const override { return windowVisibleAnswer; }
    void setWindowFloating(bool floating) override { calls.add(QStringLiteral("watchedCalls.setWindowFloating") + QLatin1String(floating ? ":1" : ":0")); }
    void setDXpeditionTimeInterval() override { calls.add(QStringLiteral("watchedCalls.setDXpeditionTimeInterval")); }
    void refreshWatchedCalls() override { calls.add(QStringLiteral("watchedCalls.refreshWatchedCalls")); }
    void loadTrackList() override { calls.add(QStringLiteral("watchedCalls.loadTrackList")); }
    // The spot is neither named in the entry nor kept, so the fake does not prolong its life.
    void spotStored(const std::shared_ptr<DXSpotObject> &) override { calls.add(QStringLiteral("watchedCalls.spotStored")); }
};

struct RecordingBandsControl : NullBandsControl
{
    explicit RecordingBandsControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startBandsController() override { calls.add(QStringLiteral("bands.startBandsController")); }
    // Records the request without changing detachedBandsActiveAnswer, so the bands do not count as
    // detached until the test says so.
    void handleDetachedBands(bool detached) override { calls.add(QStringLiteral("bands.handleDetachedBands") + QLatin1String(detached ? ":1" : ":0")); }
    bool detachedBandsActiveAnswer{};
    bool detachedBandsActive() const override { return detachedBandsActiveAnswer; }
    // The argument is not part of the entry. A test can tell that the maps were recalculated, but
    // not for which value.
    void calculateAllBandsWorkedMaps(const QString &) override { calls.add(QStringLiteral("bands.calculateAllBandsWorkedMaps")); }
};

struct RecordingSpotStoreControl : NullSpotStoreControl
{
    explicit RecordingSpotStoreControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    bool ageSpotsAnswer{};
    // Leaves no entry although it is not a plain query. A test has to judge this call by what the
    // caller does with the answer.
    bool ageSpots() override { return ageSpotsAnswer; }
    void ageAlarms() override { calls.add(QStringLiteral("spotStore.ageAlarms")); }
    void loadSessionSpots() override { calls.add(QStringLiteral("spotStore.loadSessionSpots")); }
    void saveSessionsSpots() override { calls.add(QStringLiteral("spotStore.saveSessionsSpots")); }
    void loadCustomerList() override { calls.add(QStringLiteral("spotStore.loadCustomerList")); }
    // A spot whose combinedCallsign is K1ABC, added with display true, gives
    // "spotStore.addSpotToList:K1ABC:1"; with display false the last part is 0. The spot is
    // dereferenced, so it must not be null.
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) override
    {
        calls.add(QStringLiteral("spotStore.addSpotToList:%1:%2").arg(spot->combinedCallsign).arg(display));
    }
    // Drops the spot, unlike addSpotToList, so the entry does not tell which spot was shown.
    void displayModifiedSpotsListOnMainQueue(const std::shared_ptr<DXSpotObject> &) override
    {
        calls.add(QStringLiteral("spotStore.displayModifiedSpotsListOnMainQueue"));
    }
};

// Start, tick and shutdown are recorded alike, so their order against the other controllers can be
// checked from one list.
struct RecordingSpotHistoryControl : NullSpotHistoryControl
{
    explicit RecordingSpotHistoryControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startupHistoryController() override { calls.add(QStringLiteral("spotHistory.startupHistoryController")); }
    void oneSecondTimer() override { calls.add(QStringLiteral("spotHistory.oneSecondTimer")); }
    void shutDown() override { calls.add(QStringLiteral("spotHistory.shutDown")); }
};

struct RecordingSdrSpotsControl : NullSdrSpotsControl
{
    explicit RecordingSdrSpotsControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    // Separate from flexOpenForSpotsAnswer, so a test can open either radio alone and check that
    // just the matching reload is made.
    bool sunSDROpenForSpotsAnswer{};
    bool sunSDROpenForSpots() const override { return sunSDROpenForSpotsAnswer; }
    void reloadSunSDRSpots() override { calls.add(QStringLiteral("sdrSpots.reloadSunSDRSpots")); }
    bool flexOpenForSpotsAnswer{};
    bool flexOpenForSpots() const override { return flexOpenForSpotsAnswer; }
    void reloadSmartSDRSpots() override { calls.add(QStringLiteral("sdrSpots.reloadSmartSDRSpots")); }
    // There is no answer field for qbsdr as there is for the other two, so a test cannot switch
    // its state through this fake.
    void reloadqbsdrSpots() override { calls.add(QStringLiteral("sdrSpots.reloadqbsdrSpots")); }
    void bandPlanNotification() override { calls.add(QStringLiteral("sdrSpots.bandPlanNotification")); }
    void resetSmartSDRSpots() override { calls.add(QStringLiteral("sdrSpots.resetSmartSDRSpots")); }
    void resetSunSDRSpots() override { calls.add(QStringLiteral("sdrSpots.resetSunSDRSpots")); }
    void resetQbsdrSpotsNotification() override { calls.add(QStringLiteral("sdrSpots.resetQbsdrSpotsNotification")); }
};

struct RecordingMapsControl : NullMapsControl
{
    explicit RecordingMapsControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void readCountryBoundaries() override { calls.add(QStringLiteral("maps.readCountryBoundaries")); }
    void handleDetachedMap(bool detached) override { calls.add(QStringLiteral("maps.handleDetachedMap") + QLatin1String(detached ? ":1" : ":0")); }
    void start3DMapController() override { calls.add(QStringLiteral("maps.start3DMapController")); }
    void start2DMapController() override { calls.add(QStringLiteral("maps.start2DMapController")); }
    void startWebMapController() override { calls.add(QStringLiteral("maps.startWebMapController")); }
    // Only the fact of the call is kept. The spot is not read, so a null pointer does no harm
    // here.
    void showStationSpot(const std::shared_ptr<const DXSpotObject> &) override
    {
        calls.add(QStringLiteral("maps.showStationSpot"));
    }
    void map2DShutDown() override { calls.add(QStringLiteral("maps.map2DShutDown")); }
    void map3DShutDown() override { calls.add(QStringLiteral("maps.map3DShutDown")); }
    void webMapShutDown() override { calls.add(QStringLiteral("maps.webMapShutDown")); }
    void setAllowStaticMaps(bool allowed) override { calls.add(QStringLiteral("maps.setAllowStaticMaps") + QLatin1String(allowed ? ":1" : ":0")); }
    // Only the first flag reaches the entry: (true, false) and (true, true) both give
    // "maps.setSnapshotMenuItemsEnabled:1".
    void setSnapshotMenuItemsEnabled(bool twoD, bool) override { calls.add(QStringLiteral("maps.setSnapshotMenuItemsEnabled") + QLatin1String(twoD ? ":1" : ":0")); }
    // Both arguments are dropped, so switching a map on and switching it off leave the same entry.
    void setMapActive(int, bool) override { calls.add(QStringLiteral("maps.setMapActive")); }
    void readLocationPrefs() override { calls.add(QStringLiteral("maps.readLocationPrefs")); }
    // The coordinates are not recorded. Two moves of the station look alike, but their number can
    // still be counted.
    void stationPositionChanged(double, double) override { calls.add(QStringLiteral("maps.stationPositionChanged")); }
    bool fullScreenMapVisibleAnswer{};
    bool fullScreenMapVisible() const override { return fullScreenMapVisibleAnswer; }
    // Does not reset fullScreenMapVisibleAnswer. Code that asks again after leaving full screen
    // still gets the old answer until the test changes it.
    void exitFullScreenMapMode() override { calls.add(QStringLiteral("maps.exitFullScreenMapMode")); }
    void arrangeCountryLabels() override { calls.add(QStringLiteral("maps.arrangeCountryLabels")); }
    void loadPropagationURLs() override { calls.add(QStringLiteral("maps.loadPropagationURLs")); }
    bool detachedMapActiveAnswer{};
    bool detachedMapActive() const override { return detachedMapActiveAnswer; }
};

// Each award list has its own entry, so a test can notice a single one that was not loaded.
struct RecordingAwardsControl : NullAwardsControl
{
    explicit RecordingAwardsControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void loadDXCCAwards() override { calls.add(QStringLiteral("awards.loadDXCCAwards")); }
    void loadIotaAwards() override { calls.add(QStringLiteral("awards.loadIotaAwards")); }
    void loadCQZONEAwards() override { calls.add(QStringLiteral("awards.loadCQZONEAwards")); }
    void loadStateAwards() override { calls.add(QStringLiteral("awards.loadStateAwards")); }
};

// Drawing leaves an entry and nothing else, so no card has to be set up for the test.
struct RecordingQslCardControl : NullQslCardControl
{
    explicit RecordingQslCardControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void drawQSL() override { calls.add(QStringLiteral("qslCard.drawQSL")); }
    void shutDown() override { calls.add(QStringLiteral("qslCard.shutDown")); }
};

struct RecordingLookupControl : NullLookupControl
{
    explicit RecordingLookupControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startLookupController() override { calls.add(QStringLiteral("lookup.startLookupController")); }
    // Starts empty, which is not the same as the text "None". The window title tests expect the
    // callbook part to vanish for an empty first name and to read "No Call Book" for "None".
    QString primaryLookupServiceNameAnswer{};
    QString primaryLookupServiceName() const override { return primaryLookupServiceNameAnswer; }
    QString secondaryLookupServiceNameAnswer{};
    QString secondaryLookupServiceName() const override { return secondaryLookupServiceNameAnswer; }
};

// The periodic calls and savePrefs have no effect beyond their entry, so preferences are not
// written through this fake.
struct RecordingEntryPanelControl : NullEntryPanelControl
{
    explicit RecordingEntryPanelControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void cacheStatisticsTimer() override { calls.add(QStringLiteral("entryPanel.cacheStatisticsTimer")); }
    void checkTimeOn() override { calls.add(QStringLiteral("entryPanel.checkTimeOn")); }
    void savePrefs() override { calls.add(QStringLiteral("entryPanel.savePrefs")); }
    // The flag is part of the entry, so allowing and forbidding local weather can be told apart.
    void setAllowLocalWeather(bool allowed) override { calls.add(QStringLiteral("entryPanel.setAllowLocalWeather") + QLatin1String(allowed ? ":1" : ":0")); }
    void shutDown() override { calls.add(QStringLiteral("entryPanel.shutDown")); }
};

struct RecordingLogWindowControl : NullLogWindowControl
{
    explicit RecordingLogWindowControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void upgradeWarning() override { calls.add(QStringLiteral("logWindow.upgradeWarning")); }
    void handleDetachedLog(bool detached) override { calls.add(QStringLiteral("logWindow.handleDetachedLog") + QLatin1String(detached ? ":1" : ":0")); }
    void startReportDataSource() override { calls.add(QStringLiteral("logWindow.startReportDataSource")); }
    // Independent of detachedLogActiveAnswer, and handleDetachedLog changes neither, so a test can
    // set up any mix of the two states.
    bool logPanelActiveAnswer{};
    bool logPanelActive() const override { return logPanelActiveAnswer; }
    void logSelectedPanel() override { calls.add(QStringLiteral("logWindow.logSelectedPanel")); }
    bool detachedLogActiveAnswer{};
    bool detachedLogActive() const override { return detachedLogActiveAnswer; }
};

// Starting and stopping have separate entries for wakeup, WSJTX_UDP and WSJT_TCP, so a test can
// match each start with its stop.
struct RecordingListenersControl : NullListenersControl
{
    explicit RecordingListenersControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startListeningForWakeup() override { calls.add(QStringLiteral("listeners.startListeningForWakeup")); }
    void startListeningForWSJTX_UDP() override { calls.add(QStringLiteral("listeners.startListeningForWSJTX_UDP")); }
    void startListeningForWSJT_TCP() override { calls.add(QStringLiteral("listeners.startListeningForWSJT_TCP")); }
    void stopListeningForWakeup() override { calls.add(QStringLiteral("listeners.stopListeningForWakeup")); }
    void stopListeningForWSJTX_UDP() override { calls.add(QStringLiteral("listeners.stopListeningForWSJTX_UDP")); }
    void stopListeningForWSJT_TCP() override { calls.add(QStringLiteral("listeners.stopListeningForWSJT_TCP")); }
    // Value-initialised, so a test that does not set it still gets a defined status. Starting or
    // stopping a listener does not alter it.
    WsjtListenerStatus wsjtListenerStatusAnswer{};
    WsjtListenerStatus wsjtListenerStatus() const override { return wsjtListenerStatusAnswer; }
    void maintainWsjtCalls() override { calls.add(QStringLiteral("listeners.maintainWsjtCalls")); }
};

struct RecordingPeerServerControl : NullPeerServerControl
{
    explicit RecordingPeerServerControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    // Not tied to stopServer or to connectedAnswer. After a recorded stop the server still counts
    // as running if the test had set it so.
    bool runningAnswer{};
    bool running() const override { return runningAnswer; }
    void restartServerTimer() override { calls.add(QStringLiteral("peerServer.restartServerTimer")); }
    bool connectedAnswer{};
    bool connected() const override { return connectedAnswer; }
    void disconnectRemoteService() override { calls.add(QStringLiteral("peerServer.disconnectRemoteService")); }
    void stopServer() override { calls.add(QStringLiteral("peerServer.stopServer")); }
    // The frequency is written with five decimals, so 14.0742 on 20M in FT8 with power 100 gives
    // "peerServer.radioReport:14.07420 20M FT8 100". Fixed decimals keep the expected text stable,
    // but differences below 0.00001 MHz can be lost. The final bool is not recorded.
    void radioReport(double megahertz, const QString &band, const QString &mode, const QString &power,
                     bool) override
    {
        calls.add(QStringLiteral("peerServer.radioReport:%1 %2 %3 %4")
                      .arg(QString::asprintf("%0.5f", megahertz), band, mode, power));
    }
    // Fields are parted by bars because an entity name may contain spaces. Empty fields keep their
    // place: W1AW at 7.074 with no time or first name, United States and beam 45 gives
    // "peerServer.lookupReport:W1AW||7.07400||United States|45".
    void lookupReport(const QString &call, const QString &time, double megahertz, const QString &firstName,
                      const QString &entityName, const QString &beam) override
    {
        calls.add(QStringLiteral("peerServer.lookupReport:%1|%2|%3|%4|%5|%6")
                      .arg(call, time, QString::asprintf("%0.5f", megahertz), firstName, entityName, beam));
    }
};

// Shares the shutDown name with several other fakes; the entry "modeMapping.shutDown" shows its
// place in the shutdown order.
struct RecordingModeMappingControl : NullModeMappingControl
{
    explicit RecordingModeMappingControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startupModeMapping() override { calls.add(QStringLiteral("modeMapping.startupModeMapping")); }
    void shutDown() override { calls.add(QStringLiteral("modeMapping.shutDown")); }
};

// checkSchedule starts no scheduled work here; the entry shows that the check was asked for.
struct RecordingSchedulesControl : NullSchedulesControl
{
    explicit RecordingSchedulesControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startSchedulesController() override { calls.add(QStringLiteral("schedules.startSchedulesController")); }
    void checkSchedule() override { calls.add(QStringLiteral("schedules.checkSchedule")); }
};

struct RecordingUtcClockControl : NullUtcClockControl
{
    explicit RecordingUtcClockControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    bool visibleAnswer{};
    bool visible() const override { return visibleAnswer; }
    // Recorded whatever visibleAnswer says, so a test can check that the caller itself holds back
    // ticks for a hidden clock.
    void tick() override { calls.add(QStringLiteral("utcClock.tick")); }
    void shutDown() override { calls.add(QStringLiteral("utcClock.shutDown")); }
};

// Saves no frames. The entry lets a test check that saving comes at the right point among the
// other calls.
struct RecordingDetachedWindowsControl : NullDetachedWindowsControl
{
    explicit RecordingDetachedWindowsControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void saveDetachedWindowFrames() override { calls.add(QStringLiteral("detachedWindows.saveDetachedWindowFrames")); }
};

// Starts no check and sets no timer; a test sees just that the two steps were requested, and in
// which order.
struct RecordingUpdateChecksControl : NullUpdateChecksControl
{
    explicit RecordingUpdateChecksControl(CallRecorder &recorder) : calls(recorder) {}
    CallRecorder &calls;
    void startupUpdateCheck() override { calls.add(QStringLiteral("updateChecks.startupUpdateCheck")); }
    void scheduleMidnightAction() override { calls.add(QStringLiteral("updateChecks.scheduleMidnightAction")); }
};
// Declared after the fakes it guards (and made before they are installed):
// stops the heart beat, lets the queued jobs that hold the fakes finish and
// gives the delegate back the controllers it had, before the fakes go.
class ControllerScope
{
public:
    explicit ControllerScope(AppController &app)
        : m_app(app)
        , m_saved(app.controllers())
    {
    }
    // A copy would run the destructor a second time and could restore the saved set while the test
    // still needs its fakes.
    ControllerScope(const ControllerScope &) = delete;
    ControllerScope &operator=(const ControllerScope &) = delete;
    ~ControllerScope()
    {
        // Comes first so that no further beat can queue new work behind the drains below.
        m_app.stopHeartbeatTimer();
        const AppControllerQueues &queues = m_app.queues();
        // A queue may be null, in which case there is nothing to wait for and it is skipped.
        for (const DispatchQueuePtr &queue : {queues.dbChanged, queues.spotStore, queues.update}) {
            if (queue)
                queue->drain(TestWait::limit);
        }
        // Drained after the other queues, because work finishing on those may post more to the
        // main queue, and that too has to run while the fakes are alive.
        DispatchQueue::main()->drain(TestWait::limit);
        // Comes last: jobs run by the drains above may still go through the controller slots and
        // must find the fakes there.
        m_app.controllers() = m_saved;
    }

private:
    // A reference, so the controller has to outlive the scope; the destructor still stops its
    // timer and uses its queues.
    AppController &m_app;
    ControllerSet m_saved;
};
