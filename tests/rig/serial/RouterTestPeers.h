/*
 * Plays the port router for the tests by running a Python script as a child process with its FIFOs
 * and log in the folder the test passes in. The constructor blocks until the script prints its
 * first line, so check isReady before opening any channel. What the script logged is read afresh
 * from disk on each call, and a free function writes into a FIFO as the device would.
 */
#pragma once

#include "tests/rig/serial/SerialTestPeers.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

// tests/rig/serial/fake_router.py with its FIFOs in a short folder of its own.
class FakeRouter
{
public:
    explicit FakeRouter(const QString &folder, const QString &devices, const QString &mode = QString())
        : m_log(folder + QStringLiteral("/router.log"))
    {
        QStringList arguments{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/serial/fake_router.py"), folder,
                              m_log, devices};
        if (!mode.isEmpty())
            arguments << mode;
        m_process.start(PythonTestServer::interpreter(), PythonTestServer::standardLibraryOnly() + arguments);
        m_ready = m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs)
                  && m_process.readLine().trimmed() == "ready";
    }
    ~FakeRouter() { stop(); }
    void stop()
    {
        m_process.kill();
        // Waiting reaps the killed child, so its FIFO ends are closed once this returns. The
        // destructor's second call finds nothing left to end.
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    QStringList log() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
};

// Writes bytes into one of the device's channels as the device would: the
// FIFO the program reads from ("c68Read" for PTT, "c72Read" for WinKey).
inline bool writeAsDevice(const QString &folder, int channelCode, const QByteArray &bytes)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/c%1Read").arg(channelCode));
    // Without O_NONBLOCK this open would hang until someone reads the FIFO; with it the open fails
    // at once, so false can also mean the channel has no reader yet.
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool wrote = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return wrote;
}
