#include "integration/wsjtx/ListenersController.h"

#include "core/SystemQueries.h"
#include "integration/wsjtx/ListenersHost.h"
#include "integration/wsjtx/WsjtSettings.h"
#include "platform/DebugLog.h"
#include "platform/desktop/NetworkReachability.h"

ListenersController::ListenersController(WsjtSettings &settings, ListenersHost &host)
    : m_settings(settings)
    , m_host(host)
    , m_decoder(std::make_unique<WsjtDecoder>(host))
{
}

ListenersController::~ListenersController()
{
    if (m_decoder->listenning())
        m_decoder->stop();
}

quint16 ListenersController::listenPort(int storedPort, bool *illegal)
{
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
    const QString group = m_settings.multicastGroup.value().trimmed();
    NetInterfaceAddresses addresses;
    if (!group.isEmpty())
        NetworkReachability::getNetInterface(&addresses);
    const bool logAdif = m_settings.logAdif.value();
    const bool spotDial = m_settings.spotDialFreq.value();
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

void ListenersController::wsjtLogAdifCheckBoxChanged(bool on)
{
    m_decoder->setWsjtLogAdif(on);
    if (m_host.wsjtListenBoxOn())
        debugLog(QStringLiteral("wsjtLogAdifCheckBoxChanged: log ADIF:%1").arg(on ? QStringLiteral("YES") : QStringLiteral("NO")));
}

void ListenersController::wsjtDebugCheckBoxChanged(bool on) { m_decoder->setDebug(on); }
