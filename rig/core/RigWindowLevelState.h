#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// What the rig controller's window-level handlers keep: the look, the
// keyer font size, rig control's state at sleep, and the windows made by
// other parts, held as objects so no widget class is needed here.
struct RigWindowLevelState
{
    int cwFontSize = 12;
    bool darkWindows = false;
    bool was_connected = false;
    QPointer<QObject> keyerWindow;
    QPointer<QObject> radioSetTableWindow;
    QPointer<QObject> radioSetTableMenuItem;
    std::function<void(bool)> applyRadioSetTableAppearance;
};
