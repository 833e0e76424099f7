// What loading and saving the preferences asks of the delegate.

#include "app/AppController.h"

#include "app/AppRuntime.h"
#include "app/HeartBeat.h"
#include "app/AppStationLocation.h"
#include "app/StationProfiles.h"

#include "core/UserAlert.h"
#include "log/entry/EntryPanelControl.h"
#include "maps/NullMapsControl.h"
#include "spots/views/NullWatchedCallsControl.h"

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

QStringList AppController::stackPopupTitles(const QList<PreferencesStackEntry> *entries)
{
    QStringList titles{QStringLiteral("Stacking")};
    if (entries) {
        for (const PreferencesStackEntry &entry : *entries)
            titles.append(QStringLiteral("%1 %2 %3").arg(entry.call, entry.megahertz, entry.split));
    }
    titles << QStringLiteral("Edit") << QStringLiteral("Clear");
    return titles;
}

void AppController::loadPopupFromStackObjectArray(const QList<PreferencesStackEntry> *entries)
{
    if (m_runtime->controllers.entryPanel)
        m_runtime->controllers.entryPanel->setStackPopupTitles(stackPopupTitles(entries));
}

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
int mapIndex(PreferencesMapView map)
{
    switch (map) {
    case PreferencesMapView::TwoD: return AppController::TwoDMap;
    case PreferencesMapView::ThreeD: return AppController::ThreeDMap;
    case PreferencesMapView::Web: return AppController::WebMap;
    }
    return AppController::TwoDMap;
}
} // namespace

void AppController::makeMapActive(PreferencesMapView map)
{
    orNull<NullMapsControl>(m_runtime->controllers.maps).setMapActive(mapIndex(map), true);
}

void AppController::makeMapQuiet(PreferencesMapView map)
{
    orNull<NullMapsControl>(m_runtime->controllers.maps).setMapActive(mapIndex(map), false);
}

void AppController::tellUser(const QString &message)
{
    UserAlert alert;
    alert.message = QStringLiteral("Vellumar Settings");
    alert.informativeText = message;
    alert.style = UserAlert::Style::Warning;
    UserAlertPresenter::present(alert);
}
