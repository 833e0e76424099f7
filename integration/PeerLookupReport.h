#pragma once

#include <QString>
#include <functional>
#include <optional>

class DXSpotObject;

// The lookup report for the connected peer, from a looked-up spot: its call,
// time ("HH:mm" UTC), frequency, first name, entity and the beam text
// ("<short>°/<long>° <distance>"). None without a peer, without a time stamp
// or without a usable position (outside the globe's ranges, or exactly 0, 0).
struct PeerLookupReport
{
    QString call;
    QString time;
    double megahertz = 0.0;
    QString firstName;
    QString entityName;
    QString beam;

    static std::optional<PeerLookupReport> fromSpot(const DXSpotObject &spot, bool peerConnected,
                                                    double stationLatitude, double stationLongitude,
                                                    const std::function<QString(double kilometres)> &distanceString);
};
