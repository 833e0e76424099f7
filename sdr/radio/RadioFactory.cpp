/*
 * Turns radio announcements received over UDP into a table of records keyed by serial number. A
 * datagram passes the read limit, then the sender filter, then the parser, and radioFound decides
 * whether it only refreshes a stored record or replaces it. A one-second timer removes the records
 * that have gone silent. Each change to the table is followed by a fresh snapshot, which is what
 * other threads read, and outside close() by a delayed notification after it.
 */
#include "sdr/radio/RadioFactory.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/DiscoveryDatagram.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>

namespace {

// Negative means no override. Zero has to stay a real value, since binding port 0 asks the system
// for any free port.
std::atomic<int> discoveryPortOverride{-1};

quint16 portToBind()
{
    const int override = discoveryPortOverride.load();
    return override >= 0 ? quint16(override) : RadioFactory::discoveryPort;
}

// The sender as numeric text; an IPv4 sender reached through the dual-stack
// socket is written as plain IPv4.
QString numericAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    // Success is read from the flag, not the number, because a failed conversion also returns 0.
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}

bool sameList(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    // A list absent on either record counts as a change, even on both.
    return a && b && *a == *b;
}

} // namespace

const QString RadioFactory::availableRadioListChanged =
    QStringLiteral("com.quenbrysoftware.flex.available_radio_list_changed");

void RadioFactory::setDiscoveryPortForTests(std::optional<quint16> port)
{
    // Read when create() binds, so a factory that already exists keeps its port.
    discoveryPortOverride.store(port ? int(*port) : -1);
}

std::unique_ptr<RadioFactory> RadioFactory::create(SdrNotificationCenter &center)
{
    std::unique_ptr<RadioFactory> factory(new RadioFactory(center));
    // Binding comes first, so a failure discards the factory before a timer exists. Datagrams are
    // read from the event loop, hence not before the filter below is in place.
    if (!factory->bind(portToBind()))
        return nullptr;
    factory->setSenderFilter(LocalSenderFilter::fromLocalInterfaces());
    factory->m_timeoutTimer = new QTimer(factory.get());
    factory->m_timeoutTimer->setInterval(std::chrono::seconds(1));
    QObject::connect(factory->m_timeoutTimer, &QTimer::timeout, factory.get(), &RadioFactory::radioTimeoutCheck);
    factory->m_timeoutTimer->start();
    debugLog(QStringLiteral("RadioFactory:Ready"));
    return factory;
}

RadioFactory::RadioFactory(SdrNotificationCenter &center) : m_center(center)
{
    // availableRadioInstances dereferences the snapshot without a null test, so an empty one must
    // exist from the start.
    m_snapshot.store(std::make_shared<const Snapshot>());
}

RadioFactory::~RadioFactory() = default;

bool RadioFactory::bind(quint16 port)
{
    m_socket = new QUdpSocket(this);
    // Other programs on the computer listen for the same announcements.
    if (!m_socket->bind(QHostAddress::Any, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        debugLog(QStringLiteral("Error binding: %1").arg(m_socket->errorString()));
        return false;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &RadioFactory::readPendingDatagrams);
    return true;
}

quint16 RadioFactory::boundPort() const
{
    // Gives the port really bound, which matters after asking for port 0, and 0 when there is no
    // socket.
    return m_socket ? m_socket->localPort() : 0;
}

void RadioFactory::close()
{
    // The emptied table is published as well, otherwise readers would go on getting the last list.
    m_discoveredRadios.clear();
    publishSnapshot();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        // Deleting the object clears the QPointer. A resume still waiting on its timer then finds
        // no socket and does nothing, and a second close() skips this block.
        delete m_socket.data();
    }
    if (m_timeoutTimer) {
        m_timeoutTimer->stop();
        delete m_timeoutTimer.data();
    }
}

QList<std::shared_ptr<RadioInstance>> RadioFactory::availableRadioInstances() const
{
    // The load takes a share in the current list, so a snapshot published meanwhile cannot free
    // it. The records themselves are shared with the table, not copied.
    return *m_snapshot.load();
}

void RadioFactory::readPendingDatagrams()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // The limit is charged before the sender is known, so foreign datagrams use it up too.
        // With 100 a second, the 101st stays unread in the socket and the loop stops.
        const InputRateLimit::Verdict verdict = m_readLimit.take(Clock::nowMSecsSinceEpoch());
        if (verdict != InputRateLimit::Verdict::Taken) {
            if (verdict == InputRateLimit::Verdict::RefusedFloodBegins)
                debugLog(QStringLiteral("RadioFactory:more than %1 announcements a second, the rest are dropped")
                             .arg(announcementsPerSecond));
            // Unread, the datagrams stay in the socket, and Qt reports no more
            // of them until one is read.
            resumeReadingNextSecond();
            return;
        }
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        handleDatagram(datagram.data(), datagram.senderAddress());
    }
}

void RadioFactory::resumeReadingNextSecond()
{
    // One pending resume is enough; further refusals in the same second must not stack up timers.
    if (m_resumeScheduled)
        return;
    m_resumeScheduled = true;
    // At least 1 ms, so that a computed wait of 0 does not retry at once.
    const qint64 wait = qMax<qint64>(1, m_readLimit.msecsToNextSecond(Clock::nowMSecsSinceEpoch()));
    QTimer::singleShot(std::chrono::milliseconds(wait), this, [this] {
        // Cleared before reading, so that this read can schedule the next resume if it hits the
        // limit again.
        m_resumeScheduled = false;
        readPendingDatagrams();
    });
}

void RadioFactory::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    // The sender is judged before its bytes are parsed.
    if (!m_senderFilter.accepts(sender)) {
        if (m_foreignSenders.take(Clock::nowMSecsSinceEpoch()) == InputRateLimit::Verdict::RefusedFloodBegins)
            debugLog(QStringLiteral("RadioFactory:dropped announcements from %1, not this computer or its subnet")
                         .arg(numericAddress(sender)));
        return;
    }
    if (std::shared_ptr<RadioInstance> record = DiscoveryDatagram::parse(datagram, numericAddress(sender)))
        radioFound(record);
}

// Only these fields make a stored record be replaced; a difference in any other merely refreshes
// its last-seen time. Counts treat absent as 0, so absent against 0 is no change, while 2 slices
// against 1 is. Lists are compared in order, and a status absent on either side counts as a
// change.
bool RadioFactory::announcesChange(const RadioInstance &stored, const RadioInstance &fresh)
{
    return stored.availableSlices.value_or(0) != fresh.availableSlices.value_or(0)
        || stored.availablePanadapters.value_or(0) != fresh.availablePanadapters.value_or(0)
        || !sameList(stored.guiClientHosts, fresh.guiClientHosts)
        || !sameList(stored.guiClientIps, fresh.guiClientIps)
        || !sameList(stored.guiClientStations, fresh.guiClientStations)
        || !(stored.status && fresh.status && *stored.status == *fresh.status);
}

void RadioFactory::radioFound(const std::shared_ptr<RadioInstance> &record)
{
    const QString serial = record->serialNum.value_or(QString());
    if (serial.isEmpty()) {
        debugLog(QStringLiteral("RadioFactory:radioFound:Radio:name:[%1] is missing serial number!")
                     .arg(record->name.value_or(QString())));
        return;
    }
    const std::shared_ptr<RadioInstance> stored = m_discoveredRadios.value(serial);
    if (stored && !announcesChange(*stored, *record)) {
        // The stored record may already be in readers' hands; the last-seen time is atomic, so it
        // can be updated in place.
        stored->setLastSeenMSecs(Clock::nowMSecsSinceEpoch());
        return;
    }
    // Only unknown serials are refused: with 32 radios stored, a 33rd is dropped while the known
    // ones are still updated. The flag keeps this to one log line until a time-out frees a place.
    if (!stored && m_discoveredRadios.size() >= maximumRadios) {
        if (!m_tableFullLogged)
            debugLog(QStringLiteral("RadioFactory:radioFound:%1 radios known, [%2] and further new ones dropped")
                         .arg(maximumRadios)
                         .arg(serial));
        m_tableFullLogged = true;
        return;
    }
    // A default-constructed record has last-seen 0, which the next time-out check would take for
    // long silence.
    record->setLastSeenMSecs(Clock::nowMSecsSinceEpoch());
    m_discoveredRadios.insert(serial, record);
    // Published before the post, so a receiver that asks for the list finds this change in it.
    publishSnapshot();
    if (stored) {
        debugLog(QStringLiteral("RadioFactory:radioUpdated:Radio:name:[%1] guiClients:[%2]")
                     .arg(record->name.value_or(QString()))
                     .arg(record->guiClientStations.value_or(QStringList()).size()));
    } else {
        debugLog(QStringLiteral("RadioFactory:radioFound:Radio added:[%1] key(s/n):[%2]")
                     .arg(record->name.value_or(QString()), serial));
    }
    postChanged(record);
}

void RadioFactory::radioTimeoutCheck()
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    bool removed = false;
    // Works on a copy of the keys, because entries are removed from the table inside the loop.
    const QStringList serials = m_discoveredRadios.keys();
    for (const QString &serial : serials) {
        const std::shared_ptr<RadioInstance> record = m_discoveredRadios.value(serial);
        const qint64 silentMSecs = now - record->lastSeenMSecs();
        // Exactly 30000 ms of silence still keeps the radio; 30001 drops it.
        if (silentMSecs <= silenceLimitMSecs)
            continue;
        m_discoveredRadios.remove(serial);
        removed = true;
        m_tableFullLogged = false;
        debugLog(QStringLiteral("RadioFactory:radioTimeoutCheck:Timeout: %1 last seen %2 seconds ago, removed "
                                "from discoveredRadios")
                     .arg(record->name.value_or(QString()))
                     .arg(double(silentMSecs) / 1000.0, 0, 'f', 2));
    }
    // However many radios timed out in this pass, one snapshot and one notification cover them.
    if (removed) {
        publishSnapshot();
        postChanged(nullptr);
    }
}

void RadioFactory::publishSnapshot()
{
    // Builds a new list each time and swaps it in; a published list is never altered, so readers
    // need no lock.
    m_snapshot.store(std::make_shared<const Snapshot>(m_discoveredRadios.values()));
}

void RadioFactory::postChanged(const std::shared_ptr<RadioInstance> &record)
{
    SdrNotification notification{availableRadioListChanged, {}, {}};
    if (record)
        notification.object = record;
    m_center.post(std::move(notification), m_postDelay);
}
