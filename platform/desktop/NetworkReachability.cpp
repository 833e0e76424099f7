/*
 * Tells whether the computer has a network, and picks the interface address that broadcasts go out
 * on. Two sources feed the same answer: Qt's network information backend, read afresh at each
 * question, or a timer that looks at the interfaces and keeps its last result. Either way a change
 * ends in a statusReported signal with the flags of that moment. The choice of a broadcast
 * interface is static and apart from the watching; it takes its list from the system or from a
 * replaceable function behind a mutex.
 */
#include "platform/desktop/NetworkReachability.h"

#include "platform/DebugLog.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>

NetworkReachability::NetworkReachability(QObject *parent)
    : QObject(parent)
{
}

NetworkReachability::~NetworkReachability()
{
    stop();
}

// Prefers the backend and falls back to polling. Stopping first lets a second call switch source
// or interval without leaving two timers or two connections behind.
bool NetworkReachability::start(int pollIntervalMs)
{
    stop();
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *information = QNetworkInformation::instance();
        // A backend can load and still know nothing. Unknown would read as not reachable in
        // flags(), so such a backend is passed over and the interfaces are polled.
        if (information && information->reachability() != QNetworkInformation::Reachability::Unknown) {
            m_useBackend = true;
            m_backendConnection = connect(information, &QNetworkInformation::reachabilityChanged, this,
                                          &NetworkReachability::reportFromBackend);
            debugLog(QStringLiteral("startNetNotifications:network information from %1").arg(information->backendName()));
            return true;
        }
    }
    // The state at start is the baseline, so the first tick reports only a real difference.
    m_lastPolledUp = anyInterfaceUp();
    m_pollTimer = new QTimer(this);
    connect(m_pollTimer, &QTimer::timeout, this, &NetworkReachability::poll);
    m_pollTimer->start(pollIntervalMs);
    debugLog(QStringLiteral("startNetNotifications:no network information backend, polling the interfaces"));
    return true;
}

void NetworkReachability::stop()
{
    disconnect(m_backendConnection);
    m_useBackend = false;
    delete m_pollTimer;
    m_pollTimer = nullptr;
}

quint32 NetworkReachability::flags() const
{
    if (m_useBackend) {
        const QNetworkInformation *information = QNetworkInformation::instance();
        const auto reachability = information ? information->reachability() : QNetworkInformation::Reachability::Unknown;
        const bool reachable = reachability == QNetworkInformation::Reachability::Online
                               || reachability == QNetworkInformation::Reachability::Site
                               || reachability == QNetworkInformation::Reachability::Local;
        return reachable ? reachableFlag : 0;
    }
    return m_lastPolledUp ? reachableFlag : 0;
}

// The signal's own value is dropped and flags() asks the backend again. A move from Site to Online
// therefore reports 2 a second time.
void NetworkReachability::reportFromBackend()
{
    emit statusReported(flags());
}

void NetworkReachability::poll()
{
    const bool up = anyInterfaceUp();
    if (up == m_lastPolledUp)
        return;
    // Stored before the signal, because flags() reads it; the other way round the old state would
    // be reported.
    m_lastPolledUp = up;
    emit statusReported(flags());
}

// Walks from bit 31 down to 0 and adds a blank after bits 24, 16, 8 and 0, which makes 36
// characters with a trailing blank. The flags value 2 ends in "00000010 ".
QString NetworkReachability::flagsText(quint32 flags)
{
    QString text;
    text.reserve(36);
    for (int bit = 31; bit >= 0; --bit) {
        text += (flags >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0');
        if (bit % 8 == 0)
            text += QLatin1Char(' ');
    }
    return text;
}

namespace {

// Guards the function kept in interfaceLister(); hold it for each read and write of that object.
std::mutex listerMutex;
NetworkReachability::InterfaceLister &interfaceLister()
{
    static NetworkReachability::InterfaceLister lister;
    return lister;
}

bool qualifies(const NetInterfaceEntry &entry)
{
    // The three bits must be set together. On Linux they make 0x43, so flags 0x1043 pass and
    // 0x1003, up but not running, fail.
    const unsigned int wanted = IFF_UP | IFF_RUNNING | IFF_BROADCAST;
    return (entry.flags & wanted) == wanted && (entry.flags & IFF_LOOPBACK) == 0;
}

QString dottedAddress(const sockaddr *address, const char *what)
{
    if (!address || address->sa_family != AF_INET)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text)) {
        const int error = errno;
        debugLog(QStringLiteral("getNetInterface:inet_ntop for %1 address failed, Error:[%2 - %3]")
                     .arg(QLatin1String(what)).arg(error).arg(QString::fromLocal8Bit(strerror(error))));
        return QString();
    }
    return QString::fromLatin1(text);
}

} // namespace

std::optional<QList<NetInterfaceEntry>> NetworkReachability::systemInterfaces()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        const int error = errno;
        debugLog(QStringLiteral("getNetInterface:getifaddrs failed, Error:[%1 - %2]")
                     .arg(error).arg(QString::fromLocal8Bit(strerror(error))));
        return std::nullopt;
    }
    QList<NetInterfaceEntry> entries;
    for (const ifaddrs *item = list; item; item = item->ifa_next) {
        // Entries may lack an address, and other families such as IPv6 are listed too. An
        // interface with two IPv4 addresses gives two entries of the same name.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET)
            continue;
        NetInterfaceEntry entry;
        entry.name = item->ifa_name ? QString::fromLocal8Bit(item->ifa_name) : QString();
        entry.flags = item->ifa_flags;
        entry.address = dottedAddress(item->ifa_addr, "host");
        entry.mask = dottedAddress(item->ifa_netmask, "mask");
        // Broadcast and point-to-point peer addresses share one field on Linux; the flag tells
        // which it holds.
        if (item->ifa_flags & IFF_BROADCAST)
            entry.broadcast = dottedAddress(item->ifa_broadaddr, "broadcast");
        entries.append(entry);
    }
    freeifaddrs(list);
    return entries;
}

void NetworkReachability::setInterfaceLister(InterfaceLister lister)
{
    std::lock_guard lock(listerMutex);
    interfaceLister() = std::move(lister);
}

bool NetworkReachability::getNetInterface(NetInterfaceAddresses *addresses, const QString &userBroadcast,
                                          bool logEntries)
{
    if (!addresses) {
        debugLog(QStringLiteral("getNetInterface:missing parameter"));
        return false;
    }
    InterfaceLister lister;
    {
        std::lock_guard lock(listerMutex);
        // Copied under the lock and called after it, so a slow lister holds up nobody and may
        // itself call setInterfaceLister without a deadlock.
        lister = interfaceLister();
    }
    const std::optional<QList<NetInterfaceEntry>> entries = lister ? lister() : systemInterfaces();
    if (!entries)
        return false;
    // Points into entries, which lives until the function returns. While it is null the caller's
    // addresses stay untouched.
    const NetInterfaceEntry *chosen = nullptr;
    for (const NetInterfaceEntry &entry : *entries) {
        if (!qualifies(entry))
            continue;
        const bool first = !chosen;
        if (first) {
            chosen = &entry;
            addresses->address = entry.address;
            addresses->mask = entry.mask;
            addresses->broadcast = userBroadcast.isEmpty() ? entry.broadcast : userBroadcast;
        }
        if (logEntries)
            debugLog(QStringLiteral("getNetInterface:%1  ip: %2, subnet mask: %3, broadcast: %4 %5")
                         .arg(entry.name, entry.address, entry.mask, entry.broadcast,
                              first ? QStringLiteral("\u2713") : QString()));
    }
    if (chosen && chosen->address.startsWith(QLatin1String("169.254.")))
        debugLog(QStringLiteral("getNetInterface:APIPA:[%1] [%2] [%3] [%4]\nThe link-local address or Automatic "
                                "Private IP Addressing (APIPA) is used if a machine connected in a DHCP environment "
                                "is unable to acquire an IP address from the DHCP sever.")
                     .arg(chosen->name, chosen->address, chosen->mask, addresses->broadcast));
    if (!chosen || chosen->address.isEmpty())
        debugLog(QStringLiteral("getNetInterface:No broadcast interface found"));
    return chosen != nullptr;
}

// Wider than the broadcast choice: an IPv6 address is enough and broadcasting is not required, so
// a point-to-point link alone counts as up.
bool NetworkReachability::anyInterfaceUp()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (!interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}
