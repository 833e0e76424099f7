/*
 * Runs a python script as a child process that connects to the given port and takes orders through
 * its standard input. Each order is one line and is answered by one line, so a call returns only
 * when its reply has come or the wait has ended. Check started() before sending anything.
 */
#pragma once

#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QProcess>

// The python client of dxlab_client.py, driven line by line.
class DXLabServerTestClient
{
public:
    explicit DXLabServerTestClient(quint16 port)
    {
        const QString script =
            TestEnvironment::sourceDir() + QStringLiteral("/tests/integration/listeners/dxlab_client.py");
        m_process.start(PythonTestServer::interpreter(),
                        PythonTestServer::standardLibraryOnly() + QStringList{script, QString::number(port)});
        m_started = m_process.waitForStarted(TestWait::limitMs) && nextLine() == QLatin1String("connected");
    }
    ~DXLabServerTestClient()
    {
        // The end of its input tells the script to finish; it is killed only if it does not.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(TestWait::limitMs))
            m_process.kill();
    }
    bool started() const { return m_started; }
    bool send(const QByteArray &text) { return ask("send " + text) == QLatin1String("ok"); }
    QString read(int bytes) { return ask("read " + QByteArray::number(bytes)); }
    QString waitClose() { return ask("wait-close"); }

private:
    QString ask(const QByteArray &line)
    {
        m_process.write(line + '\n');
        return nextLine();
    }
    QString nextLine()
    {
        // Also stops waiting when the process has ended, so a crashed script gives an empty reply
        // at once.
        if (!TestWait::until([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }))
            return QString();
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QProcess m_process;
    bool m_started = false;
};
