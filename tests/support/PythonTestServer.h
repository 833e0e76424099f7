#pragma once

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// A python test server under tests/ (script named from there, e.g.
// "station/fake_geonames_server.py"), on 127.0.0.1 for one test:
// the script prints the port the system gave it, and is stopped at the end.
// It runs without the site packages: it imports only the standard library.
class PythonTestServer
{
public:
    // The python interpreter the fakes and converters run on.
    static QString interpreter();
    // The interpreter's options for a script that imports nothing beyond the
    // standard library: without the site packages a start costs a few
    // milliseconds instead of a tenth of a second, and the fakes start one a test.
    static QStringList standardLibraryOnly() { return {QStringLiteral("-S")}; }

    PythonTestServer(const QString &script, const QStringList &arguments = {})
    {
        const QString path = TestEnvironment::sourceDir() + QStringLiteral("/tests/") + script;
        m_process.start(interpreter(), standardLibraryOnly() + QStringList{path} + arguments);
        if (m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~PythonTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    PythonTestServer(const PythonTestServer &) = delete;
    PythonTestServer &operator=(const PythonTestServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};
