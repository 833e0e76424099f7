/*
 * Watches for serial devices through one of two sources and reports both in the same signal. With
 * a running udev daemon a socket notifier hands over single events; otherwise a timer lists sysfs
 * and compares it with the devices seen last. Starting stops the former source first, and stopping
 * releases whichever parts were set up, so it also cleans up after a half-opened monitor. Both
 * paths leave out virtual devices.
 */
#include "platform/desktop/SerialPortWatcher.h"

#include "platform/DebugLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#ifdef VELLUMAR_HAVE_UDEV
#include <libudev.h>
#endif

namespace {

bool isVirtualDevicePath(const QString &path)
{
    return path.contains(QLatin1String("/devices/virtual/"));
}

bool udevDaemonRuns()
{
    // The same test libudev's users make: the daemon's control socket exists.
    return QFileInfo::exists(QStringLiteral("/run/udev/control"));
}

} // namespace

SerialPortWatcher::SerialPortWatcher(QObject *parent)
    : QObject(parent)
{
}

SerialPortWatcher::~SerialPortWatcher()
{
    stop();
}

// Keeps an entry when its target is not a virtual device and it has a device link:
// class/tty/ttyUSB0 becomes /dev/ttyUSB0, while a target under /devices/virtual/ is dropped. The
// result is sorted by name, and empty when the folder is missing.
QStringList SerialPortWatcher::serialDevicesInSysfs(const QString &sysfsRoot)
{
    QStringList devices;
    const QDir classTty(sysfsRoot + QStringLiteral("/class/tty"));
    const QFileInfoList entries = classTty.entryInfoList(QDir::Dirs | QDir::Files | QDir::System
                                                         | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Each entry is a link into /sys/devices; only hardware has a "device" beside it.
        const QString target = entry.isSymLink() ? entry.symLinkTarget() : entry.absoluteFilePath();
        if (isVirtualDevicePath(target))
            continue;
        if (!QFileInfo::exists(entry.absoluteFilePath() + QStringLiteral("/device")))
            continue;
        devices.append(QStringLiteral("/dev/") + entry.fileName());
    }
    return devices;
}

SerialPortWatcher::Source SerialPortWatcher::start(const QString &sysfsRoot, int pollIntervalMs)
{
    stop();
    m_sysfsRoot = sysfsRoot;
    // udev speaks for the real system, so another root must not use it.
    if (sysfsRoot == QLatin1String("/sys") && startUdev()) {
        m_source = Source::Udev;
        return m_source;
    }
    if (!QDir(sysfsRoot + QStringLiteral("/class/tty")).exists()) {
        debugLog(QStringLiteral("startSerialDeviceNotification:no udev and no %1/class/tty; serial devices are not watched")
                     .arg(sysfsRoot));
        m_source = Source::None;
        return m_source;
    }
    const QStringList present = serialDevicesInSysfs(sysfsRoot);
    // What is present now is the baseline; without it the first poll would report each device as
    // added.
    m_known = QSet<QString>(present.begin(), present.end());
    m_pollTimer = new QTimer(this);
    connect(m_pollTimer, &QTimer::timeout, this, &SerialPortWatcher::pollSysfs);
    m_pollTimer->start(pollIntervalMs);
    debugLog(QStringLiteral("startSerialDeviceNotification:udev not available, polling %1/class/tty").arg(sysfsRoot));
    m_source = Source::SysfsPolling;
    return m_source;
}

void SerialPortWatcher::stop()
{
    delete m_pollTimer;
    m_pollTimer = nullptr;
    // The notifier goes before the monitor, whose last reference closes the socket the notifier
    // watches.
    delete m_udevNotifier;
    m_udevNotifier = nullptr;
#ifdef VELLUMAR_HAVE_UDEV
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
#endif
    m_monitor = nullptr;
    m_udev = nullptr;
    m_known.clear();
    m_source = Source::None;
}

bool SerialPortWatcher::startUdev()
{
#ifdef VELLUMAR_HAVE_UDEV
    if (!udevDaemonRuns())
        return false;
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // A null device type sets no limit beyond the tty subsystem. The monitor is tested first,
    // since it is still null when either udev object could not be made.
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        debugLog(QStringLiteral("startSerialDeviceNotification:could not open the udev monitor"));
        stop();
        return false;
    }
    m_udevNotifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_udevNotifier, &QSocketNotifier::activated, this, &SerialPortWatcher::readUdevEvent);
    debugLog(QStringLiteral("startSerialDeviceNotification:watching udev"));
    return true;
#else
    return false;
#endif
}

void SerialPortWatcher::readUdevEvent()
{
#ifdef VELLUMAR_HAVE_UDEV
    udev_device *device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    const QString action = QString::fromUtf8(udev_device_get_action(device));
    const QString path = QString::fromUtf8(udev_device_get_devpath(device));
    const char *node = udev_device_get_devnode(device);
    const QString devNode = node ? QString::fromUtf8(node) : QString();
    // The texts are copied by now; node and the other udev strings end with the device.
    udev_device_unref(device);
    if (devNode.isEmpty() || isVirtualDevicePath(path))
        return;
    if (action == QLatin1String("add"))
        emit portsChanged(true, {devNode});
    else if (action == QLatin1String("remove"))
        emit portsChanged(false, {devNode});
#endif
}

void SerialPortWatcher::pollSysfs()
{
    // With ttyS0 and ttyUSB0 known and ttyS0 and ttyUSB1 present, ttyUSB0 is reported removed,
    // then ttyUSB1 added. A device that leaves and returns under its name between two polls goes
    // unnoticed.
    const QStringList present = serialDevicesInSysfs(m_sysfsRoot);
    const QSet<QString> now(present.begin(), present.end());
    QStringList added;
    QStringList removed;
    for (const QString &device : present) {
        if (!m_known.contains(device))
            added.append(device);
    }
    for (const QString &device : std::as_const(m_known)) {
        if (!now.contains(device))
            removed.append(device);
    }
    m_known = now;
    // A set has no fixed order, so the removed names are sorted; the added ones follow the sorted
    // listing.
    removed.sort();
    if (!removed.isEmpty())
        emit portsChanged(false, removed);
    if (!added.isEmpty())
        emit portsChanged(true, added);
}
