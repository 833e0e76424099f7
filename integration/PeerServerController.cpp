/*
 * Runs the server a peer program connects to and translates between its "|"-separated text
 * messages and the host. Reports go out through sendServerData; incoming bytes arrive in
 * serverDidAcceptData, are cut into messages and end in carryOut, which tunes the radio. The
 * connection, running and service-list state changes mainly in the server's callbacks, and each
 * change is handed to the host by publishState before the services table is reloaded. Work that
 * touches the server is moved to the main thread. Text left unfinished by one read waits in
 * m_pendingText for the next.
 */
#include "integration/PeerServerController.h"

#include "integration/Server.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <cmath>

const QString PeerServerController::protocolName = QStringLiteral("VLMR_PROT");
const QString PeerServerController::vellumarClient = QStringLiteral("Vellumar Client");
const QString PeerServerController::vellumarHdConnected = QStringLiteral("Vellumar HD Connected");
const QString PeerServerController::rigwatchConnected = QStringLiteral("Rigwatch Connected");

namespace {
// Without an application object the caller counts as being on the main thread, so the work runs
// directly instead of being queued.
bool onMainThread()
{
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A field of a message to the peer: a "|" in it would end the field early, so
// the peer would read the rest as further fields.
QString peerField(const QString &text)
{
    QString field = text;
    field.replace(QLatin1Char('|'), QLatin1Char(' '));
    return field;
}

// The whole value as a finite number in C notation, or nothing.
std::optional<double> peerNumber(const QString &value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    // The parser accepts "inf" and "nan" as well, which must not reach the radio as a frequency. A
    // value with trailing text, such as "7.030 MHz", gives nothing.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Keeps a refused value from the peer short in the debug log.
QString loggedValue(const QString &value) { return value.left(32); }
} // namespace

PeerServerController::PeerServerController(PeerServerHost &host, ServiceDiscovery &discovery, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_discovery(discovery)
{
}

PeerServerController::~PeerServerController() = default;

// ---- Start, stop and the allow switch ----

void PeerServerController::startServer()
{
    m_services.clear();
    // The server is created on the first start and reused afterwards. The delegate is set before
    // start so that events raised while starting reach this object.
    if (!m_server) {
        m_server = std::make_unique<Server>(m_discovery, protocolName);
        m_server->setDelegate(this);
    }
    // Read at each start, so a changed setting takes effect with the next one.
    m_server->setOpenToNetwork(m_host.peerServerOpenToNetwork());
    ServerError error;
    const bool started = m_server->start(&error);
    // A first answer only: serverDidNotStart can still set it back to false later.
    m_serverRunning = started;
    if (started) {
        setClientType(vellumarClient);
        debugLog(QStringLiteral("AppController:startServer:Attempt Bonjour Server Start"));
    } else {
        debugLog(QStringLiteral("AppController:start Bonjour Server:error %1").arg(error.description()));
    }
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::restartServerTimer()
{
    if (!onMainThread()) {
        // The caller does not wait, so the controller may be deleted before the queue gets here;
        // the QPointer then turns the call into nothing.
        DispatchQueue::main()->async([guard = QPointer<PeerServerController>(this)] {
            if (guard)
                guard->restartServerTimer();
        });
        return;
    }
    if (m_host.allowBonjour() && !m_serverRunning)
        startServer();
}

void PeerServerController::stopServer()
{
    if (!onMainThread()) {
        // Here the caller waits for the main thread to finish, so capturing this directly is
        // enough and the server has been told to stop on return.
        DispatchQueue::main()->sync([this] { stopServerOnMainThread(); });
        return;
    }
    stopServerOnMainThread();
}

void PeerServerController::stopServerOnMainThread()
{
    // The peer learns that no radio reports follow, while it can still hear it.
    if (m_isConnectedToService)
        sendServerData(radioReportText(0.0, QString(), QString(), QString()).toUtf8());
    debugLog(QStringLiteral("AppController:stopServer:Stop Bonjour Server"));
    // Ends both listening and browsing. The running and connected flags are not touched here;
    // serverStopped clears them.
    if (m_server) {
        m_server->stop();
        m_server->stopBrowser();
    }
    m_services.clear();
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::disconnectRemoteService()
{
    if (!onMainThread()) {
        DispatchQueue::main()->sync([this] { disconnectOnMainThread(); });
        return;
    }
    disconnectOnMainThread();
}

void PeerServerController::disconnectOnMainThread()
{
    if (m_server)
        m_server->disconnectRemoteService();
}

void PeerServerController::allowBonjourClicked(bool on)
{
    if (on) {
        if (!m_serverRunning) {
            // Switching on by hand gives the start a fresh set of attempts, since
            // serverDidNotStart counts failures across starts.
            m_startBonjourFailures = 0;
            startServer();
        }
        return;
    }
    // The peer is disconnected before the server is stopped.
    if (m_isConnectedToService)
        disconnectOnMainThread();
    // A server whose publishing failed still listens: with the switch off nothing does.
    if (m_serverRunning || (m_server && m_server->listening()))
        stopServerOnMainThread();
}

// ---- Messages to the peer ----

QString PeerServerController::radioReportText(double megahertz, const QString &band, const QString &mode,
                                              const QString &power)
{
    // Without a band, a mode or a usable frequency the report goes out with no fields, which is
    // also how stopServerOnMainThread announces the end. An empty power alone does not shorten it.
    if (band.isEmpty() || mode.isEmpty() || megahertz == 0.0 || !std::isfinite(megahertz))
        return QStringLiteral("RADIO_SERVER|RADIO_REPORT|");
    // For example 14.074, "20m", "USB" and "100" give
    // "RADIO_SERVER|RADIO_REPORT|14.07400|20m|USB|100|". The one arg call fills all places
    // together, so a "%1" inside a field is not replaced in turn.
    return QStringLiteral("RADIO_SERVER|RADIO_REPORT|%1|%2|%3|%4|")
        .arg(QString::asprintf("%0.5f", megahertz), peerField(band), peerField(mode), peerField(power));
}

QString PeerServerController::lookupReportText(const QString &call, const QString &time, double megahertz,
                                               const QString &firstName, const QString &entityName,
                                               const QString &beam)
{
    // All six fields are written even when empty, so their positions stay fixed; a frequency that
    // is not finite is sent as 0.00000.
    return QStringLiteral("RADIO_SERVER|RADIO_LOOKUP|%1|%2|%3|%4|%5|%6|")
        .arg(peerField(call), peerField(time), QString::asprintf("%0.5f", std::isfinite(megahertz) ? megahertz : 0.0),
             peerField(firstName), peerField(entityName), peerField(beam));
}

void PeerServerController::radioReport(double megahertz, const QString &band, const QString &mode,
                                       const QString &power, bool debug)
{
    if (!m_isConnectedToService)
        return;
    // The text is built now, from the caller's values, and sent later from the main thread.
    const QString text = radioReportText(megahertz, band, mode, power);
    DispatchQueue::main()->async([guard = QPointer<PeerServerController>(this), text, debug] {
        // Checked again because the peer may have left, or the controller been deleted, while this
        // waited in the queue.
        if (!guard || !guard->m_isConnectedToService)
            return;
        if (debug)
            debugLog(QStringLiteral("radioReport:[%1]").arg(text));
        guard->sendServerData(text.toUtf8());
    });
}

void PeerServerController::lookupReport(const QString &call, const QString &time, double megahertz,
                                        const QString &firstName, const QString &entityName, const QString &beam)
{
    if (!m_isConnectedToService)
        return;
    const QString text = lookupReportText(call, time, megahertz, firstName, entityName, beam);
    DispatchQueue::main()->async([guard = QPointer<PeerServerController>(this), text] {
        if (!guard || !guard->m_isConnectedToService)
            return;
        debugLog(QStringLiteral("lookupReport:tempStr:[%1]").arg(text));
        guard->sendServerData(text.toUtf8());
    });
}

void PeerServerController::sendServerData(const QByteArray &data)
{
    if (data.isEmpty())
        debugLog(QStringLiteral("sendServerData:no data"));
    ServerError error;
    // A failed send is only logged; callers get no answer and nothing is sent again.
    if (!m_server || !m_server->sendData(data, &error)) {
        debugLog(QStringLiteral("sendServerData failed"));
        if (m_server)
            debugLog(QStringLiteral("sendServerData:Error:[%1]").arg(error.description()));
    }
}

// ---- Messages from the peer ----

void PeerServerController::serverDidAcceptData(Server *, const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString received = decoder.decode(data);
    // Bytes that do not decode also discard the text kept from earlier reads, so a later read is
    // not joined to a message with a gap in it.
    if (decoder.hasError() || received.isEmpty()) {
        // The length first: the debug log cuts a long line.
        debugLog(QStringLiteral("AppController:Server did accept data (%1 bytes) %2")
                     .arg(data.size())
                     .arg(QString::fromLatin1(data.left(loggedBytesLimit).toHex(' '))));
        m_pendingText.clear();
        return;
    }
    // Joins what the last read left over. "IPAD_SERVER|TUNE_RADIO|7.0" has too few closed fields
    // and is kept whole; when "30|" follows, the joined text holds the complete message and tunes
    // to 7.030.
    const QString text = m_pendingText + received;
    m_pendingText.clear();
    static const Client clients[] = {
        {QStringLiteral("IPAD_SERVER"), vellumarHdConnected, QStringLiteral("Vellumar HD")},
        {QStringLiteral("IPHONE_SERVER"), rigwatchConnected, QStringLiteral("Rigwatch")},
    };
    // Each message is the client word, then its fields up to the next client
    // word: "IPAD_SERVER|TUNE_RADIO|7.030|". Every message is carried out once,
    // in the order received.
    static const QRegularExpression clientWord(QStringLiteral("IPAD_SERVER|IPHONE_SERVER"));
    QRegularExpressionMatchIterator words = clientWord.globalMatch(text);
    // Collected first because a message ends where the next client word starts, so the loop has to
    // look one match ahead.
    QList<QRegularExpressionMatch> matches;
    while (words.hasNext())
        matches.append(words.next());
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Client &client = matches.at(i).captured() == clients[0].word ? clients[0] : clients[1];
        setClientType(client.clientType);
        const qsizetype start = matches.at(i).capturedEnd();
        const bool last = i + 1 == matches.size();
        // A message followed by another client word is taken as complete up to that word; only the
        // last one can still be growing.
        qsizetype end = last ? text.size() : matches.at(i + 1).capturedStart();
        if (last) {
            // A read may end inside the last message: what follows its last
            // "|" is the start of a field or of the next message.
            end = std::max(start, text.lastIndexOf(QLatin1Char('|')) + 1);
            m_pendingText = text.mid(end);
        }
        // Every field is followed by "|": "|TUNE_RADIO|7.030|" splits in four.
        const QStringList fields = text.mid(start, end - start).split(QLatin1Char('|'));
        // The first piece is the empty text before the first "|", so the command is at 1 and its
        // value at 2; further fields are ignored. A last message that is too short is kept from
        // its client word on, replacing the shorter rest stored above, while a short one in the
        // middle is passed over.
        if (fields.size() >= 4)
            carryOut(client, fields.at(1), fields.at(2));
        else if (last)
            m_pendingText = text.mid(matches.at(i).capturedStart());
    }
    // With no client word yet, only the text after the last "|" can be the start of one:
    // "7|IPAD_S" keeps "IPAD_S".
    if (matches.isEmpty())
        m_pendingText = text.mid(text.lastIndexOf(QLatin1Char('|')) + 1);
    // Bounds the memory a peer can fill by never finishing a message.
    if (m_pendingText.size() > maxPendingChars) {
        debugLog(QStringLiteral("AppController:unfinished peer message longer than %1 characters dropped").arg(maxPendingChars));
        m_pendingText.clear();
    }
    // Once per read, after all its messages, so the host sees the last client type set.
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::carryOut(const Client &client, const QString &command, const QString &value)
{
    // Parsed before the command is known; the branches that use it check that it holds a number.
    // An unknown command falls through without effect.
    const std::optional<double> number = peerNumber(value);
    if (command == QLatin1String("TUNE_RADIO") || command == QLatin1String("QUEUE_RADIO")) {
        // The order matters: the number has to exist before it is compared or offered to canTune.
        // Both commands are carried out the same way.
        if (!number || *number <= 0.0 || !m_host.canTune(*number)) {
            debugLog(QStringLiteral("AppController:%1 %2 [%3] refused: not a frequency the radio can tune")
                         .arg(client.program, command, loggedValue(value)));
            return;
        }
        m_lastRadioFrequency = *number;
        // The peer sends no mode, so the host derives one from the frequency.
        m_host.queueFrequencyAndModeString(*number, m_host.frequencyToMode(*number));
        const QString status = QStringLiteral("%1 has tuned to %2 MHz").arg(client.program, QString::asprintf("%0.3f", *number));
        debugLog(QStringLiteral("AppController:") + status);
        m_host.setStatusText(status);
    } else if (command == QLatin1String("RADIO_BUMP")) {
        // The value is a step in MHz and may be negative, so the check is made on the resulting
        // frequency: at 14.074 a step of -0.001 is tested as 14.073. radioBump then gets the step
        // itself, not the sum.
        if (!number || !m_host.canTune(m_host.currentRxMhz() + *number)) {
            debugLog(QStringLiteral("AppController:%1 %2 [%3] refused: the radio cannot tune there")
                         .arg(client.program, command, loggedValue(value)));
            return;
        }
        m_host.radioBump(*number);
        const QString status = QStringLiteral("%1 has tuned by %2 MHz").arg(client.program, QString::asprintf("%0.4f", *number));
        debugLog(QStringLiteral("AppController:") + status);
        m_host.setStatusText(status);
    }
}

// ---- Transport events ----

void PeerServerController::serverRemoteConnectionComplete(Server *server)
{
    debugLog(QStringLiteral("AppController:Connected to Bonjour service:server name:[%1]")
                 .arg(server->connectedServiceName()));
    m_isConnectedToService = true;
    // A new connection starts with no leftover text, so its first message cannot be joined to one
    // begun by an earlier peer.
    m_pendingText.clear();
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::serverLostConnection(Server *, const std::optional<ServerError> &error)
{
    debugLog(QStringLiteral("AppController:Lost Connection to Bonjour Service") +
             (error ? QStringLiteral(" %1").arg(error->description()) : QString()));
    // From here radioReport and lookupReport drop their messages, including those already queued
    // for the main thread.
    m_isConnectedToService = false;
    m_pendingText.clear();
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::serverStopped(Server *)
{
    debugLog(QStringLiteral("AppController:serverStopped:Disconnected from Bonjour Server"));
    m_isConnectedToService = false;
    // With the flag down, restartServerTimer may start the server again if the host still allows
    // it.
    m_serverRunning = false;
    m_services.clear();
    publishState();
    m_host.reloadServicesTable(1000);
}

void PeerServerController::serverDidNotStart(Server *server, const ServerError &error)
{
    m_serverRunning = false;
    // Holds the count before this failure, so 24 means this is the 25th and the attempts end. Up
    // to then the cleared running flag lets restartServerTimer try again. startServer does not
    // reset the count, allowBonjourClicked does.
    const int before = m_startBonjourFailures++;
    if (before >= 24) {
        debugLog(QStringLiteral("AppController:Bonjour Server did not start %1 Giving up %2")
                     .arg(m_startBonjourFailures)
                     .arg(error.description()));
        // For this run only: the stored switch stays, so the next start tries again.
        m_host.turnAllowBonjourOff();
        // Nothing listens once the attempts have ended.
        server->stop();
    } else {
        debugLog(QStringLiteral("AppController:Bonjour Server did not start %1 %2")
                     .arg(m_startBonjourFailures)
                     .arg(error.description()));
    }
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::serviceAdded(const DiscoveredService &service, bool)
{
    debugLog(QStringLiteral("AppController:Added a Bonjour service: %1").arg(service.name));
    // A service is listed once by name; a repeated announcement keeps the first entry and leaves
    // the host alone.
    for (const DiscoveredService &listed : std::as_const(m_services)) {
        if (listed.name == service.name)
            return;
    }
    m_services.append(service);
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::serviceRemoved(const DiscoveredService &service, bool)
{
    debugLog(QStringLiteral("AppController:Removed a Bonjour service: %1").arg(service.name));
    // Matches by name, as the adding does, and a name that is not listed changes nothing.
    m_services.removeIf([&](const DiscoveredService &listed) { return listed.name == service.name; });
    publishState();
    m_host.reloadServicesTable();
}

void PeerServerController::setClientType(const QString &type) { m_clientType = type; }

void PeerServerController::publishState()
{
    // Sends a full copy of the state each time rather than the change, so the host needs no
    // knowledge of what came before. Call it after changing any of these fields.
    PeerServerHost::State state;
    for (const DiscoveredService &service : std::as_const(m_services))
        state.services.append(service.name);
    state.isConnectedToService = m_isConnectedToService;
    state.serverRunning = m_serverRunning;
    state.clientType = m_clientType;
    m_host.peerStateChanged(state);
}
