#pragma once

#include "log/entry/EntryField.h"
#include "log/entry/LookupController.h"

#include <QColor>
#include <QString>

class DXSpotObject;
class EntryPanelSettings;
class LookupCompletionHost;
class StationDisplayHost;

// The panel stage of showing a looked-up station, a clicked spot or a logged
// contact: writes what the lookup record and the spot say into the fields of
// both tabs, colours each value by what the log says of it (never worked,
// worked, confirmed), sets the duplicate light, the status line, the spotter,
// the bearing line and the time offset, and hands the station on to the
// pictures, maps, compass, broadcasts and alarms. A missing value leaves its
// field as it was. Main thread; it never waits for a lock (the VUCC table is
// read only when free).
class StationDisplay
{
public:
    StationDisplay(LookupController &panel, StationDisplayHost &host, EntryPanelSettings &settings,
                   LookupCompletionHost *completion);

    // spot: the display's own copy (its time offset may be filled in).
    void show(DXSpotObject &spot, const QSORecord &record, const LookupController::StationStatus &status);

    // The position line after a grid edit: the station placed on the maps,
    // the bearing in whole degrees with its long path and distance, the compass.
    void updateDisplayLat(double latitude, double longitude, const QString &grid, int locator);

    // Bearing to the station, long path, bearing back and distance (km)
    // between the own position and the station's.
    struct Bearing
    {
        double to = 0.0;
        double longPath = 0.0;
        double from = 0.0;
        double distance = 0.0;
    };
    static Bearing bearingLine(double ownLatitude, double ownLongitude, double latitude, double longitude);
    // "90.0°/270.0°/270.0° 10007.5 km"
    static QString bearingText(const Bearing &bearing, const QString &distanceText);
    // " (3)" for two or more entries of the base call, else empty.
    static QString countText(int baseCallEntries);
    // "N0CALL Worked 2023-05-01 on 20M CW (3)"; empty without the entry's start.
    static QString statusLineText(const QSOObject &entry, bool confirmed, int baseCallEntries);
    // The spotter button's tooltip ("" for a lookup's own spotter).
    static QString spotterToolTip(const DXSpotObject &spot, const QString &distanceText);
    // "K1ABC - United States"; the call alone without an entity, empty without a call.
    static QString pictureCaption(const QString &call, const QString &entity);

private:
    QColor statusColour(quint32 status) const;
    // Dark grey for a station of no entity, else the status colour.
    QColor entityColour(qint32 dxccId, quint32 status) const;
    // A zone, island or summit field holding several values is greyed.
    QColor multiValueColour(const QString &value, quint32 status) const;
    void setBoth(EntryField dx, EntryField contest, const QString &text);
    void colourBoth(EntryField dx, EntryField contest, const QColor &colour);
    void tipBoth(EntryField dx, EntryField contest, const QString &tip);

    void showCall(const QSOObject &qso, quint32 callStatus);
    void showFrequencyModeBand(const DXSpotObject &spot, const QSOObject &qso,
                               const LookupController::StationStatus &status);
    void showPlainFields(const QSOObject &qso, const LookupController::StationStatus &status);
    void showSpotter(const DXSpotObject &spot);
    void showGrid(const QSOObject &qso, quint32 gridStatus);
    void showAwardFields(const DXSpotObject &spot, const QSOObject &qso,
                         const LookupController::StationStatus &status);
    void showStatusLine(const DXSpotObject &spot, const LookupController::StationStatus &status);
    void handOnToAlarmsAndPictures(const DXSpotObject &spot, const QSOObject &qso, bool beforeBearing,
                                   const LookupController::StationStatus &status);
    void showBearing(const DXSpotObject &spot, const QSOObject &qso);
    void fillTimeOffset(DXSpotObject &spot);

    LookupController &m_panel;
    StationDisplayHost &m_host;
    EntryPanelSettings &m_settings;
    LookupCompletionHost *m_completion;
};
