#pragma once

#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/SerialRadioPort.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QMap>
#include <memory>

// tests/rig/serial/fake_yaesu_binary.py on the far end of a pty pair: it
// answers five-byte commands by whole frame or by opcode (hex on both
// sides) and logs each command as hex.
class FakeYaesuBinary
{
public:
    FakeYaesuBinary(const PtyPair &pty, const QMap<QString, QString> &frames, const QMap<QString, QString> &opcodes)
        : m_log(pty.dir() + QStringLiteral("/received.log"))
    {
        QStringList all{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/serial/fake_yaesu_binary.py"),
                        pty.far(), m_log};
        for (auto it = frames.begin(); it != frames.end(); ++it)
            all << QStringLiteral("--frame") << it.key() + QLatin1Char('=') + it.value();
        for (auto it = opcodes.begin(); it != opcodes.end(); ++it)
            all << QStringLiteral("--opcode") << it.key() + QLatin1Char('=') + it.value();
        m_process.start(PythonTestServer::interpreter(), PythonTestServer::standardLibraryOnly() + all);
        m_ready = m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs)
            && m_process.readLine().trimmed() == "ready";
    }
    ~FakeYaesuBinary()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    QString logPath() const { return m_log; }
    QStringList log() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
};

inline int yaesuTestType(const char *title) { return *RadioModelTable::typeOfTitle(QString::fromLatin1(title)); }

// One model's command set on a port whose far end is a fake radio: the text
// fake answers commands given as "CMD;" = reply, the binary fake frames or
// opcodes in hex. A read ends when its bytes are in or all is quiet
// (endReadsWhenQuiet), so a silent radio ends a read at once.
template <class Commands>
class YaesuDriverRadio
{
public:
    using Answers = QMap<QString, QString>;

    static std::unique_ptr<YaesuDriverRadio> text(const char *title, const Answers &answers)
    {
        auto radio = std::unique_ptr<YaesuDriverRadio>(new YaesuDriverRadio);
        QStringList arguments{QStringLiteral("text")};
        for (auto it = answers.begin(); it != answers.end(); ++it)
            arguments << QStringLiteral("--answer") << it.key() + QLatin1Char('=') + it.value();
        radio->m_text = std::make_unique<FakeRadio>(radio->m_pty, arguments);
        radio->finish(title, radio->m_text->isReady());
        return radio;
    }
    static std::unique_ptr<YaesuDriverRadio> binary(const char *title, const Answers &frames,
                                                    const Answers &opcodes = {})
    {
        auto radio = std::unique_ptr<YaesuDriverRadio>(new YaesuDriverRadio);
        radio->m_binary = std::make_unique<FakeYaesuBinary>(radio->m_pty, frames, opcodes);
        radio->finish(title, radio->m_binary->isReady());
        return radio;
    }
    ~YaesuDriverRadio() { m_port.close(false); }

    bool isReady() const { return m_ready; }
    Commands &commands() { return m_commands; }
    SerialRadioPort &port() { return m_port; }
    FastTiming &timing() { return m_timing; }
    QStringList sent() const { return m_text ? m_text->log() : m_binary->log(); }
    // Waits until the fake has logged count commands, then lists them.
    QStringList sentAfter(int count) const
    {
        TestWait::until([&] { return sent().size() >= count; });
        return sent();
    }

private:
    YaesuDriverRadio() : m_port(m_lock, m_timing) {}
    void finish(const char *title, bool fakeReady)
    {
        m_ready = m_pty.isReady() && fakeReady && m_port.open(m_pty.near(), 9600, 0, false, false);
        endReadsWhenQuiet(m_timing, m_port, m_text ? m_text->logPath() : m_binary->logPath());
        m_commands.selectModel(yaesuTestType(title));
    }

    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_text;
    std::unique_ptr<FakeYaesuBinary> m_binary;
    NamedLock m_lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming m_timing{0.5};
    SerialRadioPort m_port;
    Commands m_commands{m_port};
    bool m_ready = false;
};
