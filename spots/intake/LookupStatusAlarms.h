#pragma once

#include "spots/intake/SpotAlarmCheckHost.h"

#include <QString>
#include <memory>

class DXSpotObject;
class SpotAlarms;
struct AlarmTexts;

// The not-worked and not-confirmed alarms a looked-up station raises for its
// US state, CQ zone, IOTA reference and grid square, from the log's statuses
// of the lookup (0 not worked, 1 worked, 2 confirmed). Raised through
// SpotAlarms with the second action pop-up; the first that is no repeat is
// acted on. Main thread.
class LookupStatusAlarms
{
public:
    // The lookup's statuses in the order the log's query gives them; only the
    // CQ zone, state, IOTA and grid are consulted.
    struct Statuses
    {
        quint32 call = 0, dxcc = 0, cqZone = 0, state = 0, iota = 0, sota = 0, itu = 0, grid = 0, band = 0, mode = 0;
    };

    LookupStatusAlarms(SpotAlarmCheckHost &host, SpotAlarms &alarms);

    void checkAlarmsAfterLookupSpot(const std::shared_ptr<DXSpotObject> &spot, const Statuses &statuses);

    // The first four characters upper-cased when they are a valid square, else empty.
    static QString alarmGrid(const QString &grid);

private:
    struct LookupContext;

    void checkState(const LookupContext &context, quint32 status);
    void checkCqZone(const LookupContext &context, quint32 status);
    void checkIota(const LookupContext &context, quint32 status);
    void checkGrid(const LookupContext &context, quint32 status);
    void raise(const LookupContext &context, const AlarmTexts &texts);

    SpotAlarmCheckHost &m_host;
    SpotAlarms &m_alarms;
};
