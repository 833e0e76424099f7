#pragma once

#include <QString>
#include <memory>

class DXSpotObject;
class QSOObject;

// What the delegate asks of the call look-up controller: its start, the
// services it names, and the look-ups and spot checks the delegate passes on.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullLookupControl answers in its place.
class LookupControl
{
public:
    using SpotRecord = std::shared_ptr<DXSpotObject>;

    virtual ~LookupControl() = default;

    virtual void startLookupController() = 0;
    // Shown in the main window's title.
    virtual QString primaryLookupServiceName() const = 0;
    virtual QString secondaryLookupServiceName() const = 0;

    // A look-up of the spot's call now, or after a short random delay (main thread).
    virtual void lookupSpot(const SpotRecord &spot, bool allowCache) = 0;
    virtual void delayedLookup(const SpotRecord &spot, bool allowCache) = 0;
    // Fills the spot from stored callbook replies only (age in days); yes
    // when a cached reply filled it.
    virtual bool cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                         bool display, int followUp, const std::shared_ptr<QSOObject> &qsoToUpdate) = 0;
    virtual void lookUpReporter(const SpotRecord &spot) = 0;
    virtual void lookupThisCall(const QString &call) = 0;
    // The call's page on the primary callbook's web site (the spot table's
    // web lookup); a beep for a callbook without pages.
    virtual void lookupWWW(const QString &call) = 0;
    // The time to the station's next sunrise or sunset, or "".
    virtual QString diurnalEventStringForSpot(const DXSpotObject &spot) const = 0;
    // Tests the spot against the alarm settings and raises its alarms.
    virtual void checkSpotAlarms(const SpotRecord &spot) = 0;
    // Gives the spot a position from the reference data in memory; yes when
    // it has one afterwards.
    virtual bool fastGeoLocateSpot(const SpotRecord &spot, const QString &zip, const QString &city,
                                   const QString &state, const QString &dxccCountry) = 0;
};
