#pragma once

#include "core/SignalStrengthReading.h"
#include "spots/intake/SpotStoreControl.h"

#include <QColor>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class DXSpotObject;

// The visual scan as the band map draws it, copied at the start of a redraw.
struct VisualScanState
{
    QList<SignalStrengthReading> readings;
    quint64 sweepCycles = 0;
    qint64 stepCycles = 0;
    qint64 vfoCenterScanCycles = 0;
    bool scaled = false;
};

// The edges of one band's sub-bands in MHz, 0 where the band plan has none.
struct SubBandEdges
{
    double cwLower = 0.0, cwUpper = 0.0;
    double rttyLower = 0.0, rttyUpper = 0.0;
    double fmLower = 0.0, fmUpper = 0.0;
};

// What the band map asks of the rest of the program: the spot store, the band
// plan, the radio, the look-ups and the main window. All calls come from the
// main thread.
class BandMapHost
{
public:
    virtual ~BandMapHost() = default;

    virtual SpotStoreControl &spotStore() = 0;
    // The three age colours (up to 10 s, up to 5 min, up to 30 min).
    virtual QColor spotAgeColor(int which) const = 0;
    virtual bool darkWindows() const = 0;

    // ---- Band plan (MHz; 0 when the plan lacks the band or edge) ----
    virtual double bandLowerLimit(const QString &band) const = 0;
    virtual double bandUpperLimit(const QString &band) const = 0;
    virtual SubBandEdges subBandEdges(const QString &band) const = 0;
    virtual QString frequencyToBand(double megahertz) const = 0;
    virtual int frequencyToBandNumeric(double megahertz) const = 0;

    // ---- Radio ----
    virtual bool radioConnected() const = 0;
    virtual double getRxFrequency() const = 0;
    virtual bool canTune(double megahertz) const = 0;
    virtual void setPollingDisabled(bool disabled) = 0;
    virtual void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void queueTuneWithFrequency(double megahertz) = 0;
    virtual VisualScanState visualScan() const = 0;
    // Empties the readings on the radio's own queue, where they are added.
    virtual void emptyVisualScanReadings() = 0;

    // ---- Look-ups, contest helper, antenna, status line ----
    virtual void requestLookup(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void clusterSpot(const QString &call) = 0;
    virtual void autoRotateToLatitude(double latitude, double longitude, const QString &band) = 0;
    virtual void showMainStatus(const QString &text) = 0;
    virtual void beep() = 0;

    // ---- Where the band map lives ----
    // The Bands page is selected or the band map has its own window.
    virtual bool bandMapShowing() const = 0;
    virtual bool detachedBandsActive() const = 0;
    // The worked-band-map job of the spot store, which the band map only
    // passes the delegate's request on to. Any queue.
    virtual void calculateAllBandsWorkedMaps(const QString &caller) = 0;

    // ---- Time (the scan's timer and the set-up delay) ----
    virtual void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    // Starts a repeating timer on the main queue whose first tick is at once;
    // the answer cancels it.
    virtual std::function<void()> startRepeatingTimer(std::chrono::milliseconds interval,
                                                      std::function<void()> tick) = 0;
};
