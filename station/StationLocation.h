#pragma once

#include <QString>

class StationLocationHost;
class StationSettings;
class user_location;

// The station settings kept consistent while the operator edits them in the
// station panel, when the computer's position arrives and when a station
// profile is applied. The panel's fields follow the settings; after an edit
// of the grid or the position, grid, latitude and longitude describe the same
// place (a grid that cannot be read leaves the position at 0.0, 0.0).
// Main thread.
class StationLocation
{
public:
    StationLocation(StationSettings &settings, StationLocationHost &host);

    // Applies a profile: false (and a notification) when it has no call.
    bool changeLocation(const user_location &profile);
    // Takes the panel into the settings: the call cleaned, then every field.
    void stationPrefsChanged();
    // The grid as typed; its first square (before any ",") gives the position.
    void gridChanged(const QString &typed);
    // The position as typed; clamped to the globe with a beep.
    void latLonChanged(const QString &latitude, const QString &longitude);
    void sotaChanged(const QString &typed);
    void potaChanged(const QString &typed);
    void wwffChanged(const QString &typed);

    // The text a coordinate of a profile or of the computer is shown with.
    static QString coordinateText(double degrees);

private:
    StationSettings &m_settings;
    StationLocationHost &m_host;
};
