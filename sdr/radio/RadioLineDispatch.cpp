// The radio's line dispatch: each received line by its first character, the
// message, version and handle lines, and the object-word dispatch of status
// lines to their parsers.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/StatusTokenTables.h"

namespace {

// The per-band lines: handle, "band " and its number, then key=value words,
// none of which the client keeps: walked through with a table of no keys.
void readBandLine(const QString &line)
{
    // Built once, on the first call, and reused for later band lines.
    static const StatusTokenTable noKeys{std::initializer_list<std::pair<const char *, int>>{}};
    // Dropping the first character leaves the handle at the front. For "S1A2B|interlock band 9
    // x=1" the steps pass "1A2B", the bar, "interlock ", "band ", 9 and the space, so the walk
    // starts at "x=1".
    StatusScanner scanner(line.mid(1));
    scanner.scanUpTo(QLatin1Char('|'));
    scanner.scanCharacter(QLatin1Char('|'));
    scanner.scanUpToString(u"band ");
    scanner.scanString(u"band ");
    // The number is read only to move the scanner past it; nothing uses the value.
    qint64 band = 0;
    scanner.scanInteger(band);
    scanner.scanCharacter(QLatin1Char(' '));
    StatusKeyWalk::walk(
        scanner, noKeys, [](int) { return StatusValueReader::Word; }, [](int, const StatusValue &) {},
        QStringLiteral("parseBandToken"));
}

} // namespace

const StatusTokenTables &Radio::tokenTables() const { return StatusTokenTables::shared(); }

void Radio::parseRadioStream(const QString &line)
{
    // at(0) needs at least one character, so an empty line has to leave before the switch. A line
    // with any other first letter than the five below is dropped without a log entry.
    if (line.isEmpty())
        return;
    switch (line.at(0).unicode()) {
    case u'S':
        parseStatusType(line);
        break;
    case u'R':
        parseResponseType(line);
        break;
    case u'M':
        parseMessageType(line);
        break;
    case u'V':
        parseVersionType(line);
        break;
    case u'H':
        parseHandleType(line);
        break;
    default:
        break;
    }
}

void Radio::testStatusMessage(const QString &line)
{
    // A caller already on the radio queue has the line parsed before this returns; from elsewhere
    // the parse is queued and its effects come later.
    if (m_radioRunQueue->isCurrent()) {
        parseStatusType(line);
        return;
    }
    // The job holds only a weak pointer, so a queued line doesn't keep the radio alive, and is
    // dropped if the radio has gone by then.
    const std::weak_ptr<Radio> weak = weak_from_this();
    m_radioRunQueue->async([weak, line] {
        if (const std::shared_ptr<Radio> radio = weak.lock())
            radio->parseStatusType(line);
    });
}

void Radio::parseStatusType(const QString &line)
{
    StatusScanner scanner(line.mid(1));
    const QString handle = scanner.scanUpTo(QLatin1Char('|'));
    scanner.scanCharacter(QLatin1Char('|'));
    // Until a handle line has arrived the stored handle is empty; without the first test a line
    // "S|..." with no handle would match it and count as our own. The comparison is exact,
    // including letter case.
    const bool selfStatus = !m_statusApiHandle.isEmpty() && handle == m_statusApiHandle;
    const QString objectWord = scanner.scanUpTo(QLatin1Char(' '));
    scanner.scanCharacter(QLatin1Char(' '));
    // For "S1A2B|slice 0 x=1" the object word is "slice" and the scanner stands at "0 x=1". The
    // whole line goes along too, because the band parsers scan it again from its start.
    dispatchStatusObject(objectWord, scanner, selfStatus, line);
}

void Radio::dispatchStatusObject(const QString &objectWord, StatusScanner &scanner, bool selfStatus,
                                 const QString &line)
{
    const auto object = StatusObject(tokenTables().statusTokens.code(objectWord));
    switch (object) {
    case StatusObject::Interlock:
        // Band lines share their first word with the ordinary interlock and transmit lines, so
        // they must be picked out before the handler lookup, or the handler would receive them.
        if (scanner.text().contains(QLatin1String("interlock band"))) {
            parseInterlockBand(line);
            return;
        }
        break;
    case StatusObject::Transmit:
    case StatusObject::Tranmsit:
        if (scanner.text().contains(QLatin1String("transmit band"))) {
            parseTransmitBand(line);
            return;
        }
        break;
    case StatusObject::Eq:
        // Equalizer lines go straight to their parser, so a handler registered for this object is
        // never called.
        parseEqToken(scanner.remaining().toString(), selfStatus);
        return;
    case StatusObject::Mixer:
    case StatusObject::Gps:
    case StatusObject::Waveform:
        // Accepted and ignored: nothing of theirs is kept.
        return;
    default:
        break;
    }
    // Code 0 ends here silently, while a known object without a handler gets a trace entry below.
    if (int(object) == 0)
        return;
    StatusObjectHandler handler;
    {
        // The lock covers only the copying of the handler. Calling it after the lock is released
        // lets a handler register or remove handlers itself without blocking on this mutex; one
        // removed just after the copy still gets this line.
        std::lock_guard lock(m_statusHandlersMutex);
        // The misspelt word is the same object as "transmit".
        handler = m_statusHandlers.value(int(object == StatusObject::Tranmsit ? StatusObject::Transmit : object));
    }
    if (handler) {
        handler(scanner.remaining().toString(), selfStatus);
        return;
    }
    if (debugLogLevel() >= traceLogLevel)
        debugLog(QStringLiteral("Radio:parseStatusType:no parser for [%1]").arg(objectWord));
}

// Replaces the handler already set for the object; an empty handler removes it. Transmit handlers
// must be registered under Transmit, since the dispatch never looks up Tranmsit.
void Radio::setStatusObjectHandler(StatusObject object, StatusObjectHandler handler)
{
    std::lock_guard lock(m_statusHandlersMutex);
    if (handler)
        m_statusHandlers.insert(int(object), std::move(handler));
    else
        m_statusHandlers.remove(int(object));
}

void Radio::parseTransmitBand(const QString &line) { readBandLine(line); }

void Radio::parseInterlockBand(const QString &line) { readBandLine(line); }

void Radio::parseMessageType(const QString &line)
{
    const QString body = line.mid(1);
    const qsizetype bar = body.indexOf(QLatin1Char('|'));
    // Without a bar the whole body counts as the code and the text is empty; the notification is
    // posted all the same.
    const QString code = bar < 0 ? body : body.left(bar);
    const QString text = bar < 0 ? QString() : body.mid(bar + 1);
    debugLog(QStringLiteral("Radio:parseMessageType:seqNumAsString:[%1] [%2]").arg(code, text));
    postRadioNotification(RadioNotification::ConnectedRadioMessage, text);
}

void Radio::parseVersionType(const QString &line)
{
    debugLog(QStringLiteral("Radio:parseVersionType:[%1]").arg(line));
    publish([line](Radio &radio) { radio.storeApiVersion(line); });
}

void Radio::parseHandleType(const QString &line)
{
    const QString handle = line.mid(1);
    const bool trace = debugLogLevel() >= traceLogLevel;
    if (trace)
        debugLog(QStringLiteral("Radio:parseHandleType:apiHandle:[%1]").arg(handle));
    // Set here directly and not inside the published job, so that a status line parsed right after
    // this one is already compared with the new handle. No lock guards this field, so handle and
    // status lines must be parsed on the same thread or queue.
    m_statusApiHandle = handle;
    if (trace)
        debugLog(QStringLiteral("Radio:parseHandleType:clientHandle:[%1]").arg(QStringLiteral("0x") + handle));
    // The client handle is "0x" and the stored handle: it changes with it,
    // and observers hear of it after the handle.
    publish([handle](Radio &radio) {
        radio.storeApiHandle(handle);
        emit radio.propertyWillChange(QStringLiteral("clientHandle"));
        emit radio.propertyDidChange(QStringLiteral("clientHandle"));
    });
}
