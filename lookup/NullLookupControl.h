/*
 * Lets callers use the LookupControl interface without testing for a missing controller. Requests
 * are dropped, text queries get fixed answers, and the two calls that report an outcome return
 * false, so a caller goes on as if nothing had been found. It holds no state, so calls may come in
 * any order.
 */
#pragma once

#include "lookup/LookupControl.h"

// The LookupControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullLookupControl : public LookupControl
{
public:
    void startLookupController() override {}
    // Not empty, unlike the secondary name.
    QString primaryLookupServiceName() const override { return QStringLiteral("None"); }
    QString secondaryLookupServiceName() const override { return QString(); }
    void lookupSpot(const SpotRecord &, bool) override {}
    void delayedLookup(const SpotRecord &, bool) override {}
    bool cacheOnlyLookupFromSpot(const SpotRecord &, const QString &, double, bool, int,
                                 const std::shared_ptr<QSOObject> &) override
    {
        // The record passed in stays untouched.
        return false;
    }
    void lookUpReporter(const SpotRecord &) override {}
    void lookupThisCall(const QString &) override {}
    void lookupWWW(const QString &) override {}
    QString diurnalEventStringForSpot(const DXSpotObject &) const override { return QString(); }
    void checkSpotAlarms(const SpotRecord &) override {}
    bool fastGeoLocateSpot(const SpotRecord &, const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return false;
    }
};
