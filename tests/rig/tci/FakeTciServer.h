#pragma once

#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QProcess>
#include <QStringList>
#include <ostream>

// Readable failures for the frames compared.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// The python TCI server on 127.0.0.1 for one test: it prints its port,
// "connected", "got:<text>" for every frame it receives and "done:<command>"
// once a command written to it has run. Ended by its process at the end.
class FakeTciServer
{
public:
    explicit FakeTciServer(const QStringList &pushedOnConnect = {})
    {
        m_process.start(interpreter(),
                        QStringList{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/tci/fake_tci_server.py")}
                            + pushedOnConnect);
        if (m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~FakeTciServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    FakeTciServer(const FakeTciServer &) = delete;
    FakeTciServer &operator=(const FakeTciServer &) = delete;

    // The tests' interpreter when it has Debian's websockets module, else
    // the system's own, where the package installs it.
    static QString interpreter()
    {
        static const QString chosen = [] {
            const QString tests = PythonTestServer::interpreter();
            const int status = QProcess::execute(tests, {QStringLiteral("-c"), QStringLiteral("import websockets")});
            return status == 0 ? tests : QStringLiteral("/usr/bin/python3");
        }();
        return chosen;
    }

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_port); }

    // Every line so far.
    QStringList lines()
    {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).chopped(1));
        return m_lines;
    }
    // The frames received, in order.
    QStringList received()
    {
        QStringList frames;
        for (const QString &line : lines()) {
            if (line.startsWith(QLatin1String("got:")))
                frames.append(line.mid(4));
        }
        return frames;
    }
    bool waitForLine(const QString &line)
    {
        return TestWait::until([this, &line] { return lines().contains(line); });
    }
    bool waitForFrame(const QString &frame) { return waitForLine(QStringLiteral("got:") + frame); }
    // Runs a command on the server and waits until it has.
    bool command(const QString &line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        return waitForLine(QStringLiteral("done:") + line);
    }

private:
    QProcess m_process;
    QStringList m_lines;
    int m_port = 0;
};
