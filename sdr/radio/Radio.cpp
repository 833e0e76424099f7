/*
 * Runs the life of one connection to a radio, from the check of its address to the teardown.
 * create builds the object, installs the status parsers and starts the socket; socket events then
 * hop to the serial radio queue, where the did... methods handle them one at a time and pass
 * cleaned lines to parseRadioStream. Connection changes are written to one process-wide atomic
 * first, and tellDelegate then reports them from the main queue. Once m_closed is set, events
 * still waiting on the radio queue are dropped.
 */
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "platform/DispatchTimer.h"
#include "sdr/audio/Cwx.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/RadioSocket.h"
#include "sdr/radio/StatusTokenTables.h"
#include "sdr/radio/VitaManager.h"

#include <QHostAddress>
#include <QStringDecoder>

namespace {

// One radio connection per process: its state is the process's, and a
// second Radio takes it over (so does the command numbering, RadioCommands.cpp).
std::atomic<int> connectionState{Radio::Disconnected};

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

} // namespace

std::shared_ptr<Radio> Radio::create(std::shared_ptr<RadioInstance> radioInstance, const QString &ip, quint16 port,
                                     std::weak_ptr<RadioDelegate> delegate, const QString &apiProgramName,
                                     int logLevel)
{
    const QString radioName = radioInstance ? radioInstance->name.value_or(QString()) : QString();
    const bool wanRadio = radioInstance && radioInstance->wanRadio;
    debugLog(QStringLiteral("Radio:initWithRadioInstanceAndDelegate:[%1] wan:%2, ip:[%3], port:[%4] "
                            "apiProgramName:[%5]")
                 .arg(radioName, yesNo(wanRadio), ip)
                 .arg(port)
                 .arg(apiProgramName));
    // Reset before the address check, so a refused address leaves the state at 0 and not at an
    // earlier connection's value.
    setConnectionState(Disconnected);
    // Only numeric addresses: the text comes from the network, and a name
    // lookup is no part of reaching a radio on the local network.
    const QHostAddress address(ip);
    if (address.isNull() || port == 0) {
        debugLog(QStringLiteral("Radio:Error connecting to [%1] ip:[%2] port:[%3] error:[%4]")
                     .arg(radioName, ip)
                     .arg(port)
                     .arg(QStringLiteral("not a numeric address and port")));
        return nullptr;
    }
    // A shared_ptr must own the Radio before the next steps: the Cwx cast needs one, and
    // startConnecting takes weak_from_this(). That is why this work is not in the constructor.
    std::shared_ptr<Radio> radio(new Radio(std::move(radioInstance), std::move(delegate), apiProgramName, logLevel));
    radio->m_cwx = Cwx::create(std::static_pointer_cast<SdrRadioLink>(radio));
    // Before the socket starts, so the first status line already finds its parser.
    radio->installStatusParsers();
    setConnectionState(Connecting);
    radio->startConnecting(address.toString(), port);
    return radio;
}

// The base class is initialised before the members, so the model is read from radioInstance before
// the pointer is moved away.
Radio::Radio(std::shared_ptr<RadioInstance> radioInstance, std::weak_ptr<RadioDelegate> delegate,
             const QString &apiProgramName, int logLevel)
    : RadioStateModel(radioInstance ? radioInstance->model.value_or(QString()) : QString()),
      m_radioInstance(std::move(radioInstance)), m_delegate(std::move(delegate)), m_apiProgramName(apiProgramName),
      m_radioRunQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.RadioQueue"))),
      m_debugLogLevel(logLevel), m_streamTables(std::make_shared<RadioStreamTables>())
{
}

void Radio::parseCwxToken(const QString &rest, bool selfStatus)
{
    if (m_cwx)
        m_cwx->statusParser(rest, selfStatus);
}

// Does not call tellDelegate: shared_from_this() would throw here, as no owner is left. The
// process-wide state also stays as it was.
Radio::~Radio()
{
    m_closed.store(true);
    stopPingTimer();
    m_socket.reset();
    m_vitaManager.store(nullptr);
    debugLog(QStringLiteral("Radio:dealloc completed"));
}

int Radio::radioConnectionState() { return connectionState.load(); }

void Radio::setConnectionState(int state) { connectionState.store(state); }

void Radio::startConnecting(const QString &ip, quint16 port)
{
    // Socket events hold the Radio weakly, and only on the radio queue: the
    // socket's own thread never holds it, so it never ends the Radio there.
    const std::weak_ptr<Radio> weak = weak_from_this();
    // The queue is captured on its own, because the Radio may be gone when an event arrives.
    // Inside the job the locked pointer keeps the Radio alive until the handler returns.
    const auto onRadioQueue = [weak, queue = m_radioRunQueue](auto job) {
        queue->async([weak, job] {
            if (const std::shared_ptr<Radio> alive = weak.lock(); alive && !alive->m_closed.load())
                job(*alive);
        });
    };
    RadioSocket::Handlers handlers;
    handlers.connected = [onRadioQueue](const QString &host, quint16 peerPort) {
        onRadioQueue([host, peerPort](Radio &radio) { radio.didConnectToHost(host, peerPort); });
    };
    handlers.lineRead = [onRadioQueue](const QByteArray &line) {
        onRadioQueue([line](Radio &radio) { radio.didReadLine(line); });
    };
    handlers.disconnected = [onRadioQueue](const RadioSocket::Disconnect &event) {
        onRadioQueue([event](Radio &radio) {
            radio.didDisconnect(event.hasError, int(event.error), event.errorText, event.unfinishedLine);
        });
    };
    m_socket = std::make_unique<RadioSocket>(std::move(handlers));
    m_socket->connectToRadio(ip, port, connectTimeoutMSecs);
}

void Radio::didConnectToHost(const QString &host, quint16 port)
{
    debugLog(QStringLiteral("Radio:didConnectToHost:wan:%1 ip:[%2] port:[%3]")
                 .arg(yesNo(m_radioInstance && m_radioInstance->wanRadio), host)
                 .arg(port));
    setConnectionState(Connected);
    initializeRadio();
    tellDelegate();
}

void Radio::didReadLine(const QByteArray &bytes)
{
    // A fresh stateless decoder for each line: a character cut off at the end counts as an error
    // and is not held back for the next line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is turned into a QString, so hasError() means
    // something only after this assignment.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        debugLog(QStringLiteral("Radio:dropped a line that is not UTF-8:[%1]").arg(QString::fromLatin1(bytes.toHex(' '))));
        return;
    }
    // Skips leading NULs and cuts at the first line feed: two NULs, then "S1|x" and a line feed,
    // give start 2, lineFeed 6 and the four characters "S1|x".
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QChar(u'\0'))
        ++start;
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
    const QString line = text.mid(start, (lineFeed < 0 ? text.size() : lineFeed) - start);
    if (line.isEmpty())
        return;
    // Lines ending in "|0|", such as the reply "R12|0|", are left out of the trace.
    if (debugLogLevel() >= traceLogLevel && !line.endsWith(QLatin1String("|0|")))
        debugLog(QStringLiteral("Radio:<-%1").arg(line));
    parseRadioStream(line);
}

void Radio::didDisconnect(bool hasError, int errorCode, const QString &errorText, const QByteArray &unfinishedLine)
{
    if (!unfinishedLine.isEmpty()) {
        // Not handed on: a cut status line would set cut values.
        debugLog(QStringLiteral("Radio:socketDidDisconnect:line cut off by the disconnection, not parsed:[%1]")
                     .arg(QString::fromUtf8(unfinishedLine)));
    }
    if (hasError) {
        debugLog(QStringLiteral("Radio:socketDidDisconnect:err.code:%1, domain:%2, description:%3")
                     .arg(errorCode)
                     .arg(QStringLiteral("QAbstractSocket"), errorText));
        // The radio closing the connection reaches here as an error too, but gets its own state,
        // 9; other errors give 6.
        setConnectionState(errorCode == int(QAbstractSocket::RemoteHostClosedError) ? ClosedByRadio
                                                                                    : DisconnectedAfterError);
    } else {
        setConnectionState(Disconnected);
    }
    tellDelegate();
}

// Needs a shared owner, because the job holds the Radio until it has run. The state is read when
// the job runs, so two quick changes can both report the later value.
void Radio::tellDelegate()
{
    if (m_delegate.expired())
        return;
    DispatchQueue::main()->async([strong = shared_from_this(), delegate = m_delegate] {
        if (const std::shared_ptr<RadioDelegate> target = delegate.lock())
            target->radioConnectionStateChange(*strong, radioConnectionState());
    });
}

void Radio::close()
{
    // The exchange lets only the first call through, and it comes before the socket is detached so
    // that waiting events are already ignored.
    if (m_closed.exchange(true))
        return;
    stopPingTimer();
    if (m_socket)
        m_socket->detachAndDisconnect();
    setConnectionState(Disconnected);
    tellDelegate();
    // The endpoint ends on its last holder: a transmitting stream object may
    // still be sending through it.
    m_vitaManager.store(nullptr);
}

void Radio::spotCommand(const QString &command) { commandToRadio(QStringLiteral("spot ") + command); }

double Radio::fversion() const { return m_radioInstance ? m_radioInstance->fversion : 0.0; }

RadioLinkCapabilities Radio::radioLinkCapabilities() const
{
    if (!m_radioInstance)
        return {};
    const RadioInstance &record = *m_radioInstance;
    // Filled by position, so the order must match the fields of RadioLinkCapabilities.
    return {record.fversion, record.pversion, record.supportsMultiFlex, record.supportsV3_API,
            record.supportsNewPan};
}

std::shared_ptr<RadioLinkSlice> Radio::sliceAt(int number) const
{
    if (number < 0 || number >= sliceSlotCount)
        return nullptr;
    // The caller gets its own reference, so the slice outlives a replacement of the slot.
    return m_slices[std::size_t(number)].load();
}

// A null slice empties the slot; a number outside 0 to sliceSlotCount - 1 is ignored.
void Radio::setSliceAt(int number, std::shared_ptr<RadioLinkSlice> slice)
{
    if (number < 0 || number >= sliceSlotCount)
        return;
    m_slices[std::size_t(number)].store(std::move(slice));
}

