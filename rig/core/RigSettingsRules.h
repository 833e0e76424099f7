#pragma once

#include "rig/core/RadioCapabilities.h"

#include <QHash>
#include <QString>

// Which settings controls are enabled or shown for a radio and a port type,
// by the preference key of the control. Logic only: the settings panel
// applies the answer.
struct RigSettingsRules
{
    struct Inputs
    {
        int radioType = -1;
        int portType = 0;
        RadioCapabilities capabilities;
        QString echoFormat;
        bool connected = false;
        // Rig control is offered once the controller has started.
        bool started = false;
        bool dtrRtsKeying = false;
        bool wkusbKeying = false;
        bool routerAvailable = false;
    };

    QHash<QString, bool> enabled;
    QHash<QString, bool> visible;
    // Items of the PTT-method and CW-method pop-ups, by index.
    bool pttMethodItemEnabled[5] = {true, false, true, false, true};
    bool cwMethodItemEnabled[5] = {true, false, true, false, true};
    // Item 1 of the port-type pop-up: the router, only while its FIFOs exist.
    bool routerPortTypeEnabled = false;

    bool isEnabled(const QString &key) const { return enabled.value(key, true); }
    bool isVisible(const QString &key) const { return visible.value(key, true); }

    static bool isIcomCIV(int radioType);
    static RigSettingsRules compute(const Inputs &inputs);
};
