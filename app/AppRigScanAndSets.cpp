/*
 * Lends the rig controller a scan port built on the link's serial port and adds the radio table's
 * item to the Window menu.
 */
#include "app/AppRigScanAndSets.h"

#include "app/AppController.h"
#include "app/MainWindow.h"
#include "rig/core/MyRadioController.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/SerialVisualScanPort.h"

#include <QMenu>
#include <QPointer>

AppRigScanAndSets::AppRigScanAndSets(AppController &app, MyRadioController &controller, SerialRadioLink &link)
    : m_scanPort(std::make_unique<SerialVisualScanPort>(link.port()))
{
    controller.setVisualScanPort(m_scanPort.get());
    // The link keeps the function below; once the controller is deleted the QPointer is null and
    // the report is ignored.
    QPointer<MyRadioController> rig(&controller);
    link.setVisualScanAvailability([rig](bool can) {
        if (rig)
            rig->setCanDoVisualScan(can);
    });
    if (MainWindow *window = app.mainWindow(); window && controller.radioTableMenuItem())
        window->windowsMenu()->addAction(controller.radioTableMenuItem());
}

// Defined here because deleting the scan port needs its complete type, which the header only
// declares.
AppRigScanAndSets::~AppRigScanAndSets() = default;
