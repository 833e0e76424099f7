#pragma once

#include "platform/DispatchQueue.h"

#include <QString>

class QPalette;
class QTabWidget;
struct AppFolderPaths;

// What the problem report needs of the running program: the debug log and
// its folder, the station's call, a queue to read the log on, the
// preferences pages it pictures and the address the report goes to.
class DebugLogMailHost
{
public:
    virtual ~DebugLogMailHost() = default;

    virtual const AppFolderPaths &paths() const = 0;
    virtual QString stationCallSign() const = 0;
    virtual DispatchQueuePtr backgroundQueue() const = 0;
    // The preferences window's tab view; null when there is no preferences window.
    virtual QTabWidget *settingsTabs() const = 0;
    virtual bool darkWindows() const = 0;
    // The preferences window's palette, switched to picture it in the light appearance.
    virtual void setSettingsPalette(const QPalette &palette) = 0;
    virtual QString supportAddress() const = 0;
};
