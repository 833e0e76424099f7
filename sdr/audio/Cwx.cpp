/*
 * Drives the radio's CW keyer: it turns speed, delay, macro and text requests into "cwx" commands
 * and feeds the radio's status lines and replies back into stored values and event handlers.
 * Setters store and announce a value at once, then queue the command on a serial queue; sending,
 * erasing and clearing go straight to the link. Status lines are split into key=value tokens,
 * whose settings are published on the main queue, while sent and erase events call their handlers
 * directly. m_mutex guards the macro list and the handler references and is released before
 * handlers are called or signals emitted.
 */
#include "sdr/audio/Cwx.h"

#include "core/LenientNumber.h"
#include "platform/DebugLog.h"
#include "sdr/audio/CwxEventHandlers.h"
#include "sdr/link/SdrRadioLink.h"

namespace {

const QChar protectedBlank(0x7F);
const QChar protectedEquals(u'*');

// The line with its quoted values made safe to split: the quotes dropped,
// blanks and "=" inside them replaced by characters the split leaves alone.
QString protectQuotedValues(QStringView line)
{
    QString protectedLine;
    protectedLine.reserve(line.size());
    // For example macro1="a b=c" keeps its blank and second "=" in disguise, so it stays one token
    // and splits into exactly a key and a value. An unclosed quote protects the rest of the line.
    bool inQuotes = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes && c == QLatin1Char(' '))
            protectedLine.append(protectedBlank);
        else if (inQuotes && c == QLatin1Char('='))
            protectedLine.append(QLatin1Char('*'));
        else
            protectedLine.append(c);
    }
    return protectedLine;
}

QString restoreQuotedValue(QString value)
{
    value.replace(protectedBlank, QLatin1Char(' '));
    value.replace(protectedEquals, QLatin1Char('='));
    return value;
}

qint32 decimal(QStringView text)
{
    return qint32(LenientNumber::leadingInteger(text));
}

} // namespace

Cwx::Cwx(std::weak_ptr<SdrRadioLink> radio)
    : m_radio(std::move(radio)), m_cwxRunQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.cwx")))
{
    // The slots exist from the start, so a position that passes the range check can be indexed
    // without looking at the list's size.
    for (int slot = 0; slot < macroCount; ++slot)
        m_macros.append(QString());
}

std::shared_ptr<Cwx> Cwx::create(std::weak_ptr<SdrRadioLink> radio)
{
    // Ownership by a shared_ptr is required: queued commands and replies reach the object through
    // weak_from_this, and publishOnMain calls shared_from_this.
    return std::shared_ptr<Cwx>(new Cwx(std::move(radio)));
}

const QHash<QString, int> &Cwx::cwxTokens()
{
    static const QHash<QString, int> tokens{
        {QStringLiteral("break_in_delay"), BreakInDelay},
        {QStringLiteral("erase"), Erase},
        {QStringLiteral("macro"), Macro},
        {QStringLiteral("sent"), Sent},
        {QStringLiteral("wpm"), Wpm},
        {QStringLiteral("qsk_enabled"), QskEnabled},
    };
    return tokens;
}

QString Cwx::quotedText(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size() + 2);
    cleaned.append(QLatin1Char('"'));
    for (const QChar c : text) {
        // A quote inside the text would end the quoted argument early, and a line break is among
        // the control characters removed.
        if (c != QLatin1Char('"') && c.category() != QChar::Other_Control)
            cleaned.append(c);
    }
    // cleaned holds the opening quote plus the kept characters, hence the minus 1: five characters
    // with one quote among them leave a size of 5, so 5 - 4 = 1 was dropped.
    const qsizetype dropped = text.size() - (cleaned.size() - 1);
    if (dropped > 0)
        debugLog(QStringLiteral("Cwx: %1 character(s) that would break the command (quotes, control characters) "
                                "dropped from the text")
                     .arg(dropped));
    cleaned.append(QLatin1Char('"'));
    return cleaned;
}

QStringList Cwx::macros() const
{
    std::lock_guard lock(m_mutex);
    return m_macros;
}

void Cwx::setDelay(int delay)
{
    // The limited value is both stored and sent, so an out-of-range request cannot leave the two
    // different. A later status line from the radio can still replace the stored one.
    const int limited = qBound(0, delay, longestDelay);
    announce(QStringLiteral("delay"), [this, limited] { m_delay.store(limited); });
    queueCommand(QStringLiteral("cwx delay %1").arg(limited));
}

void Cwx::setSpeed(int speed)
{
    const int limited = qBound(lowestSpeed, speed, highestSpeed);
    announce(QStringLiteral("speed"), [this, limited] { m_speed.store(limited); });
    queueCommand(QStringLiteral("cwx wpm %1").arg(limited));
}

void Cwx::setQsk_enabled(bool enabled)
{
    announce(QStringLiteral("qsk_enabled"), [this, enabled] { m_qskEnabled.store(enabled); });
}

bool Cwx::setMacro(int position, const QString &macro)
{
    if (position < 0 || position >= macroCount)
        return false;
    const QString quoted = quotedText(macro);
    // Strips the outer quotes again, so the local copy is the cleaned text that goes to the radio,
    // not the caller's original.
    const QString stored = quoted.mid(1, quoted.size() - 2);
    // The lock is taken inside the store step, so both signals go out with the mutex free and a
    // slot can call macros().
    announce(QStringLiteral("macros"), [this, position, stored] {
        std::lock_guard lock(m_mutex);
        m_macros[position] = stored;
    });
    // Positions count from 0 here but from 1 in the command: position 0 is saved as macro 1. The
    // text is filled in last, so a "%1" within it is left alone.
    queueCommand(QStringLiteral("cwx macro save %1 %2").arg(position + 1).arg(quoted));
    return true;
}

bool Cwx::getMacro(int position, QString &macro) const
{
    if (position < 0 || position >= macroCount) {
        // Cleared so that a caller ignoring the result does not go on with an old text.
        macro.clear();
        return false;
    }
    std::lock_guard lock(m_mutex);
    macro = m_macros.at(position);
    return true;
}

// Answers the sequence number of the command, or 0 when the position is out of range, the radio is
// gone or the command is refused. The reply arrives later through radioCommandResponse, provided
// this object still exists.
qint32 Cwx::sendMacro(int position)
{
    if (position < 0 || position >= macroCount)
        return 0;
    const std::shared_ptr<SdrRadioLink> link = radio();
    if (!link)
        return 0;
    const std::weak_ptr<Cwx> weak = weak_from_this();
    const std::uint32_t sequence =
        link->commandToRadio(QStringLiteral("cwx macro send %1").arg(position + 1),
                             [weak](std::uint32_t replySequence, const QString &reply) {
                                 if (const std::shared_ptr<Cwx> cwx = weak.lock())
                                     cwx->radioCommandResponse(replySequence, reply);
                             });
    return sequence == SdrRadioLink::refusedCommand ? 0 : qint32(sequence);
}

void Cwx::clearBuffer()
{
    // Goes out on the caller's thread without the run queue, so it can overtake a speed or delay
    // command queued just before.
    sendNow(QStringLiteral("cwx clear"));
}

void Cwx::erase(int count)
{
    sendNow(QStringLiteral("cwx erase %1").arg(count));
}

void Cwx::send(const QString &text)
{
    sendNow(QStringLiteral("cwx send ") + quotedText(text));
}

void Cwx::send(const QString &text, int block)
{
    sendNow(QStringLiteral("cwx send %1 %2").arg(quotedText(text)).arg(block));
}

void Cwx::setMessageQueuedEventDelegate(std::weak_ptr<CWXMessageEventHandler> target)
{
    std::lock_guard lock(m_mutex);
    m_messageQueuedEventDelegate = std::move(target);
}

void Cwx::setCharSentEventDelegate(std::weak_ptr<CWXCharSentEventHandler> target)
{
    std::lock_guard lock(m_mutex);
    m_charSentEventDelegate = std::move(target);
}

void Cwx::setEraseSentEventDelegate(std::weak_ptr<CWXEraseSentEventHandler> target)
{
    std::lock_guard lock(m_mutex);
    m_eraseSentEventDelegate = std::move(target);
}

void Cwx::statusParser(const QString &rest, bool)
{
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    // Only the first line is read. Quoted values must be protected before the split, or a macro
    // text with blanks would fall apart into several tokens.
    const QString line = protectQuotedValues(QStringView(rest).first(lineEnd < 0 ? rest.size() : lineEnd));
    for (const QString &token : line.split(QLatin1Char(' '))) {
        if (token.isEmpty())
            continue;
        const QStringList parts = token.split(QLatin1Char('='));
        if (parts.size() < 2) {
            debugLog(QStringLiteral("cwx:statusParser:Unrecognized k:[%1] k:[]").arg(token));
            continue;
        }
        // Parts after a second bare "=" are ignored. False, which comes from a malformed erase
        // value, abandons the rest of the line.
        if (!applyToken(parts.at(0), parts.at(1)))
            return;
    }
}

bool Cwx::applyToken(const QString &key, const QString &value)
{
    // The shortest key taken here is "macro" plus one character. A bare "macro" goes on to the
    // table, has no case of its own and is logged as unrecognized.
    if (key.startsWith(QLatin1String("macro")) && key.size() >= 6) {
        applyMacroToken(key, value);
        return true;
    }
    // An unknown key looks up as 0, so no case below may have the value 0, or unknown keys would
    // end up there.
    switch (cwxTokens().value(key)) {
    case BreakInDelay: {
        const int delay = decimal(value);
        // Publishes without calling setDelay, which would send the radio's own value back to it as
        // a command.
        publishOnMain(QStringLiteral("delay"), [this, delay] { m_delay.store(delay); });
        return true;
    }
    case Wpm: {
        const int speed = decimal(value);
        publishOnMain(QStringLiteral("speed"), [this, speed] { m_speed.store(speed); });
        return true;
    }
    case QskEnabled: {
        // Only the low byte decides: 1 gives true, 256 gives false.
        const bool enabled = (decimal(value) & 0xFF) != 0;
        publishOnMain(QStringLiteral("qsk_enabled"), [this, enabled] { m_qskEnabled.store(enabled); });
        return true;
    }
    case Sent: {
        // The strong reference is taken under the lock and used after it, so the handler stays
        // alive during the call and may itself call methods that lock.
        std::shared_ptr<CWXCharSentEventHandler> target;
        {
            std::lock_guard lock(m_mutex);
            target = m_charSentEventDelegate.lock();
        }
        if (target)
            target->charSent(decimal(value));
        return true;
    }
    case Erase: {
        const QStringList numbers = value.split(QLatin1Char(','));
        // Exactly two numbers are needed: "5,9" becomes eraseSent(5, 9).
        if (numbers.size() != 2)
            return false;
        std::shared_ptr<CWXEraseSentEventHandler> target;
        {
            std::lock_guard lock(m_mutex);
            target = m_eraseSentEventDelegate.lock();
        }
        if (target)
            target->eraseSent(decimal(numbers.at(0)), decimal(numbers.at(1)));
        return true;
    }
    default:
        debugLog(QStringLiteral("cwx:statusParser:Unrecognized k:[%1] k:[%2]").arg(key, value));
        return true;
    }
}

void Cwx::applyMacroToken(const QString &key, const QString &value)
{
    // "macro3" gives index 2. A number outside the slots is ignored without a log line.
    const qint64 position = LenientNumber::leadingInteger(QStringView(key).mid(5)) - 1;
    if (position < 0 || position >= macroCount)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_macros[position] = restoreQuotedValue(value);
    }
    // The text is already stored, so the job only announces. A slot on propertyWillChange may
    // therefore read the new macros already.
    publishOnMain(QStringLiteral("macros"), [] {});
}

void Cwx::radioCommandResponse(std::uint32_t, const QString &response)
{
    // A reply such as "x|0|345,7" passes, since its second field reads 0, and calls
    // messageQueued(7, 345): the numbers swap places, and the first is read as 64 bits. Any other
    // result code or number count is ignored.
    const QStringList fields = response.split(QLatin1Char('|'));
    if (fields.size() < 3 || LenientNumber::leadingInteger(fields.at(1)) != 0)
        return;
    // Rejoined so that a "|" within the reply text is not taken as its end.
    QString text = fields.mid(2).join(QLatin1Char('|'));
    if (const qsizetype lineEnd = text.indexOf(QLatin1Char('\n')); lineEnd >= 0)
        text.truncate(lineEnd);
    const QStringList numbers = text.split(QLatin1Char(','));
    if (numbers.size() != 2)
        return;
    std::shared_ptr<CWXMessageEventHandler> target;
    {
        std::lock_guard lock(m_mutex);
        target = m_messageQueuedEventDelegate.lock();
    }
    if (target)
        target->messageQueued(decimal(numbers.at(1)), LenientNumber::leadingInteger64(numbers.at(0)));
}

void Cwx::queueCommand(const QString &command)
{
    const std::weak_ptr<Cwx> weak = weak_from_this();
    // The serial queue sends these commands in the order they were queued. Those still waiting
    // when the object goes are dropped.
    m_cwxRunQueue->async([weak, command] {
        if (const std::shared_ptr<Cwx> cwx = weak.lock())
            cwx->sendNow(command);
    });
}

void Cwx::sendNow(const QString &command)
{
    if (const std::shared_ptr<SdrRadioLink> link = radio())
        link->commandToRadio(command);
}

void Cwx::publishOnMain(const QString &name, std::function<void()> store)
{
    // Holding the object here keeps the this pointer captured in store valid until the main queue
    // gets to the job.
    DispatchQueue::main()->async([self = shared_from_this(), name, store = std::move(store)] {
        self->announce(name, store);
    });
}

void Cwx::announce(const QString &name, const std::function<void()> &store)
{
    emit propertyWillChange(name);
    store();
    emit propertyDidChange(name);
}
