#include "rig/core/MyRadioController.h"

#include "platform/DispatchQueue.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioPortList.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

QStringList MyRadioController::serialPorts() const
{
    return RadioPortList::findPorts(m_services.devRoot,
                                    Preferences().stringValue(QStringLiteral("qb_virtual_serial_port"), QString()));
}

// The TCP types take an address; the others list their ports here, the
// FlexRadio type the radios discovery has found.
void MyRadioController::loadControlsForRadioPortType()
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("loadControlsForRadioPortType: called off the main thread"));
    RigSettingsPanel *panel = m_window->settingsPanel();
    const int type = panel->selectedPortType();
    debugLog(QStringLiteral("loadControlsForRadioPortType:index: %1 name: %2").arg(type).arg(panel->portTypeTitle()));
    switch (type) {
    case RigPreferences::Serial:
        scanRadioPorts();
        break;
    case RigPreferences::Router:
        m_window->settingsPanel()->setPortNames(rigServices().routerPortNames());
        scanPTTPorts();
        break;
    case RigPreferences::FlexRadio:
        loadUIwithFlexRadios();
        break;
    case RigPreferences::TciServer:
        m_window->settingsPanel()->setPortNames(rigServices().tciServerNames());
        break;
    case RigPreferences::Rigctld:
    case RigPreferences::RawTcp:
        panel->setTcpAddressText(Preferences().stringValue(QStringLiteral("radio_tcp_address"), QString()));
        // rigctld answers only as the "Hamlib NET rigctl" model.
        if (type == RigPreferences::Rigctld && panel->driverCount() > RadioModelTable::hamlibType) {
            panel->selectDriverType(RadioModelTable::hamlibType);
            applySelectedDriver();
        }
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

void MyRadioController::rescanPortPopUps()
{
    const int portType = m_window->settingsPanel()->selectedPortType();
    if (portType != RigPreferences::FlexRadio && portType != RigPreferences::TciServer)
        scanRadioPorts();
    scanPTTPorts();
    scanEchoPorts();
}

// The watcher names devices by their nodes (/dev/ttyUSB0); the pop-ups
// name them by their stable links, which vanish with the device, so a
// rescan is what shows the change. Stopping and reopening the radio whose
// port went and came back belongs to the connection's own code, which knows
// the node the open port resolved to.
void MyRadioController::portsChanged(bool added, const QStringList &devices)
{
    rescanPortPopUps();
    for (const QString &device : devices)
        debugLog(QStringLiteral("RadioController:portsChanged: port %1 %2")
                     .arg(device, added ? QStringLiteral("Added.") : QStringLiteral("Removed.")));
    if (m_window->settingsPanel()->selectedPortType() != RigPreferences::FlexRadio)
        restorePortSelection(QStringLiteral("radio_serial_port_name"), "Radio");
    restorePortSelection(QStringLiteral("radio_ptt_port_name"), "PTT");
    restorePortSelection(QStringLiteral("echo_port_name"), "Echo");
    restoreConnectionAfterHotPlug(added, devices);
}

void MyRadioController::restorePortSelection(const QString &key, const char *what)
{
    const QString saved = Preferences().stringValue(key, QString());
    if (m_window->settingsPanel()->selectPopupTitle(key, saved)) {
        debugLog(QStringLiteral("RadioController:portsChanged: Restore %1 Port Selection:[%2]").arg(QLatin1String(what), saved));
    } else {
        debugLog(QStringLiteral("RadioController:portsChanged: Could not restore Restore %1 Port Selection:[%2]")
                     .arg(QLatin1String(what), saved));
    }
}
