// What loading and saving the preferences asks of the delegate.

#include "app/AppController.h"

#include "core/UserAlert.h"

void AppController::stationPositionChanged(double latitude, double longitude)
{
    m_stationLatitude = latitude;
    m_stationLongitude = longitude;
    if (m_hooks.stationPositionChanged)
        m_hooks.stationPositionChanged(latitude, longitude);
}

void AppController::setDXpeditionTimeInterval()
{
    if (m_hooks.setDXpeditionTimeInterval)
        m_hooks.setDXpeditionTimeInterval();
}

void AppController::setWatchedCallsWindowFloating(bool floating)
{
    if (m_hooks.setWatchedCallsWindowFloating)
        m_hooks.setWatchedCallsWindowFloating(floating);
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
    if (m_hooks.setStackPopupTitles)
        m_hooks.setStackPopupTitles(stackPopupTitles(entries));
}

void AppController::readLocationPrefs()
{
    if (m_hooks.readLocationPrefs)
        m_hooks.readLocationPrefs();
}

void AppController::setSnapshotMenuItemsEnabled(bool twoD, bool threeD)
{
    if (m_hooks.setSnapshotMenuItemsEnabled)
        m_hooks.setSnapshotMenuItemsEnabled(twoD, threeD);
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
    if (m_hooks.setMapActive)
        m_hooks.setMapActive(mapIndex(map), true);
}

void AppController::makeMapQuiet(PreferencesMapView map)
{
    if (m_hooks.setMapActive)
        m_hooks.setMapActive(mapIndex(map), false);
}

void AppController::tellUser(const QString &message)
{
    UserAlert alert;
    alert.message = QStringLiteral("Vellumar Settings");
    alert.informativeText = message;
    alert.style = UserAlert::Style::Warning;
    UserAlertPresenter::present(alert);
}
