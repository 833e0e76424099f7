// The entry panel's completion of looked-up records and spots from what the
// program knows locally.

#include "log/entry/LookupController.h"

#include "log/entry/QsoObjectCompletion.h"
#include "log/entry/SpotQuickGeolocation.h"

// Both methods pass the controller's services to a helper built for the one call, so no state
// stays between calls. Without a completion service each returns false and leaves the record or
// spot as it was; otherwise the helper's answer is returned unchanged.
bool LookupController::updateQsoObject(QSOObject *target, const QSOObject *other) const
{
    if (!m_services.completion)
        return false;
    return QsoObjectCompletion(*m_services.completion, m_services.qsoDataSource, *m_services.settings)
        .updateQsoObject(target, other);
}

bool LookupController::fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city,
                                         const QString &state, const QString &dxccCountry) const
{
    if (!m_services.completion)
        return false;
    return SpotQuickGeolocation(*m_services.completion).fastGeoLocateSpot(spot, zip, city, state, dxccCountry);
}
