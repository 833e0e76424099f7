/*
 * Answers clicks and spot or location requests from the maps by handing each to the line object
 * inside one AppMapStatus. Every method reaches it through mapStatus(), so whichever is called
 * first builds it and the later ones share its state.
 */
#include "app/AppController.h"

#include "app/AppMapStatus.h"
#include "records/DXSpotObject.h"

// The map status line and what it finds, made on first use (main thread).
AppMapStatus &AppController::mapStatus() const
{
    // This test has no lock, hence the main-thread rule. The cast is needed because the accessor
    // is const while AppMapStatus takes a mutable controller.
    if (!m_mapStatus)
        m_mapStatus = std::make_unique<AppMapStatus>(const_cast<AppController &>(*this));
    return *m_mapStatus;
}

bool AppController::showMapStatusClicks(int clicks, double latitude, double longitude)
{
    return mapStatus().line().showMapStatusClicks(clicks, latitude, longitude);
}

std::shared_ptr<DXSpotObject> AppController::findSpotByLatitude(double latitude, double longitude)
{
    return mapStatus().line().findSpotByLatitude(latitude, longitude);
}

void AppController::displaySpotStatus(const std::shared_ptr<const DXSpotObject> &spot)
{
    mapStatus().line().displaySpotStatus(spot);
}

void AppController::displayLocationLatitude(double latitude, double longitude)
{
    mapStatus().line().displayLocationLatitude(latitude, longitude);
}
