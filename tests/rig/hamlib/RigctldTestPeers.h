#pragma once

#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// A port nobody listens on (for now).
inline quint16 rigctldFreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// hamlib's own daemon serving its dummy rig (model 1) on 127.0.0.1; started
// and ended by its process.
//
// The connection that finds the daemon listening stays open for the daemon's
// whole life. rigctld closes a departing client's descriptor more than once;
// when a client hangs up just as the next one is accepted, the late close can
// hit the newcomer's reused descriptor and the daemon drops it at once. A
// readiness knock closed right before the client under test connects made
// exactly that happen under load.
class RealRigctld
{
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("rigctld")).isEmpty(); }

    RealRigctld() : m_port(rigctldFreePort())
    {
        // Without -P RIG the dummy rig refuses PTT.
        m_process.start(QStringLiteral("rigctld"), {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-P"),
                                                    QStringLiteral("RIG"), QStringLiteral("-T"),
                                                    QStringLiteral("127.0.0.1"), QStringLiteral("-t"),
                                                    QString::number(m_port)});
        m_ready = m_process.waitForStarted(TestWait::limitMs) && TestWait::until([this] {
            if (m_process.state() != QProcess::Running)
                return true; // it could not listen: not ready, and no use knocking on
            m_knock.abort();
            m_knock.connectToHost(QHostAddress::LocalHost, m_port);
            return m_knock.waitForConnected(1000);
        }) && m_process.state() == QProcess::Running;
    }
    ~RealRigctld() { kill(); }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
        m_knock.abort();
    }
    bool isReady() const { return m_ready; }
    quint16 port() const { return m_port; }

private:
    quint16 m_port;
    QProcess m_process;
    QTcpSocket m_knock;
    bool m_ready = false;
};

// tests/rig/hamlib/fake_rigctld.py; received() lists the lines it was sent.
class FakeRigctld
{
public:
    explicit FakeRigctld(const QStringList &arguments = {})
        : m_log(m_dir.filePath(QStringLiteral("received.log"))),
          m_server(QStringLiteral("rig/hamlib/fake_rigctld.py"), QStringList{m_log} + arguments)
    {
    }
    bool isRunning() const { return m_server.isRunning(); }
    quint16 port() const { return quint16(m_server.port()); }
    QStringList received() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    PythonTestServer m_server;
};
