#pragma once

#include "records/QSOList.h"
#include "spots/intake/SpotStoreControl.h"

#include <functional>
#include <memory>
#include <vector>

class DXSpotObject;

// The spot or logged contact nearest to a point of a map: the spot finder
// behind the maps' pointer. It runs on every pointer move, so it reads
// copies only (the spot array and the shown log as they were copied) and
// takes no lock.
class SpotFinder
{
public:
    // Nothing farther than this (or exactly this far) is offered.
    static constexpr double searchRadiusKm = 50.0;
    // The rig's native number of a mode name (modeStringToNum).
    using ModeNumber = std::function<int(const QString &mode)>;

    // The positions of a log's contacts ordered by latitude, made once for
    // a copy of the log and searched on every pointer move: only the
    // contacts in the band of latitudes near the pointer are measured.
    // Contacts at latitude or longitude 0.0 have no position and are left out.
    class LoggedPositions
    {
    public:
        LoggedPositions() = default;
        explicit LoggedPositions(const QSOList &log);
        const QSOList &log() const { return m_log; }
        // The contact nearer than best (or as near, earlier in the log, than
        // one already chosen here); best becomes its distance.
        const QSOObject *nearest(double latitude, double longitude, double &best) const;

    private:
        struct Entry
        {
            double latitude;
            double longitude;
            qsizetype index;
        };
        QSOList m_log;
        std::vector<Entry> m_byLatitude;
    };

    // The nearest spot within the radius, the earlier one of two at the same
    // distance; then, when a log is given, a contact nearer still, as a new
    // spot made from it. Nothing when no spot or contact is near.
    static std::shared_ptr<DXSpotObject> findSpotByLatitude(double latitude, double longitude,
                                                            const SpotsArray &spots, const LoggedPositions *log,
                                                            const ModeNumber &modeStringToNum);
    // The same over a log not yet ordered (made for this one search).
    static std::shared_ptr<DXSpotObject> findSpotByLatitude(double latitude, double longitude,
                                                            const SpotsArray &spots, const QSOList *log,
                                                            const ModeNumber &modeStringToNum);

    // The spot the map shows for a logged contact: origin 4, spotter "Log",
    // position source 9 (log grid), the contact's position, frequency,
    // band, mode, entity, start time and comments.
    static std::shared_ptr<DXSpotObject> spotFromLoggedContact(const QSOObject &qso,
                                                               const ModeNumber &modeStringToNum);
};
