#pragma once

#include "tests/support/TestWait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// A listener tool or socat started by a test: its standard error (the tools'
// log) and output collected as they come, stopped when the test ends.
class ToolProcess
{
public:
    ToolProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
            m_error += m_process.readAllStandardError();
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            m_output += m_process.readAllStandardOutput();
        });
        m_process.start();
    }
    ~ToolProcess()
    {
        m_process.kill();
        m_process.waitForFinished(TestWait::limitMs);
    }

    bool started() { return m_process.waitForStarted(TestWait::limitMs); }
    // Waits until the log or the output holds the text.
    bool logged(const QByteArray &text)
    {
        return TestWait::until([&] { return hasLogged(text); });
    }
    bool printed(const QByteArray &text)
    {
        return TestWait::until([&] { return hasPrinted(text); });
    }
    // One look, after what arrived in a few milliseconds.
    bool hasLogged(const QByteArray &text)
    {
        m_process.waitForReadyRead(5);
        return m_error.contains(text);
    }
    bool hasPrinted(const QByteArray &text)
    {
        m_process.waitForReadyRead(5);
        return m_output.contains(text);
    }
    QByteArray log() const { return m_error; }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_error;
    QByteArray m_output;
};
