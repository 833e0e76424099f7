#pragma once

#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/support/TestWait.h"

#include <QComboBox>
#include <QStringList>
#include <gtest/gtest.h>

// The TS-590S that the program's rig tests drive: the Kenwood fake's
// arguments, and the steps an operator takes to connect it.
namespace AppTs590Rig {

// A TS-590S answering the identification and the poll; `more` adds answers.
inline QStringList fakeArguments(const QStringList &more = {})
{
    return QStringList{QStringLiteral("text")}
           + KenwoodTestRig::ts2000Answers(KenwoodTestRig::statusAnswer, "FB00014020000;")
           + KenwoodTestRig::ts590Answers(QStringLiteral("1.04")) + more;
}

// Chooses the TS-590S on the fake's port; the caller sets what else it needs
// before switching rig control on.
inline void selectOnPort(MyRadioController &rig, const QString &port)
{
    rig.startRadioController();
    rig.selectRadioDriver(QStringLiteral("Kenwood TS-590S"));
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    rig.loadControlsForRadioPortType();
    const int listed = panel->radioPortNamePopUp()->findText(port);
    ASSERT_GE(listed, 0) << port.toStdString();
    panel->radioPortNamePopUp()->setCurrentIndex(listed);
}

// Rig control on, as its check box does; true once the first poll has read
// the radio's frequency.
inline bool switchOn(MyRadioController &rig)
{
    rig.window()->settingsPanel()->rigControlCheckBox()->click();
    return TestWait::until([&] { return rig.getRxFrequency() > 14.0; });
}

} // namespace AppTs590Rig
