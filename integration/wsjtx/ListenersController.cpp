/*
 * Turns stored settings and box clicks into starts and stops of the WSJT-X decoder, the wake-up
 * listener and the DXLab command server. The decoder and command-server starts read their settings
 * at the moment of the call, swap an impossible port for the default, put the port into a tool tip
 * and only then open the listener. A changed port therefore has to be stored before the restart
 * that uses it. Tool tips, failure texts and the raising of the window go out through the host.
 */
#include "integration/wsjtx/ListenersController.h"

#include "core/SystemQueries.h"
#include "integration/listeners/DXLabSettings.h"
#include "integration/wsjtx/ListenersHost.h"
#include "platform/LocalSenderFilter.h"
#include "integration/wsjtx/WsjtSettings.h"
#include "platform/DebugLog.h"
#include "platform/desktop/NetworkReachability.h"

// No listener is started here. The settings and the host are kept by reference and must outlive
// the controller, and the host must already be able to answer dxlabRadio(), which is called while
// the members are built.
ListenersController::ListenersController(WsjtSettings &settings, DXLabSettings &dxlabSettings, ListenersHost &host)
    : m_settings(settings)
    , m_dxlabSettings(dxlabSettings)
    , m_host(host)
    , m_decoder(std::make_unique<WsjtDecoder>(host))
    , m_wakeup(std::make_unique<WakeupListener>(WakeupListener::programPort()))
    , m_dxlabServer(std::make_unique<QBDXLabServer>(host.dxlabRadio()))
{
    // With the listener as context object the connection ends when the listener is destroyed. The
    // controller owns it, so the lambda does not outlive the object it captures.
    QObject::connect(m_wakeup.get(), &WakeupListener::wakeupRequested, m_wakeup.get(), [this] { m_host.bringUsFront(); });
}

ListenersController::~ListenersController()
{
    // Runs before the members are destroyed. The decoder was built on the host and the server on
    // its radio, so both must still exist when the controller goes.
    if (m_decoder->listenning())
        m_decoder->stop();
    if (m_dxlabServer->isRunning())
        m_dxlabServer->stop();
}

quint16 ListenersController::commanderPort(int storedPort, bool *illegal)
{
    // The unsigned cast lets one comparison catch negative values too: -1 becomes 4294967295 and
    // is refused like 70000, while 5002 passes unchanged.
    const quint32 port = quint32(storedPort);
    // Port 0 would listen on a port no client knows.
    const bool bad = port >= 65536 || port == 0;
    if (illegal)
        *illegal = bad;
    return bad ? quint16(DXLabSettings::defaultPort) : quint16(port);
}

quint16 ListenersController::listenPort(int storedPort, bool *illegal)
{
    // Same test as in commanderPort(), but falling back to the WSJT-X default. The result is
    // usable even when the caller passes no illegal flag.
    const quint32 port = quint32(storedPort);
    // Port 0 would listen on a port WSJT-X does not know.
    const bool bad = port >= 65536 || port == 0;
    if (illegal)
        *illegal = bad;
    return bad ? quint16(WsjtSettings::defaultPort) : quint16(port);
}

QString ListenersController::listenToolTip(quint16 port, const QString &multicastGroup)
{
    if (multicastGroup.isEmpty())
        return QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port %1").arg(port);
    // The port is filled in first, so a percent sign in the group's text is not taken for a place
    // marker.
    return QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port %1, multicast group %2")
        .arg(port)
        .arg(multicastGroup);
}

void ListenersController::startListeningForWSJTX_UDP()
{
    // A second start (the box clicked twice) binds anew with the settings of now.
    if (m_decoder->listenning())
        m_decoder->stop();
    SystemQueries::appIsRunning(QStringLiteral("WSJT-X"), true);
    SystemQueries::appIsRunning(QStringLiteral("JT-Bridge"), true);

    const int stored = m_settings.udpPort.value();
    bool illegal = false;
    const quint16 port = listenPort(stored, &illegal);
    if (illegal) {
        debugLog(QStringLiteral("startListeningForWSJTX_UDP:illegal port: %1, reverting to: %2")
                     .arg(stored)
                     .arg(port));
    }
    // A group of blanks trims to empty and counts as none; the network interface is looked up only
    // when there is a group to join.
    const QString group = m_settings.multicastGroup.value().trimmed();
    NetInterfaceAddresses addresses;
    if (!group.isEmpty())
        NetworkReachability::getNetInterface(&addresses);
    // This class hands over the spot-dial switch only here, so a change waits for the next start;
    // the log-ADIF switch also reaches a running decoder through wsjtLogAdifCheckBoxChanged().
    const bool logAdif = m_settings.logAdif.value();
    const bool spotDial = m_settings.spotDialFreq.value();
    // Set before the start, so the tip names the port tried even when listening fails.
    m_host.setWsjtListenToolTip(listenToolTip(port, group));
    if (!m_decoder->startOnPort(port, group, addresses.address, logAdif, spotDial))
        m_host.wsjtListenFailed(QStringLiteral("Could not listen for WSJT-X on UDP port %1").arg(port));
}

void ListenersController::stopListeningForWSJTX_UDP()
{
    if (m_decoder->listenning())
        m_decoder->stop();
}

WsjtListenerStatus ListenersController::wsjtListenerStatus() const { return m_decoder->status(); }

void ListenersController::maintainWsjtCalls()
{
    if (m_decoder->listenning())
        m_decoder->maintainCalls();
}

void ListenersController::UDPWSJTBroadcastsCheckboxChanged(bool on)
{
    if (on)
        startListeningForWSJTX_UDP();
    else
        stopListeningForWSJTX_UDP();
}

QString ListenersController::wsjtPortFieldChanged(const QString &text)
{
    bool number = false;
    // An empty field, "2237a" or a number too big for an int leaves number false; 70000 parses and
    // is caught by the range test.
    const int port = text.trimmed().toInt(&number);
    if (!number || port < 1 || port > 65535) {
        debugLog(QStringLiteral("wsjtPortFieldChanged: refused [%1]").arg(text));
        // Goes through listenPort(), so the operator reads the port a start would really use, even
        // if the stored one is impossible.
        return QStringLiteral("The WSJT-X UDP port must be a number from 1 to 65535; port %1 is kept.")
            .arg(listenPort(m_settings.udpPort.value()));
    }
    // Entering the same port again must not interrupt a running listener.
    if (port == m_settings.udpPort.value())
        return {};
    // Stored before the restart below, because the start reads the port from the settings.
    m_settings.udpPort.set(port);
    debugLog(QStringLiteral("wsjtPortFieldChanged: %1").arg(port));
    if (m_decoder->listenning())
        startListeningForWSJTX_UDP();
    return {};
}

void ListenersController::wsjtLogAdifCheckBoxChanged(bool on)
{
    m_decoder->setWsjtLogAdif(on);
    if (m_host.wsjtListenBoxOn())
        debugLog(QStringLiteral("wsjtLogAdifCheckBoxChanged: log ADIF:%1").arg(on ? QStringLiteral("YES") : QStringLiteral("NO")));
}

void ListenersController::wsjtDebugCheckBoxChanged(bool on) { m_decoder->setDebug(on); }

void ListenersController::startListeningForWakeup()
{
    // The filter is built once per start and kept inside the check, so a datagram does not cost a
    // new listing of the interfaces; starting again builds a fresh one.
    m_wakeup->start([filter = LocalSenderFilter::fromLocalInterfaces()](const QHostAddress &sender) {
        return filter.accepts(sender);
    });
}

// Off the main thread the call waits until the main thread has run the stop. The main thread must
// not be waiting for that same caller, or both would hang.
void ListenersController::stopListeningForWakeup()
{
    // The shut-down runs on its own queue; the socket belongs to the main thread.
    if (DispatchQueue::isMainThread())
        m_wakeup->stop();
    else
        DispatchQueue::main()->sync([this] { m_wakeup->stop(); });
}

void ListenersController::startListeningForWSJT_TCP()
{
    const int stored = m_dxlabSettings.commanderEmulationPort.value();
    bool illegal = false;
    const quint16 port = commanderPort(stored, &illegal);
    if (illegal)
        debugLog(QStringLiteral("startListeningForWSJT_TCP:illegal port: %1, reverting to: %2").arg(stored).arg(port));
    // Shows the port after the fallback, which is the one clients have to use.
    m_host.setDXLabServerToolTip(QStringLiteral("Enable TCP Control of Vellumar Radio on port %1").arg(port));
    m_dxlabServer->startOnPort(port, m_dxlabSettings.openToNetwork.value());
}

void ListenersController::stopListeningForWSJT_TCP() { m_dxlabServer->stop(); }

void ListenersController::setDXLabServerDebug(bool on) { m_dxlabServer->setDebug(on); }

void ListenersController::disconnectDXLabSockets()
{
    if (m_host.dxlabServerBoxOn())
        m_dxlabServer->disconnectAll();
}

void ListenersController::DXLabTCPServerCheckboxChanged(bool on)
{
    if (on)
        startListeningForWSJT_TCP();
    else
        stopListeningForWSJT_TCP();
}
