#pragma once

#include "log/store/QSOList.h"
#include "spots/intake/SpotStoreControl.h"

#include <functional>
#include <memory>

class DXSpotObject;

// The spot or logged contact nearest to a point of a map: the spot finder
// behind the maps' pointer. It runs on every pointer move, so it reads
// snapshots only (the spot array and the shown log as they were copied) and
// takes no lock.
class SpotFinder
{
public:
    // Nothing farther than this (or exactly this far) is offered.
    static constexpr double searchRadiusKm = 50.0;
    // The rig's native number of a mode name (modeStringToNum).
    using ModeNumber = std::function<int(const QString &mode)>;

    // The nearest spot within the radius, the earlier one of two at the same
    // distance; then, when a log is given, a contact nearer still (contacts
    // at latitude or longitude 0.0 have no position and are skipped), as a
    // new spot made from it. Nothing when no spot or contact is near.
    static std::shared_ptr<DXSpotObject> findSpotByLatitude(double latitude, double longitude,
                                                            const SpotsArray &spots, const QSOList *log,
                                                            const ModeNumber &modeStringToNum);

    // The spot the map shows for a logged contact: origin 4, spotter "Log",
    // position source 9 (log grid), the contact's position, frequency,
    // band, mode, entity, start time and comments.
    static std::shared_ptr<DXSpotObject> spotFromLoggedContact(const QSOObject &qso,
                                                               const ModeNumber &modeStringToNum);
};
