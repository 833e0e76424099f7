#pragma once

#include "core/UserAlert.h"
#include "rotor/RotorHost.h"
#include "rotor/RotorSettings.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QTcpServer>
#include <mutex>

// tests/rotor/fake_rotator.py on the far end of a pty pair, or listening on
// 127.0.0.1 ("tcp"); received() is every byte it got.
class FakeRotator
{
public:
    FakeRotator(const QString &kind, const QString &path, const QString &dir, const QString &reply,
                const QString &pattern = QStringLiteral("a"))
        : m_log(dir + QStringLiteral("/rotator.log"))
    {
        m_process.start(PythonTestServer::interpreter(),
                        {TestEnvironment::sourceDir() + QStringLiteral("/tests/rotor/fake_rotator.py"), kind,
                         path.isEmpty() ? QStringLiteral("-") : path, m_log, reply, pattern});
        if (!m_process.waitForStarted(TestWait::limitMs) || !m_process.waitForReadyRead(TestWait::limitMs))
            return;
        const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
        m_ready = words.value(0) == "ready";
        m_port = words.value(1).toInt();
    }
    ~FakeRotator()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    int port() const { return m_port; }
    QByteArray received() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool waitForBytes(const QByteArray &bytes) const
    {
        return TestWait::until([&] { return received().contains(bytes); });
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
    int m_port = 0;
};

// Records what the controller asks of the program; main thread only.
class RecordingRotorHost : public RotorHost
{
public:
    void displayRotor(double azimuth, double) override { displayed.push_back(azimuth); }
    void udpRotorStatusReport(const QString &status) override { statuses.append(status); }
    void udpRotorReport(double bearing, bool longPath, double) override { reports.push_back({bearing, longPath}); }
    void showNotification(const QString &title, const QString &text) override { notifications.append(title + QLatin1Char('|') + text); }

    std::vector<double> displayed;
    QStringList statuses;
    std::vector<std::pair<double, bool>> reports;
    QStringList notifications;
};

// Alerts land here instead of on the screen.
class AlertRecorder
{
public:
    AlertRecorder()
    {
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            std::lock_guard lock(m_mutex);
            m_alerts.append(alert.message + QLatin1Char('|') + alert.informativeText);
        });
    }
    ~AlertRecorder() { UserAlertPresenter::setPresenter({}); }
    QStringList alerts() const
    {
        std::lock_guard lock(m_mutex);
        return m_alerts;
    }
    bool waitFor(const QString &message) const
    {
        return TestWait::until([&] {
            for (const QString &alert : alerts())
                if (alert.startsWith(message + QLatin1Char('|')))
                    return true;
            return false;
        });
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_alerts;
};

// Every rotor key back to absent, so each test starts from an empty domain.
inline void resetRotorSettings(RotorSettings &settings)
{
    for (auto *each : {&settings.portName, &settings.driverName, &settings.baudName, &settings.url, &settings.commandDelay})
        each->reset();
    for (auto *each : {&settings.portType, &settings.stopBits, &settings.enabledState, &settings.debugState})
        each->reset();
    settings.autoRotate.reset();
    settings.autoRotateShortPath.reset();
    for (int band = 0; band < RotorSettings::bandCount; ++band) {
        settings.autoRotateBand(band).reset();
        settings.bandOffset(band).reset();
    }
}
