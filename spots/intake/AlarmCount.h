#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <QtGlobal>

class LauncherBadge;

// The number of raised, not hidden spot alarms, shown as the badge of the
// program's icon. The badge is touched only when the number changes.
class AlarmCount
{
public:
    explicit AlarmCount(LauncherBadge &badge);

    void countAlarms(const SpotsArray &spots);
    // The count the badge last showed.
    quint32 dockTileCount() const { return m_dockTileCount; }

private:
    LauncherBadge &m_badge;
    quint32 m_dockTileCount = 0;
};
