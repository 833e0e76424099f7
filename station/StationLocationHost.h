#pragma once

#include "station/UploadIdentities.h"

#include <QString>

// What changing the station's location needs of the rest of the program.
class StationLocationHost
{
public:
    virtual ~StationLocationHost() = default;

    virtual void showNotification(const QString &title, const QString &informativeText) = 0;
    virtual void beep() = 0;
    // Every field of the station panel into its setting and the preferences.
    virtual void savePrefs() = 0;
    // The distance unit may have changed: the QSL designer, the spot table
    // and the log table show distances again.
    virtual void unitsChanged() = 0;
    virtual void updateStationDXCC() = 0;
    // The main window's own-call field.
    virtual void showOwnCall(const QString &call) = 0;
    // The station panel's latitude and longitude fields (not stored).
    virtual void showPositionFields(const QString &latitude, const QString &longitude) = 0;
    // The station position every distance and bearing is computed from.
    virtual void setStationPosition(double latitude, double longitude) = 0;
    // The station spot follows the position; the maps on screen redraw.
    virtual void moveStationSpot(double latitude, double longitude) = 0;
    virtual void redrawMapsOnScreen() = 0;
    // The entry panel's online-logbook identities.
    virtual void setUploadIdentities(const UploadIdentities &identities) = 0;
    // The summit's name; empty when the reference is not known.
    virtual QString summitName(const QString &reference) = 0;
    virtual void setSotaToolTip(const QString &toolTip) = 0;
    // The SOTA and POTA fields' tool tips from the references.
    virtual void stationToolTips() = 0;
};
