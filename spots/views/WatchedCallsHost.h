#pragma once

#include "records/QSOList.h"
#include "records/DXSpotObject.h"

#include <QString>
#include <optional>

class SpotStoreControl;

// What the watched calls (the DXpedition tracker) ask of the delegate. All
// on the main thread. The answers with a body are those of an absent part:
// the delegate overrides them once that part is there.
class WatchedCallsHost
{
public:
    virtual ~WatchedCallsHost() = default;

    // The log is open and no job holds it busy.
    virtual bool logOpenAndNotBusy() const = 0;
    virtual bool controllersStarted() const = 0;
    // The call is in the log's set of logged calls.
    virtual bool callInLog(const QString &call) const = 0;
    // A number that moves whenever the log's contacts change.
    virtual quint64 logGeneration() const = 0;
    // The whole log without waiting: nothing when it is empty or another
    // thread holds its lock now (*lockHeld then set).
    virtual std::optional<QSOList> fullLogSnapShot(bool *lockHeld) = 0;
    // The spot store (its null object while absent).
    virtual SpotStoreControl &spotStore() = 0;
    // The spot passes the spot table's filter.
    virtual bool spotQualifiesForTable(const DXSpotObject &spot) = 0;
    // A lookup of the spot, from no cache and without delay.
    virtual void requestLookup(const DXSpotPtr &spot) = 0;
    // Tunes the radio to the spot's frequency and mode.
    virtual void queueTuneWithSpot(const DXSpotPtr &spot) = 0;
    virtual void setMainStatusText(const QString &text) = 0;
    virtual void beep() = 0;
    // Answers a WSJT-X station's call through WSJT-X (a host without a
    // listener sends nothing).
    virtual void wsjtxReply(const DXSpotPtr &spot) { (void)spot; }
    // The entry panel's watched-call alarm. No alarm yet: nothing is raised.
    virtual void dxpeditionAlarm(const DXSpotPtr &spot) { (void)spot; }
};
