/*
 * Keeps the two UDP broadcasts, text and XML, in step with the preferences. At start loadSwitches
 * copies the stored ports and switches into the reports; later, changes of the two settings arrive
 * at the check box methods. Turning a switch on chooses a network interface, sets the port and
 * then opens the switch, while turning it off just closes it. The destination address comes
 * separately, through interfaceChosen.
 */
#include "app/AppBroadcasts.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/PrefsWindowController.h"
#include "app/SystemEvents.h"
#include "app/Waking.h"
#include "integration/broadcast/BroadcastAddress.h"
#include "rig/core/NullRigControl.h"
#include "rotor/RotorControl.h"

#include <QCheckBox>

// The reports get functions instead of values, so the debug switches and the call sign are read
// when a report asks for them and a later change needs no update here.
AppBroadcasts::AppBroadcasts(AppController &app)
    : m_app(app)
    , m_reports(BroadcastReports::Sources{
          [&app] { return orNull<NullRigControl>(app.controllers().rig).debug(); },
          [&app] {
              const RotorControl *rotor = app.controllers().rotor;
              // No rotor counts as debugging off.
              return rotor && rotor->debug();
          },
          [&app] { return app.settings().station.callSign.value(); },
          [] { return BroadcastAddress::macName(); },
      })
{
    const GeneralSettings &general = app.settings().general;
    general.udpBroadcasts.onChanged(this, [this](bool on) { udpVlmrCheckboxChanged(on); });
    general.n1mmBroadcasts.onChanged(this, [this](bool on) { udpN1mmCheckboxChanged(on); });
}

void AppBroadcasts::udpLogReport(const QSOObject &qso)
{
    m_reports.udpLogReport(qso);
}

void AppBroadcasts::udpLookupReport(const DXSpotObject &spot)
{
    m_reports.udpLookupReport(spot);
}

void AppBroadcasts::interfaceChosen(const NetInterfaceAddresses &addresses)
{
    m_reports.setBroadcastIp(addresses.broadcast);
}

quint16 AppBroadcasts::textPort() const
{
    // The setting passes through portInRange before it is narrowed, because the cast alone would
    // wrap: 65536 would become 0.
    return quint16(Waking::portInRange(m_app.settings().general.vlmrUdpPort));
}

quint16 AppBroadcasts::xmlPort() const
{
    return quint16(Waking::portInRange(m_app.settings().general.n1mmRadioPort));
}

void AppBroadcasts::loadSwitches()
{
    const GeneralSettings &general = m_app.settings().general;
    // The ports go in before the switches, so a broadcast that is on from the start already has
    // its port.
    m_reports.setPorts(textPort(), xmlPort());
    m_reports.setTextSwitch(general.udpBroadcasts.value());
    m_reports.setXmlSwitch(general.n1mmBroadcasts.value());
}

void AppBroadcasts::udpVlmrCheckboxChanged(bool on)
{
    if (!on) {
        m_reports.setTextSwitch(false);
        return;
    }
    const NetInterfaceAddresses addresses = m_app.systemEvents().chooseNetInterface("udpVlmrCheckboxChanged", {});
    // setPorts takes both ports. The XML port is handed back as the reports hold it, so switching
    // on the text broadcast leaves the other one alone even if its stored setting has changed.
    m_reports.setPorts(textPort(), m_reports.xmlPort());
    m_reports.setTextSwitch(true);
    // The tool tip shows the address that was just chosen and the port in use.
    m_app.prefsWindow()->controls().UDPBroadcastsCheckbox->setToolTip(
        QStringLiteral("Enable VLMR UDP Broadcasts %1 on port %2").arg(addresses.broadcast).arg(textPort()));
}

void AppBroadcasts::udpN1mmCheckboxChanged(bool on)
{
    if (!on) {
        m_reports.setXmlSwitch(false);
        return;
    }
    NetInterfaceAddresses start;
    // The choice starts from the loopback address here, where the text broadcast starts from an
    // empty one.
    start.broadcast = QStringLiteral("127.0.0.1");
    const NetInterfaceAddresses addresses = m_app.systemEvents().chooseNetInterface("udpN1mmCheckboxChanged", start);
    // The mirror of the text switch: the text port is kept and the XML port is read afresh.
    m_reports.setPorts(m_reports.textPort(), xmlPort());
    m_reports.setXmlSwitch(true);
    m_app.prefsWindow()->controls().UDPN1mmBroadcastsCheckbox->setToolTip(
        QStringLiteral("Enable N1MM UDP Broadcasts %1 on port %2").arg(addresses.broadcast).arg(xmlPort()));
}
