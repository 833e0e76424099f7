#include "platform/desktop/NetworkReachability.h"

#include "platform/DebugLog.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

NetworkReachability::NetworkReachability(QObject *parent)
    : QObject(parent)
{
}

NetworkReachability::~NetworkReachability()
{
    stop();
}

bool NetworkReachability::start(int pollIntervalMs)
{
    stop();
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *information = QNetworkInformation::instance();
        if (information && information->reachability() != QNetworkInformation::Reachability::Unknown) {
            m_useBackend = true;
            m_backendConnection = connect(information, &QNetworkInformation::reachabilityChanged, this,
                                          &NetworkReachability::reportFromBackend);
            debugLog(QStringLiteral("startNetNotifications:network information from %1").arg(information->backendName()));
            return true;
        }
    }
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

void NetworkReachability::reportFromBackend()
{
    emit statusReported(flags());
}

void NetworkReachability::poll()
{
    const bool up = anyInterfaceUp();
    if (up == m_lastPolledUp)
        return;
    m_lastPolledUp = up;
    emit statusReported(flags());
}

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

bool NetworkReachability::getNetInterface(NetInterfaceAddresses *addresses)
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if ((interface.flags() & wanted) != wanted || interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.broadcast().isNull())
                continue;
            if (addresses) {
                addresses->address = entry.ip().toString();
                addresses->mask = entry.netmask().toString();
                addresses->broadcast = entry.broadcast().toString();
            }
            return true;
        }
    }
    debugLog(QStringLiteral("getNetInterface:No broadcast interface found"));
    return false;
}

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
