#pragma once

#include "platform/desktop/LauncherBadge.h"

class QDBusMessage;

// The task bar's count over the session bus: the Update signal of
// com.canonical.Unity.LauncherEntry for the program's desktop entry, which
// docks and task bars that show counts (KDE Plasma, Dash to Dock, Unity)
// listen to. Without a session bus nothing is shown.
class UnityLauncherBadge : public LauncherBadge
{
public:
    static constexpr auto interfaceName = "com.canonical.Unity.LauncherEntry";
    static constexpr auto objectPath = "/com/quenbrysoftware/Vellumar/LauncherEntry";
    static constexpr auto applicationUri = "application://vellumar.desktop";

    void setBadgeLabel(const QString &label) override;
    // The signal for the label: "count" and "count-visible" (hidden for the
    // empty text or anything that is not a count).
    static QDBusMessage updateMessage(const QString &label);
};
