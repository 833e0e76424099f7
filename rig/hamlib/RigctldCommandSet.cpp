/*
 * Drives a rig through a rigctld daemon over TCP. Commands may be issued from another thread, but
 * the socket is written, read and closed on this object's thread by way of onSocketThread.
 * Incoming bytes become lines, then reply blocks queued under _socketReportLock; getRadioReport
 * drains that queue, decodes it into the caller's report and m_state, and schedules the next batch
 * of queries. m_stateMutex guards what is known of the rig, and commands are built from a copy of
 * it. After the connection is up, startRigctldCommands sends the probe.
 */
#include "rig/hamlib/RigctldCommandSet.h"

#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/core/RigReport.h"
#include "rig/hamlib/RigctldCommands.h"
#include "rig/hamlib/RigctldDecoder.h"
#include "rig/hamlib/RigctldModes.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

// Socket and timer are children of this object, so they move with it when it is moved to another
// thread, and their slots then run there too.
RigctldCommandSet::RigctldCommandSet(NamedLock &socketReportLock, QObject *parent)
    : QObject(parent), _socketReportLock(socketReportLock), _radioNetSocket(new QTcpSocket(this)),
      m_connectTimer(new QTimer(this))
{
    m_state.resetForProbe();
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, &RigctldCommandSet::connectTimedOut);
    connect(_radioNetSocket, &QTcpSocket::connected, this, &RigctldCommandSet::connected);
    connect(_radioNetSocket, &QTcpSocket::readyRead, this, &RigctldCommandSet::readyRead);
    connect(_radioNetSocket, &QTcpSocket::errorOccurred, this, &RigctldCommandSet::socketError);
    connect(_radioNetSocket, &QTcpSocket::disconnected, this, &RigctldCommandSet::disconnected);
}

RigctldCommandSet::~RigctldCommandSet()
{
    // Set before the abort, which can raise the socket's signals from inside the call; reportLoss
    // then stays quiet instead of calling a hook during destruction.
    m_closing = true;
    _radioNetSocket->abort();
}

// No lock guards the hooks, and they are used from more than one thread, so set them before a
// connection is opened.
void RigctldCommandSet::setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

// On the socket's thread the job has finished when this returns; from another thread it is only
// queued, so a job must own what it captures. Jobs queued from one thread run in the order they
// were posted, which keeps commands in sequence.
void RigctldCommandSet::onSocketThread(std::function<void()> job)
{
    if (QThread::currentThread() == thread())
        job();
    else
        QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
}

// A schedule hook takes over the delay completely and decides the thread the job runs on. Without
// it the timer is made on the socket's thread, whose event loop it needs.
void RigctldCommandSet::schedule(int milliseconds, std::function<void()> job)
{
    if (m_hooks.schedule) {
        m_hooks.schedule(milliseconds, std::move(job));
        return;
    }
    onSocketThread([this, milliseconds, job = std::move(job)] { QTimer::singleShot(milliseconds, this, job); });
}

// ---- Connection ----

bool RigctldCommandSet::openTCPRadio(const QString &hostAndPort, QString *error)
{
    // The last colon parts host and port, so the colons of an IPv6 address stay with the host: in
    // "[::1]:4532" it is at 5, leaving "[::1]" and 4532.
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    const uint port = colon < 0 ? 0 : hostAndPort.mid(colon + 1).trimmed().toUInt(&numeric);
    // The range is tested before the cast to quint16, which would turn 70000 into 4464. Port 0
    // passes here and is refused by the other overload.
    if (colon < 0 || !numeric || port > 65535) {
        debugLog(QStringLiteral("openTCPRadio:[%1] is not host:port").arg(hostAndPort));
        if (error)
            *error = tr("%1 is not host:port").arg(hostAndPort);
        return false;
    }
    QString host = hostAndPort.left(colon).trimmed();
    // "[::1]:4532" names an IPv6 address.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return openTCPRadio(host, quint16(port), error);
}

bool RigctldCommandSet::openTCPRadio(const QString &host, quint16 port, QString *error)
{
    // Opening while connected, or while an attempt is under way, closes instead: the caller gets
    // false with *error untouched and must call again to connect.
    if (m_connected.load() || m_opening.load()) {
        debugLog(QStringLiteral("openTCPRadio:already connected to %1 on port %2, disconnecting").arg(host).arg(port));
        closeTCPSocketRadio();
        return false;
    }
    if (host.isEmpty()) {
        debugLog(QStringLiteral("openTCPRadio:start:missing host"));
        return false;
    }
    if (port == 0) {
        const QString reason = tr("Port 0 is not a daemon's port");
        debugLog(QStringLiteral("openTCPRadio:Error connecting: %1").arg(reason));
        if (error)
            *error = reason;
        return false;
    }
    {
        // Replies left from an earlier connection must not be decoded as the new rig's.
        NamedLockGuard lock(_socketReportLock, "openTCPRadio", lockDeadline);
        if (lock)
            _socket_reports.clear();
    }
    m_closing = false;
    // Marked before the job is queued, so that a waitForConnection() right after this call finds
    // an opening to wait for.
    setOpening(true);
    onSocketThread([this, host, port] {
        // Cleared on the socket's thread, where readyRead uses them: half a line from the old
        // connection would otherwise be joined to the new one's first bytes.
        m_stream.clear();
        m_waitingLines.clear();
        m_lossReported = false;
        // Qt tries the IPv4 addresses of the name before its IPv6 ones.
        _radioNetSocket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        m_connectTimer->start(connectTimeoutMs);
    });
    debugLog(QStringLiteral("openTCPRadio:%1 opened on port %2").arg(host).arg(port));
    // True means only that the attempt was started; waitForConnection() or the connectionLost hook
    // tells how it ended.
    return true;
}

void RigctldCommandSet::setOpening(bool opening)
{
    {
        // The flag is atomic, yet it changes under the mutex: otherwise a waiter could test it,
        // miss the notification that follows, and sleep until its time-out.
        std::lock_guard lock(m_openingMutex);
        m_opening = opening;
    }
    if (!opening)
        m_openingEnded.notify_all();
}

bool RigctldCommandSet::waitForConnection()
{
    // The opening is ended by events on this very thread, so waiting here would block them; the
    // present state is returned at once.
    if (QThread::currentThread() == thread())
        return isConnected();
    std::unique_lock lock(m_openingMutex);
    // The socket's own time-out ends the opening first; this only guards
    // against a socket thread that has stopped.
    m_openingEnded.wait_for(lock, std::chrono::milliseconds(connectTimeoutMs + 2000),
                            [this] { return !m_opening.load(); });
    return isConnected();
}

void RigctldCommandSet::closeTCPSocketRadio()
{
    if (!m_connected.load() && !m_opening.load()) {
        debugLog(QStringLiteral("closeTCPSocketRadio:Already Closed"));
        return;
    }
    debugLog(QStringLiteral("closeTCPSocketRadio:disconnect"));
    // Set first, so that the abort below is not reported as a lost connection. Clearing
    // m_connected stops new commands at once, before the queued abort has run, and ending the
    // opening releases a waiter, which then gets false.
    m_closing = true;
    m_connected = false;
    setOpening(false);
    onSocketThread([this] {
        m_connectTimer->stop();
        _radioNetSocket->abort();
    });
    NamedLockGuard lock(_socketReportLock, "closeTCPSocketRadio", lockDeadline);
    if (!lock) {
        debugLog(QStringLiteral("closeTCPSocketRadio:_socketReportLock failed to lock"));
        return;
    }
    _socket_reports.clear();
}

void RigctldCommandSet::connected()
{
    m_connectTimer->stop();
    // Must precede setOpening(false): a waiter wakes on that and returns isConnected(), which
    // would still be false.
    m_connected = true;
    setOpening(false);
    debugLog(QStringLiteral("Radio:socket:didConnectToHost:%1 on port:%2")
                 .arg(_radioNetSocket->peerName())
                 .arg(_radioNetSocket->peerPort()));
}

void RigctldCommandSet::connectTimedOut()
{
    // The connection may have come up just as the timer ran out; it is then left alone.
    if (_radioNetSocket->state() == QAbstractSocket::ConnectedState)
        return;
    setOpening(false);
    _radioNetSocket->abort();
    const QString description = tr("The connection timed out");
    debugLog(QStringLiteral("Radio:socketDidDisconnect:withError: %1").arg(description));
    reportLoss(description, false);
}

void RigctldCommandSet::socketError(QAbstractSocket::SocketError error)
{
    // Serves both a failed attempt and the loss of a working connection, so the timer is stopped
    // and the opening ended in either case.
    m_connectTimer->stop();
    setOpening(false);
    m_connected = false;
    const QString description = _radioNetSocket->errorString();
    debugLog(QStringLiteral("Radio:socketDidDisconnect:withError: %1").arg(description));
    // Qt's name for what the daemon's hang-up is called elsewhere: "closed by remote peer".
    reportLoss(description, error == QAbstractSocket::RemoteHostClosedError);
}

void RigctldCommandSet::disconnected()
{
    m_connected = false;
    setOpening(false);
    // A loss already reported was logged with its reason, so the plain line is left out.
    if (!m_lossReported)
        debugLog(QStringLiteral("Radio:socketDidDisconnect"));
}

void RigctldCommandSet::reportLoss(const QString &description, bool closedByPeer)
{
    // A connection reports its loss at most once, and never when this side closed it. openTCPRadio
    // resets both flags for the next one.
    if (m_closing.load() || m_lossReported)
        return;
    m_lossReported = true;
    if (m_hooks.connectionLost)
        m_hooks.connectionLost(description, closedByPeer);
}

void RigctldCommandSet::readyRead()
{
    // The read may end inside a line or a block; m_stream keeps the remainder, and it is fed on
    // this thread alone.
    const QByteArray data = _radioNetSocket->readAll();
    if (data.isEmpty()) {
        debugLog(QStringLiteral("Radio:didReadData:null"));
        return;
    }
    if (debug())
        debugLog(QStringLiteral("<-socket:%1").arg(QString::fromUtf8(data)));
    QStringList problems;
    const QStringList lines = m_stream.takeLines(data, &problems);
    for (const QString &problem : problems)
        debugLog(problem);
    composeRigReports(lines);
}

void RigctldCommandSet::composeRigReports(const QStringList &lines)
{
    // Added before the lock is tried, so that lines held back by a failed attempt stay ahead of
    // newer ones.
    m_waitingLines += lines;
    NamedLockGuard lock(_socketReportLock, "composeRigReports", lockDeadline);
    if (!lock) {
        // The lines wait for the next read rather than break a block apart.
        debugLog(QStringLiteral("composeRigReports:failed to lock"));
        return;
    }
    QStringList problems;
    const int count = m_stream.composeReports(m_waitingLines, _socket_reports, &problems);
    // Cleared only after composing; the early return above keeps the lines.
    m_waitingLines.clear();
    // A daemon that answers faster than the poll reads must not pile replies
    // up without end: the oldest go, as a later answer supersedes them.
    const qsizetype surplus = _socket_reports.size() - mostQueuedReports;
    if (surplus > 0) {
        _socket_reports.remove(0, surplus);
        problems.append(QStringLiteral("composeRigReports:more than %1 replies waiting, dropped the %2 oldest")
                            .arg(mostQueuedReports)
                            .arg(surplus));
    }
    // Released before logging, so that the poll does not wait for the log.
    lock.unlock();
    for (const QString &problem : std::as_const(problems))
        debugLog(problem);
    if (debug())
        debugLog(count == 1 ? QStringLiteral("composeRigReports: 1 report")
                            : QStringLiteral("composeRigReports: %1 reports").arg(count));
}

int RigctldCommandSet::queuedReportCount()
{
    NamedLockGuard lock(_socketReportLock, "queuedReportCount", lockDeadline);
    // Zero also stands for a lock that was not obtained in time.
    return lock ? int(_socket_reports.size()) : 0;
}

// ---- The protocol ----

void RigctldCommandSet::sendRigctlSocketMessage(const QString &command, bool extended)
{
    if (!m_connected.load()) {
        if (debug())
            debugLog(QStringLiteral("sendRigctlSocketMessage:command:[%1] Error - Socket is not connected").arg(command));
        return;
    }
    // "set_ptt 1" goes out as "\set_ptt 1" and an LF, or with "+\" in front when extended. The
    // extended form brings the echo and status that composeReports needs to build a block; the
    // bare status answering a plain command is dropped there. The command itself must hold no line
    // break.
    const QByteArray line = (extended ? QByteArrayLiteral("+\\") : QByteArrayLiteral("\\")) + command.toUtf8() + '\n';
    if (debug())
        debugLog(QStringLiteral("socket:->%1").arg(QString::fromUtf8(line).trimmed()));
    onSocketThread([this, line] {
        // Tested again because the connection may have ended between queuing and running; the line
        // is then dropped.
        if (_radioNetSocket->state() == QAbstractSocket::ConnectedState)
            _radioNetSocket->write(line);
    });
}

void RigctldCommandSet::startRigctldCommands()
{
    debugLog(QStringLiteral("startRigctldCommands"));
    QString name;
    {
        std::lock_guard lock(m_stateMutex);
        // What was learned from an earlier rig is forgotten before the probe, so that its tokens
        // are not used for this one.
        m_state.resetForProbe();
        name = m_state.rig_name;
    }
    if (m_hooks.showRigName) {
        // The hook is called on the socket's thread with a copied name, and the guarded pointer
        // skips it if this object has gone by then.
        QPointer<RigctldCommandSet> self(this);
        onSocketThread([self, name] {
            if (self && self->m_hooks.showRigName)
                self->m_hooks.showRigName(name);
        });
    }
    for (const QString &command : RigctldCommands::probe())
        sendRigctlSocketMessage(command, true);
}

void RigctldCommandSet::pollRigctlCommands()
{
    if (!m_connected.load())
        return;
    // The batch depends on what is known of the rig so far and on the VFO number of the last
    // decoded report.
    const QStringList batch = RigctldCommands::pollBatch(state(), m_vfoNumber.load());
    for (const QString &command : batch)
        sendRigctlSocketMessage(command, true);
}

RigctldState RigctldCommandSet::state() const
{
    // Callers get a copy, so the lock is not held while they build and send commands.
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

void RigctldCommandSet::parseRigctlReports(RigReport &report)
{
    QList<HamlibReport> blocks;
    {
        NamedLockGuard lock(_socketReportLock, "getRadioReport", lockDeadline);
        if (!lock) {
            debugLog(QStringLiteral("getRadioReport:_socketReportLock failed to lock"));
            return;
        }
        // The swap takes the whole queue at once and leaves it empty, so the socket's thread is
        // held up only briefly and decoding runs outside this lock. When the lock is not obtained,
        // the report stays as it was and the replies wait for the next call.
        blocks.swap(_socket_reports);
    }
    if (blocks.isEmpty())
        return;
    RigctldDecoded decoded;
    QString name;
    {
        std::lock_guard lock(m_stateMutex);
        decoded = RigctldDecoder::parseRigctlReports(blocks, report, m_state);
        name = m_state.rig_name;
    }
    // Kept for later calls: setHamlibSplitkHz uses the frequency and mode, the next poll batch the
    // VFO number.
    m_rxCycles = report.rxCycles;
    m_currentMode = report.currentMode;
    m_vfoNumber = report.VFONumber;
    const bool debugOn = debug();
    if (debugOn)
        for (const HamlibReport &block : std::as_const(blocks))
            for (const QString &line : block.logLines())
                debugLog(line);
    for (const QString &line : std::as_const(decoded.lines))
        debugLog(line);
    if (debugOn)
        for (const QString &line : std::as_const(decoded.debugLines))
            debugLog(line);
    if (decoded.rigNameChanged && m_hooks.showRigName) {
        QPointer<RigctldCommandSet> self(this);
        onSocketThread([self, name] {
            if (self && self->m_hooks.showRigName)
                self->m_hooks.showRigName(name);
        });
    }
}

bool RigctldCommandSet::getRadioReport(RigReport &report)
{
    if (!m_connected.load())
        return false;
    // Set for a live connection even when no reply is waiting; the other fields then keep the
    // caller's values.
    report.reportAvailable = true;
    parseRigctlReports(report);
    // The answers decoded above belong to earlier queries. The next batch is sent after a fraction
    // of the poll interval, given in seconds and turned into milliseconds here, and its replies
    // are left for a later call.
    const int delayMs = int(std::lround(m_pollIntervalSeconds.load() * batchDelayFraction * 1000.0));
    QPointer<RigctldCommandSet> self(this);
    schedule(delayMs, [self] {
        if (self)
            self->pollRigctlCommands();
    });
    return true;
}

void RigctldCommandSet::sendSplit(double kilohertz, quint64 rxHertz, unsigned mode)
{
    // Stored even while disconnected, before the early return.
    mSplitKHz = kilohertz;
    if (!m_connected.load())
        return;
    for (const QString &command : RigctldCommands::split(state(), kilohertz, rxHertz, mode))
        sendRigctlSocketMessage(command, false);
}

void RigctldCommandSet::setHamlibSplitkHz(double kilohertz)
{
    // Uses the receive frequency and mode of the last decoded report, where setSplitkHz has them
    // from its caller.
    sendSplit(kilohertz, m_rxCycles.load(), m_currentMode.load());
}

bool RigctldCommandSet::setSplitkHz(double kilohertz, quint64 rxHertz, int mode)
{
    // False says that the selected model is not a rigctld one; true does not say that anything was
    // sent.
    if (!m_selected.load())
        return false;
    // A negative mode becomes 0; the bare conversion of -1 to unsigned would give 4294967295.
    sendSplit(kilohertz, rxHertz, unsigned(std::max(mode, 0)));
    return true;
}

void RigctldCommandSet::setPTT(bool transmit)
{
    sendRigctlSocketMessage(transmit ? QStringLiteral("set_ptt 1") : QStringLiteral("set_ptt 0"), false);
}

// A line break inside the text would end the command and the rest would
// run as commands of its own.
void RigctldCommandSet::sendMorse(const QString &text)
{
    QString line = text;
    line.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    // Text of blanks alone is not sent, but blanks around other text are kept.
    if (line.trimmed().isEmpty())
        return;
    sendRigctlSocketMessage(QStringLiteral("send_morse %1").arg(line), false);
}

// ---- RadioCommandSet ----

void RigctldCommandSet::selectModel(int radioType)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    // An unknown radio type has no model and leaves this set unselected.
    m_selected = model && model->family == RadioFamily::HamlibRigctld;
}

void RigctldCommandSet::setHertz(quint64 hertz)
{
    sendRigctlSocketMessage(QStringLiteral("set_freq %1").arg(hertz), false);
}

void RigctldCommandSet::setModeNumeric(int mode)
{
    bool known = true;
    // An unrecognized mode is only logged; the token that comes back is still sent.
    const QString token = RigctldModes::modeToRigctlTag(unsigned(std::max(mode, 0)), state().rig_mode_token_set, &known);
    if (!known && debug())
        debugLog(QStringLiteral("modeToRigctlTag:unrecognized mode:[%1]").arg(RadioModeNames::modeToString(mode)));
    // The 0 asks Hamlib for the mode's default passband.
    sendRigctlSocketMessage(QStringLiteral("set_mode %1 0").arg(token), false);
}

void RigctldCommandSet::setVFO(char vfo)
{
    const RigctldState known = state();
    // '0' picks VFO A and any other character VFO B, each under the token held in the rig's state.
    sendRigctlSocketMessage(
        QStringLiteral("set_vfo %1").arg(vfo == '0' ? known.rig_vfo_a_token : known.rig_vfo_b_token), false);
}

void RigctldCommandSet::sendLevel(const char *name, int level255)
{
    const RigctldState known = state();
    const QString token = QString::fromLatin1(name);
    // Only "AF" has its own flag here; any other name is tested against the squelch's, so a third
    // level needs a flag of its own.
    const bool rejected = token == QLatin1String("AF") ? known.rig_af_rejected : known.rig_sql_rejected;
    if (!known.rig_level_token_set.contains(token) || rejected)
        return;
    // Maps 0 to 255 onto Hamlib's 0 to 1: 128 is sent as 0.501961, and values outside the range
    // are clamped to its ends.
    const double level = std::clamp(double(level255) / 255.0, 0.0, 1.0);
    sendRigctlSocketMessage(QString::asprintf("set_level %s %f", name, level), false);
}

void RigctldCommandSet::setRadioVolume(int level) { sendLevel("AF", level); }

void RigctldCommandSet::setRadioSquelch(int level) { sendLevel("SQL", level); }

bool RigctldCommandSet::canTune(double megahertz) const { return megahertz >= RadioTuningRange::lowestMegahertz; }

QByteArray RigctldCommandSet::sendRadioCWText(const QByteArray &text, const CWSend &job)
{
    QByteArray line = text;
    line.removeIf([](char c) { return c == '\n' || c == '\r'; });
    // The stop check comes last before sending, so a job stopped by then sends nothing and returns
    // empty. Otherwise the text is returned without its line breaks, so it can be shorter than
    // what was passed in.
    if (line.trimmed().isEmpty() || (job.stop && job.stop()))
        return {};
    sendMorse(QString::fromLatin1(line));
    return line;
}
