/*
 * Builds the report from a spot in one pass: unusable spots are turned away first, then the path
 * from the station is computed and formatted with the copied fields.
 */
#include "integration/PeerLookupReport.h"

#include "core/DateTimeHelpers.h"
#include "core/GreatCircle.h"
#include "records/DXSpotObject.h"

#include <cmath>

std::optional<PeerLookupReport> PeerLookupReport::fromSpot(const DXSpotObject &spot, bool peerConnected,
                                                           double stationLatitude, double stationLongitude,
                                                           const std::function<QString(double)> &distanceString)
{
    if (!peerConnected || !spot.timestamp.isValid())
        return std::nullopt;
    if (spot.latitude < -90.0 || spot.latitude > 90.0 || spot.longitude < -180.0 || spot.longitude > 180.0 ||
        (spot.latitude == 0.0 && spot.longitude == 0.0))
        return std::nullopt;
    double bearing = 0.0;
    double distance = 0.0;
    // Longitude comes before latitude in both pairs, the reverse of this function's own
    // parameters.
    bearing_Distance(bearing, distance, stationLongitude, stationLatitude, spot.longitude, spot.latitude);
    // The opposite direction, brought into 0 to 360: 200 gives 380 and then 20. fmod keeps the
    // sign, so -200 gives -20, which the next step lifts to 340.
    double longPath = std::fmod(bearing + 180.0, 360.0);
    if (longPath < 0.0)
        longPath += 360.0;
    PeerLookupReport report;
    report.call = spot.combinedCallsign;
    report.time = DateTimeHelpers::adifDateHourMinute(spot.timestamp);
    report.megahertz = spot.megahertz;
    report.firstName = spot.first_name;
    report.entityName = spot.dxcc_country;
    // Bearings are rounded to whole degrees, and without a formatter the distance stays empty.
    report.beam = QStringLiteral("%1°/%2° %3")
                      .arg(QString::asprintf("%0.0f", bearing), QString::asprintf("%0.0f", longPath),
                           distanceString ? distanceString(distance) : QString());
    return report;
}
