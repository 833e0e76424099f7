#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/FlexConnectionState.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <chrono>
#include <thread>

// Opening a FlexRadio: discovery must name the radio, the SDR connection must
// come up, and a multiFLEX radio binds to one of its GUI clients. Every wait
// runs on the open/close queue (discovery's own on the discover queue), never
// on the GUI thread; the window changes go back to the main queue.

namespace {

constexpr double instanceStepSeconds = 0.002;
constexpr double stateStepSeconds = 0.1;
constexpr double guiClientsStepSeconds = 0.1;
constexpr double discoveryWaitSeconds = 1.0;
constexpr double spotsFirmware = 2.0;

} // namespace

QList<RadioNetworkOpeners::FlexRadioRecord> MyRadioController::discoveredFlexRadios() const
{
    return m_network.availableRadioInstances ? m_network.availableRadioInstances()
                                             : QList<RadioNetworkOpeners::FlexRadioRecord>();
}

void MyRadioController::waitOnFlexDiscovery(const QString &caller, double seconds) const
{
    if (DispatchQueue::isMainThread()) {
        debugLog(QStringLiteral("waitOnFlexDiscovery:refused on the main thread, caller:[%1]").arg(caller));
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    auto elapsed = [began] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    while (discoveredFlexRadios().isEmpty() && elapsed() < seconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    debugLog(QStringLiteral("waitOnFlexDiscovery:caller:[%1] radios:%2 after %3 seconds")
                 .arg(caller)
                 .arg(discoveredFlexRadios().size())
                 .arg(elapsed(), 0, 'f', 2));
}

void MyRadioController::openFlexRadio(const DriverStart &start)
{
    m_queues.openCloseRadio->async([this, start] {
        if (discoveredFlexRadios().isEmpty())
            rigServices().waitOnFlexDiscovery(QStringLiteral("openCloseRadio"), discoveryWaitSeconds);
        const QString wanted = start.settings.portName;
        if (debug())
            debugLog(QStringLiteral("openCloseRadio:look for selected radio port:[%1]").arg(wanted));
        std::optional<RadioNetworkOpeners::FlexRadioRecord> found;
        double waited = 0.0;
        while (!found && waited < flexInstanceWaitSeconds && _vfo.load()) {
            // Several radios of that name: the last one listed.
            for (const RadioNetworkOpeners::FlexRadioRecord &radio : discoveredFlexRadios()) {
                if (!radio.name.isEmpty() && radio.name.compare(wanted, Qt::CaseInsensitive) == 0)
                    found = radio;
            }
            if (found)
                break;
            pause(instanceStepSeconds);
            waited += instanceStepSeconds;
        }
        if (!found) {
            debugLog(QStringLiteral("openCloseRadio:radio instance not found after %1 seconds")
                         .arg(waited, 0, 'f', 2));
            if (discoveredFlexRadios().isEmpty()) {
                RigServices *services = &rigServices();
                m_queues.discoverRadio->async(
                    [services] { services->waitOnFlexDiscovery(QStringLiteral("openFailed"), discoveryWaitSeconds); });
            }
            onMain([this] {
                openFailed(QString(), QString(), false);
                m_window->settingsPanel()->setRigControlToolTip(tr("Radio NOT Connected"));
            });
            return;
        }
        debugLog(QStringLiteral("openCloseRadio:radio instance [%1] found after %2 seconds")
                     .arg(found->name)
                     .arg(waited, 0, 'f', 2));
        const RadioNetworkOpeners::FlexRadioRecord radio = *found;
        onMain([this, start, radio] {
            debugLog(QStringLiteral("openCloseRadio:openFlexRadioInstance:[%1]").arg(radio.name));
            if (!m_network.openFlexRadioInstance || !m_network.openFlexRadioInstance(radio.name)) {
                debugLog(QStringLiteral("openCloseRadio:openFlexRadioInstance:[%1] failed").arg(radio.name));
                openFailed(QString(), QString(), false);
                m_window->settingsPanel()->setRigControlToolTip(tr("Radio NOT Connected"));
                return;
            }
            m_queues.openCloseRadio->async([this, start, radio] {
                double waited = 0.0;
                while (_radioConnectionState.load() != FlexConnectionState::connected
                       && waited < flexConnectWaitSeconds) {
                    pause(stateStepSeconds);
                    waited += stateStepSeconds;
                }
                const int state = _radioConnectionState.load();
                if (state != FlexConnectionState::connected) {
                    debugLog(QStringLiteral("openCloseRadio:flex radio connection:%1, timeout")
                                 .arg(FlexConnectionState::name(state)));
                    onMain([this] {
                        openFailed(QString(), QString(), false);
                        RigSettingsPanel *panel = m_window->settingsPanel();
                        panel->setRigControlTitle(tr("Radio NOT Connected"));
                        panel->setRigControlToolTip(tr("Radio NOT Connected"));
                    });
                    return;
                }
                debugLog(QStringLiteral("openCloseRadio:flex radio connected"));
                onMain([this, start, radio] { flexConnectedOnMain(start, radio); });
            });
        });
    });
}

void MyRadioController::flexConnectedOnMain(const DriverStart &start, const RadioNetworkOpeners::FlexRadioRecord &radio)
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    if (!panel->selectPopupTitle(QStringLiteral("flexradio_port_name"), radio.name))
        panel->setPortNameText(radio.name);
    Preferences().setString(QStringLiteral("flexradio_port_name"), radio.name);
    DriverStart connected = start;
    connected.settings.portName = radio.name;
    m_openedPortName = radio.name;
    panel->setRigControlChecked(true);
    restoreRigControlTitle();
    _vfo.store(true);
    if (m_network.setFlexIsGui)
        m_network.setFlexIsGui(false);
    if (m_network.subscribeFlex) {
        m_network.subscribeFlex(QStringLiteral("meter all"));
        m_network.subscribeFlex(QStringLiteral("tx all"));
        if (radio.firmwareVersion >= spotsFirmware)
            m_network.subscribeFlex(QStringLiteral("spots all"));
    }
    if (!radio.supportsMultiFlex) {
        debugLog(QStringLiteral("openCloseRadio:connected to single user radio running v%1 firmware")
                     .arg(radio.firmwareVersion));
        finishFlexOpen(connected);
        return;
    }
    debugLog(QStringLiteral("openCloseRadio:connected to multiFLEX radio running v%1 firmware")
                 .arg(radio.firmwareVersion));
    if (m_network.subscribeFlex)
        m_network.subscribeFlex(QStringLiteral("client all"));
    m_queues.openCloseRadio->async([this, connected] {
        auto clients = [this] { return m_network.flexGuiClients ? m_network.flexGuiClients() : QStringList(); };
        double waited = 0.0;
        while (clients().isEmpty() && waited < flexGuiClientsWaitSeconds) {
            pause(guiClientsStepSeconds);
            waited += guiClientsStepSeconds;
        }
        const bool haveClients = !clients().isEmpty();
        onMain([this, connected, haveClients] {
            if (haveClients) {
                if (m_network.bindToSelectedClient)
                    m_network.bindToSelectedClient();
            } else {
                debugLog(QStringLiteral("openCloseRadio:No GUI clients to bind to"));
                if (m_services.notify)
                    m_services.notify(tr("No GUI Clients"), tr("There are no multiFLEX GUI clients to bind to."));
            }
            finishFlexOpen(connected);
        });
    });
}

// Main thread: the spots go to the panadapter again and the driver starts.
void MyRadioController::finishFlexOpen(const DriverStart &start)
{
    if (m_network.resetSmartSDRSpots)
        m_network.resetSmartSDRSpots();
    enableRadioControls(true);
    m_queues.openCloseRadio->async([this, start] {
        m_running = start;
        startRadioDriverThread();
    });
}
