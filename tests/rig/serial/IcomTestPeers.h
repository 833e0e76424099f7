#pragma once

#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/IcomCommandSet.h"
#include "rig/serial/SerialRadioPort.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <memory>

// tests/rig/serial/fake_icom.py on the far end of a pty pair: a CI-V radio
// at an address, with its own replies changed by the arguments; log() lists
// the frames it received in hex ("FE FE 94 E0 03 FD").
class FakeIcom
{
public:
    FakeIcom(const PtyPair &pty, const QString &address, const QStringList &arguments)
        : m_log(pty.dir() + QStringLiteral("/icom.log"))
    {
        QStringList all{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/serial/fake_icom.py"), pty.far(),
                        m_log, address};
        m_process.start(PythonTestServer::interpreter(), PythonTestServer::standardLibraryOnly() + all + arguments);
        m_ready = m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs)
            && m_process.readLine().trimmed() == "ready";
    }
    ~FakeIcom()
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
    bool received(const QString &frame) const
    {
        return TestWait::until([&] { return log().contains(frame); });
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
};

// One model's command set on an open port to the fake. The radio's modes
// are given as a mask; the port's address is the fake's. Reads end when
// their bytes are in or all is quiet (endReadsWhenQuiet).
class IcomDriverRadio
{
public:
    IcomDriverRadio(const char *title, const QString &address, const QStringList &arguments = {},
                    std::uint64_t modes = 0)
        : m_port(m_lock, m_timing), m_modes(modes)
    {
        m_radio = std::make_unique<FakeIcom>(m_pty, address, arguments);
        m_port.settings().icomAddress = std::uint8_t(address.toUInt(nullptr, 16));
        m_port.settings().debug = true;
        m_ready = m_pty.isReady() && m_radio->isReady() && m_port.open(m_pty.near(), 9600, 0, false, false);
        endReadsWhenQuiet(m_timing, m_port, m_radio->logPath());
        m_commands.selectModel(*RadioModelTable::typeOfTitle(QString::fromLatin1(title)));
        m_commands.setSendFilterWidthWithMode(false);
    }
    ~IcomDriverRadio() { m_port.close(false); }

    bool isReady() const { return m_ready; }
    IcomCommandSet &commands() { return m_commands; }
    SerialRadioPort &port() { return m_port; }
    QStringList sent() const { return m_radio->log(); }
    bool received(const QString &frame) const { return m_radio->received(frame); }

private:
    PtyPair m_pty;
    std::unique_ptr<FakeIcom> m_radio;
    NamedLock m_lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming m_timing;
    SerialRadioPort m_port;
    std::uint64_t m_modes;
    IcomCommandSet m_commands{m_port, [this] { return m_modes; }};
    bool m_ready = false;
};
