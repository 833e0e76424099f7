#pragma once

#include <QString>

// The count shown on the program's icon in the task bar (the desktop's
// stand-in for the dock tile's badge).
class LauncherBadge
{
public:
    virtual ~LauncherBadge() = default;
    // A count as decimal text; the empty text takes the badge away.
    virtual void setBadgeLabel(const QString &label) = 0;
};
