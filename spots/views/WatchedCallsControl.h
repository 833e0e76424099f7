#pragma once

#include <QString>

// What the delegate asks of the watched-calls (DXpedition tracker) window.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullWatchedCallsControl answers in its place.
class WatchedCallsControl
{
public:
    virtual ~WatchedCallsControl() = default;

    // Shows the window (it was open at the last run).
    virtual void showWindow() = 0;
    virtual bool windowVisible() const = 0;
    virtual void setWindowFloating(bool floating) = 0;
    virtual void setDXpeditionTimeInterval() = 0;
    virtual void refreshWatchedCalls() = 0;
    // "clear" (any case) empties the tracker, any other call is watched.
    virtual void addCallToDxpedions(const QString &call) = 0;
};
