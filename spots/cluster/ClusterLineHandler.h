#pragma once

#include "spots/cluster/ClusterConsole.h"

#include <QString>

// Where the session hands the node's lines on: the spot intake and the WWV
// panel. The defaults take nothing, so the session runs without them.
class ClusterLineHandler
{
public:
    virtual ~ClusterLineHandler() = default;

    // On the telnet buffer queue, in the order the lines arrived: a line of
    // 75 characters or more that begins "DX de ". Answers whether it was
    // taken as a spot; sets droppedSkimmer when a skimmer spot was dropped
    // under load. The intake may recolour the display line before it is shown.
    virtual bool handleSpotString(const QString &line, ClusterDisplayLine &display, bool &droppedSkimmer)
    {
        Q_UNUSED(line);
        Q_UNUSED(display);
        Q_UNUSED(droppedSkimmer);
        return false;
    }
    // On the main thread: a line of 31 characters or more that was no spot.
    virtual void parseWWVForecastLine(const QString &line) { Q_UNUSED(line); }
    // On the main thread: a spot line arrived or the session opened or closed,
    // so no WWV forecast is being read.
    virtual void clearWWVForecast() {}
    // On the main thread: the call sign went out (the WWV panel may ask for
    // a forecast).
    virtual void sessionLoggedIn() {}
    // On the main thread: the session closed or is opening again, so no
    // node is logged in.
    virtual void sessionLoggedOut() {}
    // On the main thread: the session has started (startClusterController).
    virtual void sessionStarted() {}
    // Every 3 s on the sampler queue, from the session's start: the spot rate.
    virtual void sampleSpotProcessing() {}
    // Hourly on the main thread, the first at once: the WWV check.
    virtual void wwvTimer() {}
};
