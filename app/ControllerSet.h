#pragma once

class AwardsControl;
class BandsControl;
class ClusterControl;
class DetachedWindowsControl;
class EntryPanelControl;
class ListenersControl;
class LogWindowControl;
class LookupControl;
class MapsControl;
class ModeMappingControl;
class PeerServerControl;
class QslCardControl;
class RigControl;
class RigExtrasControl;
class RotorControl;
class SchedulesControl;
class SdrSpotsControl;
class SpotHistoryControl;
class SpotStoreControl;
class SpotTableControl;
class StationReferenceNames;
class UpdateChecksControl;
class UtcClockControl;
class WatchedCallsControl;

// The controllers the delegate calls, one pointer per kind. Whoever creates a
// controller (the composition root, or a test with a fake) sets its pointer on
// the main thread before the controllers start; the delegate does not own them.
// A null pointer means the controller is not there: its start-up and shut-down
// steps are left out whole, and its duties answer as its null object does.
struct ControllerSet
{
    RigControl *rig = nullptr;
    RigExtrasControl *rigExtras = nullptr;
    RotorControl *rotor = nullptr;
    ClusterControl *cluster = nullptr;
    SpotTableControl *spotTable = nullptr;
    WatchedCallsControl *watchedCalls = nullptr;
    BandsControl *bands = nullptr;
    SpotStoreControl *spotStore = nullptr;
    SpotHistoryControl *spotHistory = nullptr;
    SdrSpotsControl *sdrSpots = nullptr;
    MapsControl *maps = nullptr;
    AwardsControl *awards = nullptr;
    QslCardControl *qslCard = nullptr;
    LookupControl *lookup = nullptr;
    SchedulesControl *schedules = nullptr;
    EntryPanelControl *entryPanel = nullptr;
    LogWindowControl *logWindow = nullptr;
    ListenersControl *listeners = nullptr;
    PeerServerControl *peerServer = nullptr;
    ModeMappingControl *modeMapping = nullptr;
    UtcClockControl *utcClock = nullptr;
    DetachedWindowsControl *detachedWindows = nullptr;
    // Filled by the delegate itself (program updates, reference data) unless
    // set before.
    UpdateChecksControl *updateChecks = nullptr;
    StationReferenceNames *referenceNames = nullptr;
};

// The controller, or the null object of its kind when it is absent.
template <typename Null, typename Interface>
Interface &orNull(Interface *controller)
{
    static Null none;
    return controller ? *controller : none;
}
