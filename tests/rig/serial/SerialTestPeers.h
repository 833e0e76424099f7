#pragma once

#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A pseudo-terminal pair made by socat: the program opens near(), the fake
// radio or hamlib's emulator opens far().
class PtyPair
{
public:
    PtyPair()
    {
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("pty,raw,echo=0,link=%1").arg(near()),
                       QStringLiteral("pty,raw,echo=0,link=%1").arg(far())});
        m_ready = m_socat.waitForStarted(TestWait::limitMs)
            && TestWait::until([this] { return QFileInfo::exists(near()) && QFileInfo::exists(far()); });
    }
    ~PtyPair() { hangUp(); }
    // Ends socat, so both pseudo-terminals lose their far side, as a USB
    // adapter pulled out mid-exchange does. (A fake closing its own end is
    // not enough: socat waits for that end to be opened again.)
    void hangUp()
    {
        if (m_socat.state() == QProcess::NotRunning)
            return;
        m_socat.terminate();
        if (!m_socat.waitForFinished(5000))
            m_socat.kill();
    }
    bool isReady() const { return m_ready; }
    QString near() const { return m_dir.filePath(QStringLiteral("near")); }
    QString far() const { return m_dir.filePath(QStringLiteral("far")); }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ready = false;
};

// tests/rig/serial/fake_radio.py on the far end; log() lists the commands it
// received.
class FakeRadio
{
public:
    FakeRadio(const PtyPair &pty, const QStringList &arguments) : m_log(pty.dir() + QStringLiteral("/received.log"))
    {
        QStringList all{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/serial/fake_radio.py"),
                        arguments.value(0), pty.far(), m_log};
        all += arguments.mid(1);
        m_process.start(PythonTestServer::interpreter(), PythonTestServer::standardLibraryOnly() + all);
        m_ready = m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs)
            && m_process.readLine().trimmed() == "ready";
    }
    ~FakeRadio()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    QString logPath() const { return m_log; }
    QStringList log() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool waitForCommands(int count) const
    {
        return TestWait::until([&] { return log().size() >= count; });
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
};

// Pauses are recorded and not slept. A read waits for its bytes for real up
// to replyBound in place of the radio's time-out: a fake that answers is
// given ample time on a loaded machine, and a test of a silent radio sets a
// short bound instead of sitting out the time-out. With a quiet test set (a
// fake that tells when nothing is under way), a read that is still short once
// all is quiet ends there: its time-out has passed as far as the test knows.
class FastTiming : public SerialTiming
{
public:
    explicit FastTiming(double replyBound = 5.0) : m_replyBound(replyBound) {}
    void setQuiet(std::function<bool()> quiet) { m_quiet = std::move(quiet); }

    void pause(double seconds) override
    {
        std::lock_guard lock(m_mutex);
        m_pauses.push_back(seconds);
    }
    bool waitUntil(const std::function<bool()> &ready, double) override
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_replyBound);
        while (!ready()) {
            if (m_quiet && m_quiet())
                return ready();
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    std::vector<double> pauses() const
    {
        std::lock_guard lock(m_mutex);
        return m_pauses;
    }
    void setReplyBound(double seconds) { m_replyBound = seconds; }

private:
    mutable std::mutex m_mutex;
    std::vector<double> m_pauses;
    double m_replyBound;
    std::function<bool()> m_quiet;
};

// The bytes a fake radio has read and written so far, from the LOG.traffic
// file it keeps (tests/rig/serial/peer_traffic.py); -1s before the first.
inline std::pair<qint64, qint64> peerTraffic(const QString &fakeLog)
{
    QFile file(fakeLog + QStringLiteral(".traffic"));
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QList<QByteArray> counts = file.readAll().trimmed().split(' ');
    if (counts.size() != 2)
        return {-1, -1};
    return {counts.at(0).toLongLong(), counts.at(1).toLongLong()};
}

// Ends the port's reads once the fake has read every byte the port wrote
// and the port every byte the fake wrote: no more can come, so a silent
// radio's time-out costs nothing and does not depend on the machine's load.
// The timing's bound then only keeps a broken fake from hanging the test.
inline void endReadsWhenQuiet(FastTiming &timing, const SerialRadioPort &port, const QString &fakeLog)
{
    timing.setReplyBound(double(TestWait::limitMs) / 1000.0);
    timing.setQuiet([&port, fakeLog] {
        const auto [received, sent] = peerTraffic(fakeLog);
        return received == port.bytesWritten() && sent == port.bytesArrived();
    });
}
