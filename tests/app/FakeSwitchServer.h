#pragma once

#include "tests/support/PythonTestServer.h"

#include <QString>

// The python feature-switch server on 127.0.0.1, for one test.
class FakeSwitchServer
{
public:
    bool isRunning() const { return m_server.isRunning(); }
    // The maker's base address whose files answer in the given way.
    QString base(const QString &mode) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_server.port()).arg(mode);
    }

private:
    PythonTestServer m_server{QStringLiteral("app/fake_switch_server.py")};
};
