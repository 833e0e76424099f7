#pragma once

#include "spots/intake/SpotAlarmCheckHost.h"

#include <QString>
#include <memory>

class DXSpotObject;
class SpotAlarms;
struct AlarmTexts;

// Tests a spot as it arrives against the operator's alarm settings: the
// announcement of every spot, the specific-call family (prefix, call,
// spotter, comment keyword, band), the specific entity and the entity's
// not-worked and not-confirmed statuses. Each match is raised through
// SpotAlarms, which acts on the first and counts the later ones as repeats.
// Main thread.
class SpotAlarmChecks
{
public:
    // The first minute after start-up stays quiet: the cluster replays its
    // backlog then.
    static constexpr qint64 startupQuietSeconds = 60;

    SpotAlarmChecks(SpotAlarmCheckHost &host, SpotAlarms &alarms);

    void checkSpotAlarms(const std::shared_ptr<DXSpotObject> &spot);

private:
    struct SpotContext;

    bool readyForAlarms(const DXSpotObject &spot);
    int specificDxccNumber(const DXSpotObject &spot, const SpotAlarmCheckHost::AlarmSwitches &switches);
    void checkEntry(const SpotContext &context, const QString &entry);
    void checkDxccStatus(const SpotContext &context);
    void raise(const SpotContext &context, const AlarmTexts &texts, bool secondPopUp);

    SpotAlarmCheckHost &m_host;
    SpotAlarms &m_alarms;
};
