#pragma once

#include <QString>

class DXSpotObject;
class EntryPanelSettings;
class LookupCompletionHost;
class LookupController;
class QSODataSource;

// Completes a looked-up spot and its lookup record from what the program
// knows locally: the LoTW and eQSL memberships of the call, the operator's
// earlier contact with it (its name unless Option is held, its fields, its
// position), the country and zones, the quick geolocation, the position and
// time offset, the IOTA reference and the island's name, and the frequency,
// band and mode of the record and the spot.
//
// Runs on the thread that finishes the lookup; the caller owns the spot and
// its record while it runs.
class LookupSpotCompletion
{
public:
    LookupSpotCompletion(const LookupController &panel, LookupCompletionHost &host, const QSODataSource *log,
                         const EntryPanelSettings &settings);

    // Completes the spot; for a reporter lookup only up to the quick
    // geolocation. True when the record's position is to be logged (every
    // lookup but a reporter's).
    bool complete(DXSpotObject &spot) const;

    // Position sources that a logged position never replaces: the callbook's
    // own coordinates or grid, a summit, a park, a WSJT-X grid.
    static bool trustedPositionSource(int locator);
    // The band plan's mode of a frequency, "???" outside every segment.
    static QString frequencyToMode(double megahertz);

private:
    void addQslRoutes(DXSpotObject &spot) const;
    void takeWhatTheLogKnows(DXSpotObject &spot) const;
    void completeCountryAndZones(DXSpotObject &spot) const;
    void quickGeolocation(DXSpotObject &spot) const;
    void settlePosition(DXSpotObject &spot) const;
    void completeIota(DXSpotObject &spot) const;
    void completeFrequencyBandAndMode(DXSpotObject &spot) const;

    const LookupController &m_panel;
    LookupCompletionHost &m_host;
    const QSODataSource *m_log;
    const EntryPanelSettings &m_settings;
};
