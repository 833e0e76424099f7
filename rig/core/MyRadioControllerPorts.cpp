#include "rig/core/MyRadioController.h"

#include "platform/DispatchQueue.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioPortList.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

QStringList MyRadioController::serialPorts() const
{
    return RadioPortList::findPorts(m_services.devRoot,
                                    Preferences().stringValue(QStringLiteral("qb_virtual_serial_port"), QString()));
}

// The networked SDR radios come from discovery and the TCP types take an
// address, so only the serial, router and TCI types list ports here.
void MyRadioController::loadControlsForRadioPortType()
{
    switch (m_window->settingsPanel()->selectedPortType()) {
    case RigPreferences::Serial:
        scanRadioPorts();
        break;
    case RigPreferences::Router:
        m_window->settingsPanel()->setPortNames(rigServices().routerPortNames());
        scanPTTPorts();
        break;
    case RigPreferences::TciServer:
        m_window->settingsPanel()->setPortNames(rigServices().tciServerNames());
        break;
    default:
        break;
    }
}

void MyRadioController::scanRadioPorts()
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("scanRadioPorts: called off the main thread"));
    m_window->settingsPanel()->setPortNames(serialPorts());
}

void MyRadioController::scanPTTPorts()
{
    m_window->settingsPanel()->setPopupTitles(QStringLiteral("radio_ptt_port_name"), serialPorts());
}

void MyRadioController::scanEchoPorts()
{
    m_window->settingsPanel()->setPopupTitles(QStringLiteral("echo_port_name"), serialPorts());
}
