// What loading and saving the preferences asks of the delegate.

#include "app/AppController.h"

#include "app/AppCallStack.h"
#include "app/AppRuntime.h"
#include "app/AppSetUpOperations.h"
#include "log/entry/CallStack.h"
#include "app/HeartBeat.h"
#include "app/AppStationLocation.h"
#include "station/StationProfiles.h"

#include "core/UserAlert.h"
#include "log/entry/EntryPanelControl.h"
#include "maps/NullMapsControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullWatchedCallsControl.h"

// The heart beat gets the new position first and must already exist, as it is not checked. The
// maps come second, and NullMapsControl takes the call when there is no map controller.
void AppController::stationPositionChanged(double latitude, double longitude)
{
    m_heartBeat->setStationPosition(latitude, longitude);
    orNull<NullMapsControl>(m_runtime->controllers.maps).stationPositionChanged(latitude, longitude);
}

void AppController::setDXpeditionTimeInterval()
{
    orNull<NullWatchedCallsControl>(m_runtime->controllers.watchedCalls).setDXpeditionTimeInterval();
}

void AppController::setWatchedCallsWindowFloating(bool floating)
{
    orNull<NullWatchedCallsControl>(m_runtime->controllers.watchedCalls).setWindowFloating(floating);
}

void AppController::ageSpotsPopupChanged()
{
    orNull<NullSpotStoreControl>(m_runtime->controllers.spotStore).ageSpotsPopupChanged();
}

// Before the set-up object exists the request is dropped without a sound or an error.
void AppController::playSystemSound(int index)
{
    if (m_setUp)
        m_setUp->alertSounds().playSystemSound(index);
}

// The list is passed on as a bare pointer, and nothing is loaded while there is no call stack.
void AppController::loadPopupFromStackObjectArray(const QList<StackObject> *entries)
{
    if (m_callStack)
        m_callStack->stack().loadPopupFromStackObjectArray(entries);
}

// The station profiles read their preferences before the maps do; keep this order, so that the
// maps' turn comes after the station side has been refreshed.
void AppController::readLocationPrefs()
{
    m_stationLocation->profiles().readLocationPrefs();
    orNull<NullMapsControl>(m_runtime->controllers.maps).readLocationPrefs();
}

void AppController::setSnapshotMenuItemsEnabled(bool twoD, bool threeD)
{
    orNull<NullMapsControl>(m_runtime->controllers.maps).setSnapshotMenuItemsEnabled(twoD, threeD);
}

namespace {
// Translates the preferences' own map type into the integer that the map control expects, so the
// two numberings may differ.
int mapIndex(PreferencesMapView map)
{
    switch (map) {
    case PreferencesMapView::TwoD: return AppController::TwoDMap;
    case PreferencesMapView::ThreeD: return AppController::ThreeDMap;
    case PreferencesMapView::Web: return AppController::WebMap;
    }
    // Reached only by a value outside the three enumerators, which then counts as the 2D map. The
    // switch has no default, so compilers that check enum switches can point out a new enumerator
    // that lacks a case.
    return AppController::TwoDMap;
}
} // namespace

// For example, Web becomes setMapActive(WebMap, true); makeMapQuiet sends the same index with
// false.
void AppController::makeMapActive(PreferencesMapView map)
{
    orNull<NullMapsControl>(m_runtime->controllers.maps).setMapActive(mapIndex(map), true);
}

void AppController::makeMapQuiet(PreferencesMapView map)
{
    orNull<NullMapsControl>(m_runtime->controllers.maps).setMapActive(mapIndex(map), false);
}

// The heading is fixed, and the caller's message goes into the informative text below it.
void AppController::tellUser(const QString &message)
{
    UserAlert alert;
    alert.message = QStringLiteral("Vellumar Settings");
    alert.informativeText = message;
    alert.style = UserAlert::Style::Warning;
    UserAlertPresenter::present(alert);
}
