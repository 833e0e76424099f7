#pragma once

#include "platform/desktop/LauncherBadge.h"

#include <QStringList>

// A launcher badge that keeps every label it is given, in order.
struct RecordingBadge : LauncherBadge
{
    void setBadgeLabel(const QString &label) override { labels.append(label); }
    QStringList labels;
};
