#pragma once

#include "tests/support/PythonTestServer.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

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
        : m_process(interpreter(),
                    QStringList{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/tci/fake_tci_server.py")}
                        + pushedOnConnect)
    {
        m_port = m_process.readLine().trimmed().toInt();
    }
    FakeTciServer(const FakeTciServer &) = delete;
    FakeTciServer &operator=(const FakeTciServer &) = delete;

    // The tests' interpreter when it has Debian's websockets module, else
    // the system's own, where the package installs it.
    static QString interpreter()
    {
        static const QString chosen = [] {
            const QString tests = PythonTestServer::interpreter();
            SpawnedProcess probe(tests, {QStringLiteral("-c"), QStringLiteral("import websockets; print('ok')")});
            return probe.readLine() == "ok" ? tests : QStringLiteral("/usr/bin/python3");
        }();
        return chosen;
    }

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_port); }

    // Every line so far.
    QStringList lines()
    {
        for (QByteArray line = m_process.readLine(std::chrono::milliseconds(0)); !line.isNull();
             line = m_process.readLine(std::chrono::milliseconds(0)))
            m_lines.append(QString::fromUtf8(line));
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
    SpawnedProcess m_process;
    QStringList m_lines;
    int m_port = 0;
};
