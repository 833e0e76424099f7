#pragma once

#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <QCheckBox>
#include <QComboBox>

// Rig control switched on from the settings pane as an operator does: the
// port named and the box clicked, which opens the radio on its own queue.
inline void switchRigControlOn(MyRadioController &rig, const QString &port)
{
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->radioPortNamePopUp()->setEditText(port);
    panel->rigControlCheckBox()->click();
}

// The same over a recording radio link: the box ticked without its click
// and the open asked for by the test, for the tests that start from an
// open radio rather than test the switch.
inline void openRigControl(MyRadioController &rig, const QString &port = QStringLiteral("/dev/ttyUSB0"))
{
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    panel->radioPortNamePopUp()->setEditText(port);
    panel->rigControlCheckBox()->setChecked(true);
    rig.openCloseRadio(QStringLiteral("test"));
}
