#pragma once

#include <QString>
#include <memory>

class DXSpotObject;

// What the delegate asks of the watched-calls (DXpedition tracker) window.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullWatchedCallsControl answers in its place.
class WatchedCallsControl
{
public:
    virtual ~WatchedCallsControl() = default;

    // Shows the window (it was open at the last run, or the Window menu).
    virtual void showWindow() = 0;
    virtual bool windowVisible() const = 0;
    virtual void setWindowFloating(bool floating) = 0;
    virtual void setDXpeditionTimeInterval() = 0;
    // After every log change and every stored spot; main thread.
    virtual void refreshWatchedCalls() = 0;
    // "clear" (any case) empties the tracker, any other call is watched.
    virtual void addCallToDxpedions(const QString &call) = 0;
    // At start-up: the watched calls of the last run.
    virtual void loadTrackList() = 0;
    // The hook the spot store calls on the main thread after storing a spot:
    // refreshes, then raises the watched-call alarm when the spot is a new
    // one of a watched call on a band and mode not yet worked.
    virtual void spotStored(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The windows' appearance changed (the delete button's image follows).
    virtual void darkWindowsChanged(bool dark) = 0;
};
