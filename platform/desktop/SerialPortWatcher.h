#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// Tells when serial devices (USB adapters, modems, on-board ports) appear or
// go away. Listens to udev when its daemon runs; elsewhere (containers, no
// udev) it compares the serial devices listed in sysfs every few seconds.
// Devices present at start are not reported. Lives on the main thread.
class SerialPortWatcher : public QObject
{
    Q_OBJECT

public:
    enum class Source { None, Udev, SysfsPolling };

    explicit SerialPortWatcher(QObject *parent = nullptr);
    ~SerialPortWatcher() override;

    // Starts watching. A sysfs root other than "/sys" (tests) is always polled.
    Source start(const QString &sysfsRoot = QStringLiteral("/sys"), int pollIntervalMs = 2000);
    void stop();
    Source source() const { return m_source; }

    // Device nodes ("/dev/ttyUSB0") of the serial devices that sysfs lists
    // under class/tty: those backed by hardware, not the virtual consoles and
    // pseudo-terminals.
    static QStringList serialDevicesInSysfs(const QString &sysfsRoot);

signals:
    void portsChanged(bool added, const QStringList &devices);

private:
    bool startUdev();
    void readUdevEvent();
    void pollSysfs();

    Source m_source = Source::None;
    QString m_sysfsRoot;
    QSet<QString> m_known;
    QTimer *m_pollTimer = nullptr;
    QSocketNotifier *m_udevNotifier = nullptr;
    struct udev *m_udev = nullptr;
    struct udev_monitor *m_monitor = nullptr;
};
