#pragma once

#include "core/UserAlert.h"
#include "rotor/RotorHost.h"
#include "rotor/RotorSettings.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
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
        // The script takes its arguments by position: kind, path, log, reply, pattern. An empty
        // path is therefore sent as "-".
        m_process.start(PythonTestServer::interpreter(),
                        PythonTestServer::standardLibraryOnly()
                            + QStringList{TestEnvironment::sourceDir() + QStringLiteral("/tests/rotor/fake_rotator.py"),
                                          kind, path.isEmpty() ? QStringLiteral("-") : path, m_log, reply, pattern});
        // A child that doesn't start or stays silent leaves m_ready false and m_port 0; nothing is
        // thrown, so the test has to ask.
        if (!m_process.waitForStarted(TestWait::limitMs) || !m_process.waitForReadyRead(TestWait::limitMs))
            return;
        // A first line of "ready 4533" gives true and 4533. A bare "ready" gives port 0, because
        // value(1) past the end is an empty array.
        const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
        m_ready = words.value(0) == "ready";
        m_port = words.value(1).toInt();
    }
    ~FakeRotator()
    {
        m_process.kill();
        // Reaps the killed child before QProcess is destroyed, waiting at most five seconds.
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    int port() const { return m_port; }
    QByteArray received() const
    {
        // Opened afresh on each call, so bytes logged since the last call are seen. A log that
        // can't be opened yet reads as empty, which lets polling begin early.
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool waitForBytes(const QByteArray &bytes) const
    {
        // Searches the whole log from the start: bytes that arrived before this call match too, so
        // a repeated command can't be awaited this way.
        return TestWait::until([&] { return received().contains(bytes); });
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
    int m_port = 0;
};

// tests/rotor/fake_rotctld.py on 127.0.0.1, answering get_pos by mode.
class FakeRotctld
{
public:
    FakeRotctld(const QString &mode, const QString &dir) : m_log(dir + QStringLiteral("/rotctld.log"))
    {
        m_process.start(PythonTestServer::interpreter(),
                        PythonTestServer::standardLibraryOnly()
                            + QStringList{TestEnvironment::sourceDir() + QStringLiteral("/tests/rotor/fake_rotctld.py"),
                                          m_log, mode});
        if (!m_process.waitForStarted(TestWait::limitMs) || !m_process.waitForReadyRead(TestWait::limitMs))
            return;
        const QList<QByteArray> words = m_process.readLine().trimmed().split(' ');
        // There is no ready flag here; port 0 is the sign that the server didn't come up.
        m_port = words.value(0) == "ready" ? words.value(1).toInt() : 0;
    }
    ~FakeRotctld()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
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
    int m_port = 0;
};

// A port nobody listens on (just freed by the system).
inline int rotorTestFreePort()
{
    QTcpServer probe;
    // Port 0 asks the system to pick; the probe is closed before returning so that the caller's
    // server can bind the number.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Debian's rotctld with its Dummy rotator on a free port of 127.0.0.1,
// started here and ended by its process id; absent when not installed.
class RealRotctld
{
public:
    RealRotctld()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("rotctld"));
        if (program.isEmpty())
            return;
        // Set before the start, so installed() stays true when the program exists but fails to
        // come up; isReady() tells those two apart.
        m_port = rotorTestFreePort();
        m_process.start(program, {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(m_port)});
        if (!m_process.waitForStarted(TestWait::limitMs))
            return;
        // It listens a moment after it starts: knock until it answers.
        m_ready = TestWait::until([this] {
            // Each try needs a new socket: a refused one ends unconnected, the lambda returns
            // false and the outer wait knocks again.
            QTcpSocket knock;
            knock.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            TestWait::until([&] { return knock.state() != QAbstractSocket::HostLookupState
                                         && knock.state() != QAbstractSocket::ConnectingState; });
            return knock.state() == QAbstractSocket::ConnectedState;
        });
    }
    ~RealRotctld()
    {
        // processId() is 0 when nothing runs, and kill() with 0 would signal the test's own
        // process group.
        if (m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), SIGTERM);
        m_process.waitForFinished(5000);
    }
    bool installed() const { return m_port != 0; }
    bool isReady() const { return m_ready; }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

// Records what the controller asks of the program; main thread only.
class RecordingRotorHost : public RotorHost
{
public:
    void displayRotor(double azimuth, double) override { displayed.push_back(azimuth); }
    void udpRotorStatusReport(const QString &status) override { statuses.append(status); }
    void udpRotorReport(double bearing, bool longPath, double) override { reports.push_back({bearing, longPath}); }
    // Title and text are joined as "title|text", so one comparison covers both.
    void showNotification(const QString &title, const QString &text) override { notifications.append(title + QLatin1Char('|') + text); }
    QString distanceString(double kilometres) const override { return QStringLiteral("%1 km").arg(qRound(kilometres)); }
    QString currentBand() const override { return band; }
    double stationLatitude() const override { return latitude; }
    double stationLongitude() const override { return longitude; }
    void compassBeam(double bearing) override { compassBeams.push_back(bearing); }
    bool floatBearingDisplay() const override { return floats; }
    void bearingPanelClosed() override { ++panelClosings; }

    std::vector<double> displayed;
    QStringList statuses;
    std::vector<std::pair<double, bool>> reports;
    QStringList notifications;
    // This field, the two coordinates and floats are answers, not records: the test sets them and
    // the controller reads the current value on each call.
    QString band;
    double latitude = 0.0;
    double longitude = 0.0;
    std::vector<double> compassBeams;
    bool floats = false;
    int panelClosings = 0;
};

// Alerts land here instead of on the screen.
class AlertRecorder
{
public:
    AlertRecorder()
    {
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            // Guards the list so that an alert may be presented on one thread while the test reads
            // on another.
            std::lock_guard lock(m_mutex);
            m_alerts.append(alert.message + QLatin1Char('|') + alert.informativeText);
        });
    }
    // The presenter holds this, so it must be removed before the members go.
    ~AlertRecorder() { UserAlertPresenter::setPresenter({}); }
    QStringList alerts() const
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock; waitFor() walks that copy without holding the mutex.
        return m_alerts;
    }
    bool waitFor(const QString &message) const
    {
        return TestWait::until([&] {
            // The separator is part of the prefix, so waiting for "Error" isn't satisfied by
            // "Error 5|...".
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
    // The keys are split over two loops because a braced list of pointers needs one common type.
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
