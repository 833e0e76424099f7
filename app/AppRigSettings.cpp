/*
 * Ties the rig's debug state to the application controller both ways: changes are reported to it,
 * and its "rig" switch sets the state while the rig controller exists.
 */
#include "app/AppRigSettings.h"

#include "app/AppController.h"
#include "rig/core/MyRadioController.h"

#include <QPointer>

AppRigSettings::AppRigSettings(AppController &app, MyRadioController &rig)
{
    QObject::connect(&rig, &MyRadioController::radioDebugStateChanged, &rig,
                     [&app](bool on) { app.radioDebugStateChanged(on); });
    app.registerDebugSwitch(QStringLiteral("rig"), [controller = QPointer<MyRadioController>(&rig)](bool on) {
        if (controller)
            controller->setDebugState(on);
    });
}
