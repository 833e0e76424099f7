#pragma once

#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QString>

// The python feature-switch server on 127.0.0.1, for one test.
class FakeSwitchServer
{
public:
    FakeSwitchServer()
    {
        m_process.start(QStringLiteral("python3"),
                        {TestEnvironment::sourceDir() + QStringLiteral("/tests/app/fake_switch_server.py")});
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(30000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~FakeSwitchServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_port > 0; }
    // The maker's base address whose files answer in the given way.
    QString base(const QString &mode) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_port).arg(mode);
    }

private:
    QProcess m_process;
    int m_port = 0;
};
