// The listener's reading of each message type, on its queue.
#include "integration/wsjtx/WsjtDecoder.h"

#include "core/SystemQueries.h"
#include "integration/wsjtx/WsjtDatagram.h"
#include "integration/wsjtx/WsjtDecoderHost.h"
#include "platform/DebugLog.h"

namespace {

void logWithDump(const QString &line, const QByteArray &bytes)
{
    debugLog(line);
    SystemQueries::logBinary(bytes);
}

} // namespace

// A datagram must have the magic number and a readable header to be dispatched. JSON goes to
// js8CallMessage, and what fits neither form is logged with a dump and dropped. An id of an
// unknown program is no reason to drop, so other programs that speak this protocol are heard too.
void WsjtDecoder::parseMessage(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort)
{
    if (!WsjtDatagram::hasMagic(datagram)) {
        if (WsjtDatagram::isJson(datagram))
            js8CallMessage(datagram);
        else
            logWithDump(QStringLiteral("wsjtDecoder:parseMessage: unrecognized message"), datagram);
        return;
    }
    QString problem;
    const std::optional<WsjtHeader> header = WsjtDatagram::readHeader(datagram, &problem);
    if (!header) {
        logWithDump(QStringLiteral("wsjtDecoder:parseMessage: dropped datagram, %1").arg(problem), datagram);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_schemaNumber = header->schema;
    }
    // An empty id is let through in a datagram of 16 to 19 bytes, which has at most three bytes
    // after the header; rememberSender then keeps nothing for it.
    if (datagram.size() >= 20 && header->id.isEmpty()) {
        logWithDump(QStringLiteral("wsjtDecoder:parseMessage: missing msg_id for message_type:[%1]")
                        .arg(header->messageType),
                    datagram);
        return;
    }
    const WsjtDatagram::ProgramCode program = WsjtDatagram::programCode(header->id);
    if (program == WsjtDatagram::otherProgram && m_debug) {
        debugLog(QStringLiteral("wsjtDecoder:parseMessage:unknown msg_id:[%1] for message_type:[%2]")
                     .arg(header->id)
                     .arg(header->messageType));
    }
    // Comes before the dispatch, so the endpoint is on record by the time the sink gets a decode
    // that can be answered.
    rememberSender(header->id, sender, senderPort);
    {
        // The lock ends before wsjtMessage because handlers take m_mutex themselves and std::mutex
        // is not recursive.
        std::lock_guard lock(m_mutex);
        m_lastMessage = datagram;
    }
    // The whole datagram goes along with its data part because wsjtxReply later reads the instance
    // id out of the stored Decode.
    wsjtMessage(header->id, program, header->messageType, datagram.mid(header->dataOffset), datagram);
}

void WsjtDecoder::wsjtMessage(const QString &id, int programCode, quint32 messageType, const QByteArray &data,
                              const QByteArray &datagram)
{
    // Logged contacts go to the sink with their bytes unread, while heartbeat, status and decode
    // are read here first. The types sent to messageLogged are just dumped to the log.
    switch (messageType) {
    case WsjtDatagram::heartbeat: messageHeartBeat(id, programCode, data); break;
    case WsjtDatagram::status: messageStatus(id, data); break;
    case WsjtDatagram::decode: messageDecode(id, data, datagram); break;
    case WsjtDatagram::clear: messageClear(data); break;
    case WsjtDatagram::reply: messageReply(data); break;
    case WsjtDatagram::qsoLogged: m_sink->qsoLogged(id, data); break;
    case WsjtDatagram::close: messsageClose(); break;
    case WsjtDatagram::replay: messageLogged(QStringLiteral("wsjtMessage:replay message"), data); break;
    case WsjtDatagram::haltTx: messageLogged(QStringLiteral("wsjtMessage:halt tx message"), data); break;
    case WsjtDatagram::freeText: messageLogged(QStringLiteral("wsjtMessage:free text message"), data); break;
    case WsjtDatagram::wsprDecode: messageLogged(QStringLiteral("wsjtMessage:wspr decode message"), data); break;
    case WsjtDatagram::location: messageLogged(QStringLiteral("wsjtMessage:location message"), data); break;
    case WsjtDatagram::loggedAdif: m_sink->loggedAdif(id, data); break;
    case WsjtDatagram::highlightCallsign:
        messageLogged(QStringLiteral("wsjtMessage:hilight callsign message"), data);
        break;
    case WsjtDatagram::switchConfiguration:
        messageLogged(QStringLiteral("wsjtMessage:messageSwitchConfig"), data);
        break;
    case WsjtDatagram::configure: messageLogged(QStringLiteral("wsjtMessage:messageConfigure"), data); break;
    default:
        // Types of later protocol versions: nothing this listener acts on.
        break;
    }
}

void WsjtDecoder::messageHeartBeat(const QString &id, int programCode, const QByteArray &data)
{
    if (data.size() < WsjtHeartbeat::minimumSize) {
        logWithDump(QStringLiteral("wsjtMessage:messageHeartBeat:heartbeat too short"), data);
        return;
    }
    QString problem;
    const std::optional<WsjtHeartbeat> heartbeat =
        WsjtHeartbeat::read(data, programCode == WsjtDatagram::wsjtx, &problem);
    if (!heartbeat) {
        logWithDump(QStringLiteral("wsjtMessage:messageHeartBeat:dropped, %1").arg(problem), data);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_maxSchemaNumber = heartbeat->maximumSchema;
        m_version = heartbeat->version;
        m_majorRelease = heartbeat->majorRelease();
        // A heartbeat without a revision leaves the earlier one in place.
        if (heartbeat->hasRevision)
            m_revision = heartbeat->revision;
    }
    // Called with the lock released, so the host can use getters such as wsjtVersion() from inside
    // the call without a deadlock.
    m_host.wsjtxHeartbeat();
    // exchange returns the former value, so the line is logged for the first heartbeat after a
    // start or a Close and not for those that follow.
    if (!m_heard.exchange(true)) {
        debugLog(QStringLiteral("wsjtMessage:messageHeartBeat:[%1] 1st heard: wsjt_max_schema_number:[%2] wsjt_version:[%3]")
                     .arg(id)
                     .arg(heartbeat->maximumSchema)
                     .arg(heartbeat->version));
    }
}

void WsjtDecoder::messageStatus(const QString &id, const QByteArray &data)
{
    if (data.size() < WsjtStatus::minimumSize) {
        logWithDump(QStringLiteral("wsjtMessage:status: too short"), data);
        return;
    }
    QString problem;
    const std::optional<WsjtStatus> status = WsjtStatus::read(data, &problem);
    if (!status) {
        logWithDump(QStringLiteral("wsjtMessage:status: dropped, %1").arg(problem), data);
        return;
    }
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // Needed although parseMessage calls rememberSender: that returns early on a null sender,
        // and the entries below would then never be evicted.
        keepInstance(id);
        m_frequencyInstances.insert(id, status->dialMegahertz());
        m_modeInstances.insert(id, status->mode);
        const auto stored = m_dxCallInstances.constFind(id);
        // The first Status of an instance counts as a change even when its DX call is empty. After
        // that, K1ABC followed by K1ABC is silent, and K1ABC followed by W9XYZ is stored and
        // reported.
        changed = stored == m_dxCallInstances.constEnd() || *stored != status->dxCall;
        if (changed)
            m_dxCallInstances.insert(id, status->dxCall);
        m_deGrid = status->deGrid;
    }
    // Done outside the lock, since instance() takes m_mutex again.
    if (changed)
        m_sink->dxCallChanged(instance(id), *status);
}

void WsjtDecoder::messageDecode(const QString &id, const QByteArray &data, const QByteArray &datagram)
{
    if (data.size() < WsjtDecode::minimumSize) {
        logWithDump(QStringLiteral("wsjtMessage:decode: too short"), data);
        return;
    }
    QString problem;
    const std::optional<WsjtDecode> decode = WsjtDecode::read(data, &problem);
    if (!decode) {
        logWithDump(QStringLiteral("wsjtMessage:decode: dropped, %1").arg(problem), data);
        return;
    }
    // The dial frequency and mode in the instance state come from its latest Status. Before the
    // first Status, hasStatus is false and the frequency is 0.
    m_sink->decode(instance(id), *decode, datagram);
}

void WsjtDecoder::messageClear(const QByteArray &data)
{
    // The byte is optional. The cast makes it print as a number, 2 for 0x02, and not as a
    // character.
    if (data.isEmpty())
        debugLog(QStringLiteral("wsjtMessage:messageClear"));
    else
        debugLog(QStringLiteral("wsjtMessage:messageClear:[%1]").arg(quint8(data.at(0))));
}

void WsjtDecoder::messageReply(const QByteArray &data)
{
    // Nothing acts on a Reply that arrives here, so it is parsed just for the debug log.
    if (!m_debug)
        return;
    QString problem;
    const std::optional<WsjtReplyMessage> reply = WsjtReplyMessage::read(data, &problem);
    if (!reply) {
        logWithDump(QStringLiteral("wsjtMessage:messageReply:dropped, %1").arg(problem), data);
        return;
    }
    logWithDump(QStringLiteral("wsjtMessage:messageReply: time:[%1] delta_time:[%2] delta_frequency:[%3] mode:[%4] "
                               "message:[%5]")
                    .arg(reply->millisecondsSinceMidnight)
                    .arg(reply->deltaTime, 0, 'f', 2)
                    .arg(reply->deltaFrequencyHz)
                    .arg(reply->mode, reply->message),
                data);
}

void WsjtDecoder::messsageClose()
{
    debugLog(QStringLiteral("wsjtMessage:messsageClose"));
    // The reset comes before closed(), so a sink that asks for the version from there gets an
    // empty string.
    initDecoder();
    m_sink->closed();
}

// The instance tables and reply endpoints are left alone, so a decode received before the Close
// can still be matched to its sender.
void WsjtDecoder::initDecoder()
{
    std::lock_guard lock(m_mutex);
    m_lastPacket = QDateTime();
    m_schemaNumber = 0;
    m_version.clear();
    m_revision.clear();
    m_heard = false;
}

void WsjtDecoder::messageLogged(const QString &line, const QByteArray &data) { logWithDump(line, data); }

// This path has no header id and skips rememberSender, so it records no reply endpoint. A readable
// message that is not a logged contact, or has an empty value, ends here without a log line.
void WsjtDecoder::js8CallMessage(const QByteArray &datagram)
{
    QString problem;
    const std::optional<Js8CallMessage> message = Js8CallMessage::read(datagram, &problem);
    if (!message) {
        debugLog(QStringLiteral("wsjtMessage:js8CallMessage:[%1]").arg(problem));
        return;
    }
    if (message->isLoggedQso() && !message->value.isEmpty())
        m_sink->js8CallMessage(message->value);
}

// One lock over the lookups keeps frequency, mode and DX call from the same moment. An unknown id
// gives 0 and empty strings, and hasStatus tells that from a reported zero. The caller must not
// hold m_mutex.
WsjtInstanceState WsjtDecoder::instance(const QString &id) const
{
    std::lock_guard lock(m_mutex);
    WsjtInstanceState state;
    state.id = id;
    state.hasStatus = m_frequencyInstances.contains(id);
    state.dialMegahertz = m_frequencyInstances.value(id);
    state.mode = m_modeInstances.value(id);
    state.dxCall = m_dxCallInstances.value(id);
    return state;
}

// Comes from the latest Status, whichever instance sent it, and is empty before the first.
QString WsjtDecoder::deGrid() const
{
    std::lock_guard lock(m_mutex);
    return m_deGrid;
}

QString WsjtDecoder::wsjtVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

QString WsjtDecoder::wsjtRevision() const
{
    std::lock_guard lock(m_mutex);
    return m_revision;
}

qint64 WsjtDecoder::majorReleaseNum() const
{
    std::lock_guard lock(m_mutex);
    return m_majorRelease;
}
