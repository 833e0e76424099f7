/*
 * Subscribes to logind's sleep signal on the system bus and passes its one boolean on as two Qt
 * signals. start() remembers whether the subscription was made, and stop(), which the destructor
 * also runs, undoes it only in that case.
 */
#include "platform/desktop/SystemSleepWatcher.h"

#include "platform/DebugLog.h"

#include <QDBusConnection>
#include <QDBusError>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");
} // namespace

SystemSleepWatcher::SystemSleepWatcher(QObject *parent)
    : QObject(parent)
{
}

SystemSleepWatcher::~SystemSleepWatcher()
{
    stop();
}

bool SystemSleepWatcher::start()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        debugLog(QStringLiteral("startNotifications:no system bus (%1), sleep and wake are not watched")
                     .arg(bus.lastError().message()));
        return false;
    }
    m_connected = bus.connect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
    if (!m_connected)
        debugLog(QStringLiteral("startNotifications:cannot watch logind, sleep and wake are not watched"));
    return m_connected;
}

void SystemSleepWatcher::stop()
{
    if (!m_connected)
        return;
    // These arguments must stay the same as those in start(), because the subscription to remove
    // is found by them.
    QDBusConnection::systemBus().disconnect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
    m_connected = false;
}

void SystemSleepWatcher::prepareForSleep(bool sleeping)
{
    // logind sends the signal twice for a sleep, with true before it and false after waking.
    if (sleeping)
        emit willSleep();
    else
        emit didWake();
}
