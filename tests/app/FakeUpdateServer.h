#pragma once

#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <functional>
#include <thread>

// The python update server on 127.0.0.1, serving the files of its own folder;
// started for one test and stopped at its end.
class FakeUpdateServer
{
public:
    FakeUpdateServer()
        : m_folder(TestEnvironment::makeTempDir(QStringLiteral("update-server")))
    {
        m_process.start(QStringLiteral("python3"),
                        {TestEnvironment::sourceDir() + QStringLiteral("/tests/app/fake_update_server.py"), m_folder});
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(30000))
            m_port = m_process.readLine().trimmed().toInt();
    }

    ~FakeUpdateServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_port > 0; }

    // mode: "files", "nodate", "error", "short" or "slow".
    QString url(const QString &name, const QString &mode = QStringLiteral("files")) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(m_port).arg(mode, name);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/files/").arg(m_port); }

    void publish(const QString &name, const QByteArray &body, const QDateTime &modified) const
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(body);
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};

// Network checks block their thread; tests run them off the main thread the
// way the update queue does.
template<typename Function>
auto onWorkerThread(Function function)
{
    decltype(function()) result{};
    std::thread worker([&] { result = function(); });
    worker.join();
    return result;
}
