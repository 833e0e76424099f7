// The radio's command channel: framing and numbering of command lines, the
// two tables of pending replies and the routing of reply lines, and the
// stream-identifier helpers that key the stream tables.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/RadioSocket.h"
#include "sdr/radio/VitaManager.h"

namespace {

// One command numbering per process: a second connection goes on counting.
// The mutex numbers and queues each command in one step, so lines leave in
// the order of their numbers.
std::recursive_mutex commandMutex;
std::uint32_t nextSequence = 0;

// The command text as a log line may show it: control characters as escapes.
QString visibleText(const QString &text)
{
    QString shown;
    for (const QChar character : text) {
        if (character.unicode() < 0x20)
            shown += QStringLiteral("\\x%1").arg(character.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += character;
    }
    return shown;
}

} // namespace

bool Radio::refusesCommand(const QString &command) const
{
    // A line break or NUL would end the command line early, and the radio
    // would read the rest as a second command ("xmit 1" hidden in a name).
    const bool breaksFraming = command.contains(QLatin1Char('\n')) || command.contains(QLatin1Char('\r'))
        || command.contains(QChar(u'\0'));
    if (breaksFraming)
        debugLog(QStringLiteral("Radio:commandToRadio:refused a command holding a line break or NUL:[%1]")
                     .arg(visibleText(command)));
    return breaksFraming;
}

std::uint32_t Radio::sendCommand(const QString &command)
{
    if (refusesCommand(command))
        return refusedCommand;
    std::lock_guard lock(commandMutex);
    const std::uint32_t sequence = nextSequence++;
    const QString line = QStringLiteral("c%1|%2").arg(sequence).arg(command);
    if (debugLogLevel() >= traceLogLevel && command != QLatin1String("ping"))
        debugLog(QStringLiteral("Radio:->%1").arg(line));
    if (m_socket)
        m_socket->write((line + QLatin1Char('\n')).toUtf8());
    return sequence;
}

void Radio::commandToRadio(const QString &command) { sendCommand(command); }

std::uint32_t Radio::commandToRadio(const QString &command, ReplyHandler onReply)
{
    if (refusesCommand(command))
        return refusedCommand;
    // Registered before sending, so no reply can overtake it.
    std::lock_guard lock(commandMutex);
    const std::uint32_t sequence = nextSequence;
    {
        std::lock_guard notify(m_notifyMutex);
        m_notifyList.insert(sequence, std::move(onReply));
    }
    return sendCommand(command);
}

std::int32_t Radio::commandToRadio(const QString &command, ReplyMethod notifySel)
{
    if (refusesCommand(command))
        return std::int32_t(refusedCommand);
    std::lock_guard lock(commandMutex);
    const std::uint32_t sequence = nextSequence;
    {
        std::lock_guard callbacks(m_callbacksMutex);
        m_responseCallbacks.insert(sequence, notifySel);
    }
    // The handler holds the radio weakly: a reply that never comes must not
    // keep the radio alive through its own table.
    const std::weak_ptr<Radio> weak = weak_from_this();
    return std::int32_t(commandToRadio(command, [weak](std::uint32_t number, const QString &reply) {
        if (const std::shared_ptr<Radio> radio = weak.lock())
            radio->radioCommandResponse(number, reply);
    }));
}

Radio::ReplyHandler Radio::takeReplyHandler(std::uint32_t sequence)
{
    std::lock_guard lock(m_notifyMutex);
    return m_notifyList.take(sequence);
}

void Radio::parseResponseType(const QString &line)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    const QString key = line.mid(1, bar < 0 ? -1 : bar - 1);
    bool isNumber = false;
    const std::uint32_t sequence = key.toUInt(&isNumber);
    // Only the number as it was sent ("%u") names an entry.
    if (!isNumber || key != QString::number(sequence))
        return;
    ReplyHandler handler;
    {
        std::lock_guard lock(m_notifyMutex);
        handler = m_notifyList.value(sequence);
    }
    if (!handler)
        return;
    handler(sequence, line);
    std::lock_guard lock(m_notifyMutex);
    m_notifyList.remove(sequence);
}

void Radio::radioCommandResponse(std::uint32_t sequence, const QString &replyLine)
{
    ReplyMethod method = nullptr;
    {
        std::lock_guard lock(m_callbacksMutex);
        method = m_responseCallbacks.value(sequence, nullptr);
    }
    if (method)
        (this->*method)(replyLine);
    else
        logPendingReplies(sequence);
    std::lock_guard lock(m_callbacksMutex);
    m_responseCallbacks.remove(sequence);
}

void Radio::logPendingReplies(std::uint32_t sequence) const
{
    debugLog(QStringLiteral("Radio:radioCommandResponse: selector NULL - seqNum = %1  key = %1").arg(sequence));
    QList<std::uint32_t> waiting;
    {
        std::lock_guard lock(m_notifyMutex);
        waiting = m_notifyList.keys();
    }
    for (const std::uint32_t key : waiting)
        debugLog(QStringLiteral("Radio:  Waiting key: %1").arg(key));
    QList<std::uint32_t> callbacks;
    {
        std::lock_guard lock(m_callbacksMutex);
        callbacks = m_responseCallbacks.keys();
    }
    for (const std::uint32_t key : callbacks)
        debugLog(QStringLiteral("Radio:  Callback key: %1").arg(key));
}

std::uint32_t Radio::intFromHexString(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    digits = digits.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    std::uint64_t value = 0;
    for (const QChar character : digits) {
        const int digit = character.isDigit() && character.unicode() < 0x80 ? character.unicode() - '0'
            : (character.toLower() >= QLatin1Char('a') && character.toLower() <= QLatin1Char('f'))
            ? character.toLower().unicode() - 'a' + 10
            : -1;
        if (digit < 0)
            break;
        // Too many digits read as the largest value, not as a wrapped one.
        value = std::min<std::uint64_t>(value * 16 + std::uint64_t(digit), 0xFFFFFFFFu);
    }
    return std::uint32_t(value);
}

QString Radio::hexStringFormatFromInt(std::uint32_t value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString Radio::reformatStreamId(const QString &text) { return hexStringFormatFromInt(intFromHexString(text)); }

QString Radio::clientIdPrefsKey() const
{
    const QString serial = m_radioInstance ? m_radioInstance->serialNum.value_or(QString()) : QString();
    return serial.isEmpty() ? QString() : QStringLiteral("client_") + serial;
}

bool Radio::txStreamPacket(const QByteArray &datagram)
{
    if (const std::shared_ptr<VitaManager> endpoint = m_vitaManager.load())
        return endpoint->txStreamPacket(datagram);
    debugLog(QStringLiteral("VitaManager:txStreamPacket udp not yet registered"));
    return false;
}

void Radio::publish(std::function<void(Radio &)> store)
{
    // The step holds the radio until it has run: a value that arrived before
    // the connection ended is still applied.
    DispatchQueue::main()->async([radio = shared_from_this(), store = std::move(store)] { store(*radio); });
}

void Radio::postNotification(const QString &name, const QVariantMap &userInfo)
{
    SdrNotificationCenter::defaultCenter().post({name, shared_from_this(), userInfo});
}
