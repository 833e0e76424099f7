/*
 * Sorts a spot into one of four outcomes by tests run in a fixed order, without changing any state
 * itself.
 */
#include "maps/web/WebMapSpotRule.h"

#include "records/DXSpotObject.h"

namespace {
constexpr qint64 duplicateWindowMs = 3000;
}

WebMapSpotRule::Outcome WebMapSpotRule::decide(const State &state, const DXSpotObject *spot, bool displayDuplicate)
{
    if (!state.mapActive || state.pageIndex != 0 || !spot)
        return Outcome::Ignored;
    if (spot->dxde_skimmer && !state.showSkimmers)
        return Outcome::Ignored;
    // Same call at 12:00:00 and 12:00:02 is 2000 ms apart and a duplicate; at exactly 3000 ms it
    // is shown.
    if (!displayDuplicate && state.lastSpot && spot->combinedCallsign == state.lastSpot->combinedCallsign
        && spot->timestamp.isValid() && state.lastSpot->timestamp.isValid()
        && state.lastSpot->timestamp.msecsTo(spot->timestamp) < duplicateWindowMs)
        return Outcome::ReplacedOnly;
    if (spot->latitude == 0.0 || spot->longitude == 0.0)
        return Outcome::NoPosition;
    return Outcome::Show;
}
