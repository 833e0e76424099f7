#pragma once

#include "tests/support/PythonTestServer.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// A WinKeyer fake (tests/rig/keyer/fake_winkeyer.py) on the far end of a
// socat pty pair; the program opens port(). Both processes are ended by the
// fixture: kill() hangs the pair up, as a keyer pulled out does.
class FakeWinKeyer
{
public:
    explicit FakeWinKeyer(const QStringList &options = {})
        : m_socat(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=%1").arg(port()),
                                            QStringLiteral("pty,raw,echo=0,link=%1").arg(far())})
    {
        if (!m_socat.isStarted()
            || !TestWait::until([this] { return QFileInfo::exists(port()) && QFileInfo::exists(far()); }))
            return;
        m_fake = std::make_unique<SpawnedProcess>(
            PythonTestServer::interpreter(),
            PythonTestServer::standardLibraryOnly()
                + QStringList{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/keyer/fake_winkeyer.py"), far(),
                              logPath()}
                + options);
        m_ready = m_fake->readLine().trimmed() == "ready";
    }
    ~FakeWinKeyer() { kill(); }

    bool isReady() const { return m_ready; }
    QString port() const { return m_dir.filePath(QStringLiteral("keyer")); }
    // Hex bytes for the fake to send to the program ("8f", "c4 c0").
    void send(const QByteArray &hexBytes)
    {
        if (m_fake)
            m_fake->write(hexBytes + '\n');
    }
    void kill()
    {
        if (m_fake)
            m_fake->kill();
        m_socat.kill();
    }
    QStringList log() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every byte the fake received, as hex separated by spaces.
    QString received() const
    {
        QStringList bytes;
        for (const QString &line : log()) {
            if (line.startsWith(QStringLiteral("bytes ")))
                bytes << line.mid(6);
        }
        return bytes.join(QLatin1Char(' '));
    }
    // The text it keyed, the pieces of each read joined.
    QString keyed() const
    {
        QString text;
        for (const QString &line : log()) {
            if (line.startsWith(QStringLiteral("text ")))
                text += line.mid(5);
        }
        return text;
    }
    bool waitForLog(const QString &line) const
    {
        return TestWait::until([&] { return log().contains(line); });
    }

private:
    QString far() const { return m_dir.filePath(QStringLiteral("far")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("winkeyer.log")); }

    QTemporaryDir m_dir;
    SpawnedProcess m_socat;
    // Started once socat has made the pair.
    std::unique_ptr<SpawnedProcess> m_fake;
    bool m_ready = false;
};
