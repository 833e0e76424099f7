// The detached windows' sizes and the program's full-screen modes: the main
// window's and the maps'.

#include "app/DetachedWindows.h"

#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "app/ViewSettings.h"
#include "maps/NullMapsControl.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/views/NullBandsControl.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

// Routes a resize by window. The main window refreshes the views embedded in it and returns; a
// detached window adjusts its own contents. The maps and log windows are handled only while their
// panel's active flag is set, whereas the band map window is repainted without asking for it.
void DetachedWindows::windowDidResize(QWidget *window)
{
    // detachedWindow() can be null for a panel, so a null window must not reach the comparisons
    // below, where it would match.
    if (!window)
        return;
    const ControllerSet &k = *m_services.controllers;
    MapsControl &maps = orNull<NullMapsControl>(k.maps);
    MainTabs &tabs = *m_services.tabs;
    if (window == m_services.mainWindow) {
        if (m_services.mainWindowResized)
            m_services.mainWindowResized();
        // The new size changes which part of the 2D map is in view, so it is scrolled back to the
        // station first. Without a station spot it is still repainted.
        if (tabs.mapPanelActive(MainTabs::TwoDMap)) {
            if (const auto spot = m_services.stationSpot ? m_services.stationSpot() : nullptr)
                maps.scrollToSpot(*spot);
            maps.setNeedsDisplay(MainTabs::TwoDMap);
        }
        if (tabs.getMainTabIndex() == MainTabs::BandsPage)
            orNull<NullBandsControl>(k.bands).setNeedsDisplay();
        return;
    }
    if (window == detachedWindow(MapsPanel) && m_services.panelActive(MapsPanel))
        detachedMapResized(window->width());
    else if (window == detachedWindow(BandsPanel))
        orNull<NullBandsControl>(k.bands).setNeedsDisplay();
    else if (window == detachedWindow(LogPanel) && m_services.panelActive(LogPanel))
        adjustDetachedLogWindow();
}

// Narrow windows lose status fields by width: at 400 the spot total and propagation distance stay
// and the map status goes, at 450 all three fit, below 350 none do. The shown map is then brought
// up to date for the new size.
void DetachedWindows::detachedMapResized(int width)
{
    MapsControl &maps = orNull<NullMapsControl>(m_services.controllers->maps);
    maps.setSpotTotalFieldVisible(width >= 350);
    maps.setPropagationDistanceFieldVisible(width >= 350);
    maps.setMapStatusFieldVisible(width >= 450);
    switch (m_services.tabs->getMapTabIndex()) {
    case MainTabs::TwoDMap:
        if (const auto spot = m_services.stationSpot ? m_services.stationSpot() : nullptr)
            maps.scrollToSpot(*spot);
        maps.setNeedsDisplay(MainTabs::TwoDMap);
        break;
    case MainTabs::WebMap:
        // The web map hides this field at every width. It must come after the width rule above,
        // which may just have shown it.
        maps.setPropagationDistanceFieldVisible(false);
        maps.showLastSpot(MainTabs::WebMap);
        break;
    default:
        break;
    }
}

// Only asks the window to change. The flag, the stored setting and the menu text follow in
// eventFilter() once the state has changed, so they also follow a change made by other means than
// this command.
void DetachedWindows::toggleFullScreen()
{
    QWidget *main = m_services.mainWindow;
    if (!main)
        return;
    if (main->isFullScreen()) {
        debugLog(QStringLiteral("AppController:windowWillExitFullScreen"));
        main->showNormal();
    } else {
        debugLog(QStringLiteral("AppController:windowWillEnterFullScreen"));
        main->showFullScreen();
    }
}

// Watches the main window and consumes nothing: the event goes on to the base class in every case.
bool DetachedWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_services.mainWindow) {
        if (event->type() == QEvent::WindowStateChange) {
            const bool fullScreen = m_services.mainWindow->isFullScreen();
            // The state also changes on minimising and maximising. Comparing with
            // m_inFullScreenMode lets only a real transition through, so maximising an ordinary
            // window, false on both sides, calls neither handler.
            if (fullScreen && !m_inFullScreenMode)
                windowDidEnterFullScreen();
            else if (!fullScreen && m_inFullScreenMode)
                windowDidExitFullScreen();
        } else if (event->type() == QEvent::Resize) {
            windowDidResize(m_services.mainWindow);
        }
    }
    return QObject::eventFilter(watched, event);
}

void DetachedWindows::windowDidEnterFullScreen()
{
    debugLog(QStringLiteral("AppController:windowDidEnterFullScreen"));
    m_inFullScreenMode = true;
    m_services.views->fullScreen.set(true);
    m_lionFullScreenMenuItem->setText(QStringLiteral("Exit Full Screen"));
    // The maps go to the last spot here, not to the station as after a plain resize.
    if (const auto spot = m_services.lastSpot ? m_services.lastSpot() : nullptr)
        orNull<NullMapsControl>(m_services.controllers->maps).scrollToSpot(*spot);
}

void DetachedWindows::windowDidExitFullScreen()
{
    debugLog(QStringLiteral("AppController:windowDidExitFullScreen"));
    m_services.views->fullScreen.set(false);
    m_inFullScreenMode = false;
    m_lionFullScreenMenuItem->setText(QStringLiteral("Enter Full Screen"));
    if (const auto spot = m_services.lastSpot ? m_services.lastSpot() : nullptr)
        orNull<NullMapsControl>(m_services.controllers->maps).scrollToSpot(*spot);
}

// Passes on the selected map tab, so the maps know which one to enlarge. The two menu items are
// switched as a pair: exactly one of them is enabled afterwards.
void DetachedWindows::enterFullScreenMapMode()
{
    orNull<NullMapsControl>(m_services.controllers->maps).enterFullScreenMapMode(m_services.tabs->getMapTabIndex());
    m_enterFullScreenMapItem->setEnabled(false);
    m_exitFullScreenMapItem->setEnabled(true);
}

void DetachedWindows::exitFullScreenMapMode()
{
    orNull<NullMapsControl>(m_services.controllers->maps).exitFullScreenMapMode();
    m_enterFullScreenMapItem->setEnabled(true);
    m_exitFullScreenMapItem->setEnabled(false);
}

// Sets the same pair of items without touching the maps.
void DetachedWindows::fullScreenMenu(bool enterEnabled)
{
    m_enterFullScreenMapItem->setEnabled(enterEnabled);
    m_exitFullScreenMapItem->setEnabled(!enterEnabled);
}

void DetachedWindows::toggleFullScreenMapMode() { debugLog(QStringLiteral("toggleFullScreenMapMode")); }

// With tracking on, Qt reports mouse moves even while no button is held. This applies to the
// detached maps window only and does nothing when there is none.
void DetachedWindows::enableMapMouseEvents()
{
    if (QWidget *window = detachedWindow(MapsPanel))
        window->setMouseTracking(true);
}

void DetachedWindows::disableMapMouseEvents()
{
    if (QWidget *window = detachedWindow(MapsPanel))
        window->setMouseTracking(false);
}
