/*
 * Recounts the alarms of a whole spot list on every call and passes a changed number to the badge
 * as text.
 */
#include "spots/intake/AlarmCount.h"

#include "platform/desktop/LauncherBadge.h"
#include "records/DXSpotObject.h"

AlarmCount::AlarmCount(LauncherBadge &badge)
    : m_badge(badge)
{
}

void AlarmCount::countAlarms(const SpotsArray &spots)
{
    quint32 count = 0;
    for (const std::shared_ptr<DXSpotObject> &spot : spots) {
        if (spot && spot->alarm_raised && !spot->alarm_hidden)
            ++count;
    }
    if (count == m_dockTileCount)
        return;
    m_dockTileCount = count;
    // Zero clears the label instead of showing "0".
    m_badge.setBadgeLabel(count ? QString::number(count) : QString());
}
