/*
 * Starts a python script as a child process that plays an online service over TLS, and talks to it
 * through two files in a temporary folder. The test appends answers to one file as JSON lines and
 * reads the recorded requests back from the other. The port arrives on the child's standard
 * output, so isRunning() has to be checked before port() is used.
 */
#pragma once

#include "tests/updates/FakeUpdateServer.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A python stand-in of an online service over TLS, one per test: it answers
// from a script of JSON lines the test appends to, and records every request
// it receives as one JSON line. extraArguments follow the four the scripts
// share (the paths a general stand-in serves).
class ScriptedServiceFake
{
public:
    ScriptedServiceFake(const TestCertificates &tls, const QString &pythonFile, const QString &folderTag,
                        const QStringList &extraArguments = {})
        : m_folder(TestEnvironment::makeTempDir(folderTag))
    {
        // Creates the script file empty, so that it already exists when the server starts.
        QFile(script()).open(QIODevice::WriteOnly);
        const QString path = TestEnvironment::sourceDir() + QStringLiteral("/tests/log/online/") + pythonFile;
        m_process.start(PythonTestServer::interpreter(),
                        PythonTestServer::standardLibraryOnly()
                            + QStringList{path, tls.serverCertificate, tls.serverKey, script(), requestsFile()}
                            + extraArguments);
        // The first line the server prints is its port number. If the start fails, the wait runs
        // out or the line is no number, m_port is 0.
        if (m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~ScriptedServiceFake()
    {
        // Killed and then waited for, since a QProcess should not be destroyed while its child is
        // still running.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    ScriptedServiceFake(const ScriptedServiceFake &) = delete;
    ScriptedServiceFake &operator=(const ScriptedServiceFake &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }

    // May be called while the server runs. Compact JSON contains no line breaks, so one answer
    // stays one line, such as {"body":"RESULT=OK"}.
    void appendAnswer(const QJsonObject &line) const
    {
        QFile file(script());
        file.open(QIODevice::Append);
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

    // Reads the whole file anew on each call, so polling it sees new requests. The list is empty
    // while the file does not exist.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile file(requestsFile());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    list.append(QJsonDocument::fromJson(line).object());
        }
        return list;
    }

private:
    QString script() const { return m_folder + QStringLiteral("/script.jsonl"); }
    QString requestsFile() const { return m_folder + QStringLiteral("/requests.jsonl"); }

    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};
