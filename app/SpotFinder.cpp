#include "app/SpotFinder.h"

#include "core/GreatCircle.h"
#include "core/ModeAndBandTables.h"
#include "spots/intake/DXSpotObject.h"

#include <cmath>

namespace {

// The best match so far. A great-circle distance is never shorter than the
// difference of the latitudes along a meridian, so a point whose latitude
// alone is farther than the best distance is passed over without the
// trigonometry; the margin keeps rounding from ever passing over a nearer one.
struct NearestPointSearch
{
    double latitude;
    double longitude;
    double best = SpotFinder::searchRadiusKm;

    static constexpr double kmPerDegree = earthRadiusKm * degreesToRadians;
    static constexpr double roundingMarginKm = 1e-6;

    bool closer(double otherLatitude, double otherLongitude)
    {
        if (std::abs(otherLatitude - latitude) * kmPerDegree > best + roundingMarginKm)
            return false;
        double bearing = 0.0;
        double distance = 0.0;
        bearing_Distance(bearing, distance, longitude, latitude, otherLongitude, otherLatitude);
        if (!(distance < best))
            return false;
        best = distance;
        return true;
    }
};

} // namespace

std::shared_ptr<DXSpotObject> SpotFinder::findSpotByLatitude(double latitude, double longitude,
                                                             const SpotsArray &spots, const QSOList *log,
                                                             const ModeNumber &modeStringToNum)
{
    NearestPointSearch nearest{latitude, longitude};
    std::shared_ptr<DXSpotObject> found;
    for (const std::shared_ptr<DXSpotObject> &spot : spots) {
        if (spot && nearest.closer(spot->latitude, spot->longitude))
            found = spot;
    }
    if (!log)
        return found;
    // The spot is made once, for the nearest contact only.
    const QSOObject *nearestContact = nullptr;
    for (const QSORecord &qso : *log) {
        if (!qso || qso->latitude() == 0.0 || qso->longitude() == 0.0)
            continue;
        if (nearest.closer(qso->latitude(), qso->longitude()))
            nearestContact = qso.get();
    }
    return nearestContact ? spotFromLoggedContact(*nearestContact, modeStringToNum) : found;
}

std::shared_ptr<DXSpotObject> SpotFinder::spotFromLoggedContact(const QSOObject &qso,
                                                                const ModeNumber &modeStringToNum)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->origin = DXSpotObject::OriginLoggedContact;
    spot->dxde = QStringLiteral("Log");
    spot->loadSpotWithCall(qso.call());
    spot->first_name = qso.first_name();
    spot->locator = 9;
    spot->latitude = qso.latitude();
    spot->longitude = qso.longitude();
    spot->grid = qso.grid();
    spot->megahertz = qso.rx_frequency();
    spot->band = qso.band_rx();
    spot->band_numeric = quint32(std::max(0, bandToInteger(spot->band)));
    spot->mode = qso.mode();
    spot->native_numeric_mode = modeStringToNum ? quint32(std::max(0, modeStringToNum(spot->mode))) : 0;
    spot->mode_type = quint32(std::max(0, mappedModeType(spot->mode)));
    spot->bandsLabelVisible = false;
    spot->dxcc_country = qso.dxcc_country();
    spot->dxcc_id = qso.dxcc_id();
    spot->timestamp = qso.qso_start();
    spot->comments = qso.comments();
    return spot;
}
