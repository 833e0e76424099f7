/*
 * Finds, opens and binds a FlexRadio, then hands it to the common driver start. An open alternates
 * between two threads: the open/close queue looks for the radio by name, the main thread opens it,
 * the queue waits for the connection, the main thread subscribes and binds, and the queue starts
 * the driver. The stages share _vfo, which is cleared when rig control is switched off, and
 * _radioConnectionState, which radioConnectionStateChange updates and the connection wait reads.
 * Discovery runs beside this and fills the port pop-up, from which the saved radio is selected
 * again.
 */
#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/FlexConnectionState.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <chrono>
#include <cmath>
#include <thread>

// Opening a FlexRadio: discovery must name the radio, the SDR connection must
// come up, and a multiFLEX radio binds to one of its GUI clients. Every wait
// runs on the open/close queue (discovery's own on the discover queue), never
// on the GUI thread; the window changes go back to the main queue.

namespace {

// Radio lookups repeat every 2 ms, while connection state and GUI clients are looked at every 100
// ms. A shorter step notices a change sooner at the price of more wake-ups.
constexpr double instanceStepSeconds = 0.002;
constexpr double discoveryStepSeconds = 0.002;
constexpr double stateStepSeconds = 0.1;
constexpr double guiClientsStepSeconds = 0.1;
constexpr double discoveryWaitSeconds = 1.0;
// The lowest firmware version for which the spots subscription is sent; 2.0 itself is included.
constexpr double spotsFirmware = 2.0;

// Switching rig control off or quitting queues its close behind the open's
// waits: a wait gives way at once instead of holding it back.
bool openStillWanted(const RigConnectionState &connection)
{
    return connection._vfo.load() && !connection.quitting.load();
}

} // namespace

// The FlexRadio open's steps after the connection.
class MyRadioController::FlexOpenSteps {
public:
    static void flexConnectedOnMain(MyRadioController &rig, const DriverStart &start,
                                    const RadioNetworkOpeners::FlexRadioRecord &radio);
    static void finishFlexOpen(MyRadioController &rig, const DriverStart &start);
};

// Without a provider the list is empty, which callers treat just like a discovery that has found
// nothing.
QList<RadioNetworkOpeners::FlexRadioRecord> MyRadioController::discoveredFlexRadios() const
{
    return m_network.availableRadioInstances ? m_network.availableRadioInstances()
                                             : QList<RadioNetworkOpeners::FlexRadioRecord>();
}

// Waits on the caller's queue (the discover, open/close or driver queue),
// looking every 2 ms; one wait at a time. When it ends without a radio,
// discovery is restarted on the main thread, unless one has come meanwhile.
void MyRadioController::waitOnFlexDiscovery(const QString &caller, double seconds)
{
    // The wait sleeps in pause, up to 500 times for one second, which would freeze the window if
    // it ran on the main thread.
    if (DispatchQueue::isMainThread()) {
        debugLog(QStringLiteral("waitOnFlexDiscovery:refused on the main thread, caller:[%1]").arg(caller));
        return;
    }
    // exchange sets the flag and returns its old value in one step, so of two callers arriving
    // together just one goes on. The other returns immediately without having waited, and must not
    // take the return as a sign that a radio was found.
    if (m_connection._waitingFlexDiscovery.exchange(true)) {
        debugLog(QStringLiteral("waitOnFlexDiscovery:[%1]: already running").arg(caller));
        return;
    }
    if (!m_network.flexDiscoveryRunning || !m_network.flexDiscoveryRunning()) {
        debugLog(QStringLiteral("waitOnFlexDiscovery:[%1]: no radio factory!").arg(caller));
        // The flag was taken above, so this early way out has to give it back, or later waits
        // would be refused as already running.
        m_connection._waitingFlexDiscovery.store(false);
        return;
    }
    // Whole steps, so the time-out is not lost in the sum of small ones.
    const int steps = int(std::ceil(seconds / discoveryStepSeconds - 1e-9));
    // For 1.0 second the bound is 500 steps, and for 0.005 seconds 2.5 is rounded up to 3. Taking
    // off 1e-9 before rounding keeps a quotient a hair above 500 from becoming 501.
    int step = 0;
    while (discoveredFlexRadios().isEmpty() && step < steps) {
        pause(discoveryStepSeconds);
        ++step;
    }
    const double waited = step * discoveryStepSeconds;
    const qsizetype found = discoveredFlexRadios().size();
    debugLog(QStringLiteral("waitOnFlexDiscovery:[%1]: %2 available flex %3 after %4 seconds")
                 .arg(caller)
                 .arg(found)
                 .arg(found == 1 ? QStringLiteral("radio") : QStringLiteral("radios"))
                 .arg(waited, 0, 'f', 2));
    // Given back before the restart is queued, so a new wait can begin while discovery is starting
    // again.
    m_connection._waitingFlexDiscovery.store(false);
    if (found > 0)
        return;
    // The list is looked at again on the main thread, because a radio may have come between the
    // end of the wait and this job. Passing false and then true stops discovery and starts it
    // anew.
    onMain([this] {
        if (!discoveredFlexRadios().isEmpty())
            return;
        rigServices().startFlexDiscovery(false);
        rigServices().startFlexDiscovery(true);
    });
}

void MyRadioController::flexDiscoveryNotification(int radioCount)
{
    debugLog(QStringLiteral("flexDiscoveryNotification:%1 available flex %2")
                 .arg(radioCount)
                 .arg(radioCount == 1 ? QStringLiteral("radio") : QStringLiteral("radios")));
    // The pop-up is shared with the other port types, so radio names are not loaded into it while
    // one of those is selected.
    if (m_window->settingsPanel()->selectedPortType() != RigPreferences::FlexRadio)
        return;
    // The weak pointer stands for the controller's life: if m_lifetime is gone when the delayed
    // job runs, nothing is touched. The short delay moves the reload out of the notification call
    // and onto the main queue.
    std::weak_ptr<int> alive = m_lifetime;
    DispatchQueue::main()->after(std::chrono::microseconds(10), [this, alive] {
        if (alive.lock())
            loadUIwithFlexRadios();
    });
}

void MyRadioController::loadUIwithFlexRadios()
{
    QStringList names;
    const QList<RadioNetworkOpeners::FlexRadioRecord> radios = discoveredFlexRadios();
    for (qsizetype index = 0; index < radios.size(); ++index) {
        names.append(radios.at(index).name);
        if (debug())
            debugLog(QStringLiteral("loadUIwithFlexRadios: %1/%2 name:[%3]")
                         .arg(index + 1)
                         .arg(radios.size())
                         .arg(radios.at(index).name));
    }
    // The names go in before the saved radio is restored, because the selection can only succeed
    // for a title the pop-up holds.
    m_window->settingsPanel()->setPortNames(names);
    restoreSavedFlexRadioPort();
}

// The saved name is matched without regard to case, as the open matches it.
void MyRadioController::restoreSavedFlexRadioPort()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    const QString key = QStringLiteral("flexradio_port_name");
    // The pop-up holds what discovery lists.
    if (discoveredFlexRadios().isEmpty()) {
        if (debug())
            debugLog(QStringLiteral("restoreSavedFlexRadioPort:nothing in radioPortNamePopUp"));
        return;
    }
    // Written by flexConnectedOnMain after a successful connection, so it names the last radio
    // that connected, not one that was merely selected.
    const QString saved = Preferences().stringValue(key, QString());
    if (saved.isEmpty()) {
        if (debug())
            debugLog(QStringLiteral("restoreSavedFlexRadioPort:no saved port to restore"));
        return;
    }
    // The title is selected in discovery's spelling, not the saved one. If the pop-up refuses a
    // matching name, the search goes on with the next radio.
    for (const RadioNetworkOpeners::FlexRadioRecord &radio : discoveredFlexRadios()) {
        if (radio.name.compare(saved, Qt::CaseInsensitive) == 0
            && panel->selectPopupTitle(QStringLiteral("radio_serial_port_name"), radio.name)) {
            if (debug())
                debugLog(
                    QStringLiteral("restoreSavedFlexRadioPort:restored radio port selection:[%1]").arg(radio.name));
            return;
        }
    }
    if (debug())
        debugLog(QStringLiteral("restoreSavedFlexRadioPort:radio port selection:[%1] not in popup").arg(saved));
}

void MyRadioController::radioConnectionStateChange(int state)
{
    // exchange returns the state being replaced, so each change is judged against the one just
    // before it. Going from 4 to 0 is a loss, while 0 to 7, or a 0 that follows a 7, is not, so
    // one broken connection is not closed twice.
    const int before = m_connection._radioConnectionState.exchange(state);
    // A radio being made passes through 0 before it connects: only a
    // connection that was under way or up is lost by 0 or 7.
    const bool lost = (state == 0 || state == 7) && before != 0 && before != 7;
    if (lost) {
        m_queues.openCloseRadio->async([this] {
            // Tested when the job runs: if the port is closed and rig control is off by then, an
            // earlier close has done the work. Either one still being set is enough to stop and
            // close.
            if (!m_connection.portOpen.load() && !m_connection._vfo.load())
                return;
            stopRadioDriver();
            closeRadioPort();
        });
        return;
    }
    if (state == FlexConnectionState::connected || state == 4)
        onMain([this] { enableRadioControls(true); });
}

// Supplies the FlexRadio tool tips that showIdentifiedToolTips leaves alone. It changes the panel
// directly, so it has to be called on the main thread.
void MyRadioController::showFlexRadioDescription(const QString &description)
{
    enableRadioControls(true);
    RigSettingsPanel *panel = m_window->settingsPanel();
    panel->setRigControlToolTip(description);
    panel->setPortNameToolTip(description);
}

// Returns at once; the stages follow as queued jobs, each queued by the one before. They hold
// copies of start and of the radio record, since the caller's reference may be gone when they run.
void MyRadioController::openFlexRadio(const DriverStart &start)
{
    m_queues.openCloseRadio->async([this, start] {
        // A switch-off queued behind this open closes what this port type opened.
        m_connection.running = start;
        // A radio that is already listed saves this wait. Its outcome is not returned, so the loop
        // below looks at the list for itself.
        if (discoveredFlexRadios().isEmpty())
            rigServices().waitOnFlexDiscovery(QStringLiteral("openCloseRadio"), discoveryWaitSeconds);
        const QString wanted = start.settings.portName;
        if (debug())
            debugLog(QStringLiteral("openCloseRadio:look for selected radio port:[%1]").arg(wanted));
        std::optional<RadioNetworkOpeners::FlexRadioRecord> found;
        double waited = 0.0;
        // Goes on after discovery has listed radios too, since the wanted one may be announced
        // later than the others. Switching rig control off ends it and leads to the not found
        // branch.
        while (!found && waited < flexInstanceWaitSeconds && m_connection._vfo.load()) {
            // Several radios of that name: the last one listed.
            for (const RadioNetworkOpeners::FlexRadioRecord &radio : discoveredFlexRadios()) {
                // Unnamed radios are passed over, so an empty wanted name finds nothing.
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
                // Queued elsewhere so that the failure is reported without waiting for another
                // second of discovery.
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
            // A missing opener is handled like one that failed. Success here means only that
            // connecting has begun; the next stage waits for the connected state.
            if (!m_network.openFlexRadioInstance || !m_network.openFlexRadioInstance(radio.name)) {
                debugLog(QStringLiteral("openCloseRadio:openFlexRadioInstance:[%1] failed").arg(radio.name));
                openFailed(QString(), QString(), false);
                m_window->settingsPanel()->setRigControlToolTip(tr("Radio NOT Connected"));
                return;
            }
            // Back to the queue for the wait, which leaves the main thread free while the state
            // changes arrive through radioConnectionStateChange.
            m_queues.openCloseRadio->async([this, start, radio] {
                double waited = 0.0;
                while (m_connection._radioConnectionState.load() != FlexConnectionState::connected
                       && waited < flexConnectWaitSeconds && openStillWanted(m_connection)) {
                    pause(stateStepSeconds);
                    waited += stateStepSeconds;
                }
                // Tested before the state, so a switch-off during the wait is not reported to the
                // user as a time-out.
                if (!openStillWanted(m_connection)) {
                    // The close queued behind this wait closes the radio and says so.
                    debugLog(QStringLiteral("openCloseRadio:rig control switched off while connecting [%1]")
                                 .arg(radio.name));
                    return;
                }
                // Read once, so the test and the logged name speak of the same state.
                const int state = m_connection._radioConnectionState.load();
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
                onMain([this, start, radio] { FlexOpenSteps::flexConnectedOnMain(*this, start, radio); });
            });
        });
    });
}

void MyRadioController::FlexOpenSteps::flexConnectedOnMain(MyRadioController &rig, const DriverStart &start,
                                                           const RadioNetworkOpeners::FlexRadioRecord &radio)
{
    RigSettingsPanel *panel = rig.m_window->settingsPanel();
    // If the pop-up has lost the radio in the meantime, its name is shown as plain text.
    if (!panel->selectPopupTitle(QStringLiteral("radio_serial_port_name"), radio.name))
        panel->setPortNameText(radio.name);
    Preferences().setString(QStringLiteral("flexradio_port_name"), radio.name);
    // The settings carried on from here hold the radio's own spelling of its name. If "shack" was
    // asked for and "Shack" was found, the driver runs with "Shack".
    DriverStart connected = start;
    connected.settings.portName = radio.name;
    rig.m_connection.openedPortName = radio.name;
    panel->setRigControlChecked(true);
    rig.restoreRigControlTitle();
    rig.m_connection._vfo.store(true);
    if (rig.m_network.setFlexIsGui)
        rig.m_network.setFlexIsGui(false);
    if (rig.m_network.subscribeFlex) {
        rig.m_network.subscribeFlex(QStringLiteral("meter all"));
        rig.m_network.subscribeFlex(QStringLiteral("tx all"));
        // Older firmware gets the meter and transmit subscriptions only.
        if (radio.firmwareVersion >= spotsFirmware)
            rig.m_network.subscribeFlex(QStringLiteral("spots all"));
    }
    // A single user radio has no GUI clients to choose from, so the driver start follows without
    // the wait or the binding.
    if (!radio.supportsMultiFlex) {
        debugLog(QStringLiteral("openCloseRadio:connected to single user radio running v%1 firmware")
                     .arg(radio.firmwareVersion));
        FlexOpenSteps::finishFlexOpen(rig, connected);
        return;
    }
    debugLog(QStringLiteral("openCloseRadio:connected to multiFLEX radio running v%1 firmware")
                 .arg(radio.firmwareVersion));
    // Asked for before the wait below, which looks for the clients in flexGuiClients.
    if (rig.m_network.subscribeFlex)
        rig.m_network.subscribeFlex(QStringLiteral("client all"));
    rig.m_queues.openCloseRadio->async([&rig = rig, connected] {
        // Asks for the list afresh on every call, so the loop sees clients that appear during the
        // wait. Without the callback the list stays empty and the wait runs to its limit.
        auto clients = [&rig = rig] {
            return rig.m_network.flexGuiClients ? rig.m_network.flexGuiClients() : QStringList();
        };
        double waited = 0.0;
        while (clients().isEmpty() && waited < flexGuiClientsWaitSeconds && openStillWanted(rig.m_connection)) {
            rig.pause(guiClientsStepSeconds);
            waited += guiClientsStepSeconds;
        }
        // Both answers are settled on the queue when the wait ends and travel with the job, so the
        // main thread acts on the outcome of the wait and not on a list that has changed since.
        const bool haveClients = !clients().isEmpty();
        const bool abandoned = !openStillWanted(rig.m_connection);
        rig.onMain([&rig = rig, connected, haveClients, abandoned] {
            // Given up: nothing to bind and nothing to tell, the radio is closed.
            if (abandoned) {
                FlexOpenSteps::finishFlexOpen(rig, connected);
                return;
            }
            if (haveClients) {
                if (rig.m_network.bindToSelectedClient)
                    rig.m_network.bindToSelectedClient();
            } else {
                // Having no client is not a failure: the user is told, and the open goes on
                // unbound to the driver start.
                debugLog(QStringLiteral("openCloseRadio:No GUI clients to bind to"));
                if (rig.m_services.notify)
                    rig.m_services.notify(rig.tr("No GUI Clients"),
                                          rig.tr("There are no multiFLEX GUI clients to bind to."));
            }
            FlexOpenSteps::finishFlexOpen(rig, connected);
        });
    });
}

// Main thread: the spots go to the panadapter again and the driver starts.
void MyRadioController::FlexOpenSteps::finishFlexOpen(MyRadioController &rig, const DriverStart &start)
{
    // Rig control switched off during the waits: the driver is not started
    // and the radio, opened meanwhile, is closed again.
    if (!rig.m_connection._vfo.load()) {
        debugLog(
            QStringLiteral("openCloseRadio:rig control switched off while opening [%1]").arg(start.settings.portName));
        // No driver was started for this radio, so closing the network client is enough and
        // stopRadioDriver is not needed.
        if (rig.m_network.closeFlexRadio)
            rig.m_network.closeFlexRadio();
        return;
    }
    if (rig.m_network.resetSmartSDRSpots)
        rig.m_network.resetSmartSDRSpots();
    rig.enableRadioControls(true);
    // The driver start blocks during identification, so it goes back to the open/close queue. The
    // running settings are replaced first, because startRadioDriverThread reads them and they now
    // carry the connected radio's name.
    rig.m_queues.openCloseRadio->async([&rig = rig, start] {
        rig.m_connection.running = start;
        rig.startRadioDriverThread();
    });
}
