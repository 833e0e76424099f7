/*
 * Runs a serial command set against a scripted fake radio, either alone on an open port or under
 * the whole rig controller. A table of commands and replies is handed to a python process on the
 * far end of a pty pair, which logs what it receives, and the tests read that log back to see what
 * was sent. The single-model helper ends its reads as soon as both sides are quiet, while the
 * controller helper waits out a fixed bound. In both, the order of the members decides what is
 * still alive during teardown.
 */
#pragma once

#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/core/PopUpButton.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/SerialRadioPort.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QList>
#include <QPair>
#include <QSettings>
#include <functional>
#include <memory>
#include <vector>

// tests/rig/serial/fake_serial_family.py on the far end of a pty pair: the
// test's table of commands and replies (raw bytes), the end of a command
// and the binary commands of fixed length; received() lists what came.
class FakeSerialFamily
{
public:
    struct Table
    {
        // A command ends with these bytes unless its beginning matches an entry in fixed.
        QByteArray end = "\r";
        // Beginning of a command and its whole length in bytes, so *A with 7 covers the two
        // letters, four data bytes and the closing return.
        QList<QPair<QByteArray, int>> fixed;
        // Command and reply are both complete, end bytes included. The order matters to a test
        // that picks an entry by position.
        QList<QPair<QByteArray, QByteArray>> answers;
    };

    // Everything from the table goes onto the command line as hex, so returns, zero bytes and
    // equals signs survive. An end of "\r" becomes 0d, the fixed entry *A of 7 becomes 2a41=7, and
    // the answer H1 to H, each with its return, becomes 480d=48310d.
    FakeSerialFamily(const PtyPair &pty, const Table &table) : m_log(pty.dir() + QStringLiteral("/family.log"))
    {
        QStringList all{TestEnvironment::sourceDir() + QStringLiteral("/tests/rig/serial/fake_serial_family.py"),
                        pty.far(), m_log, QStringLiteral("--end"), QString::fromLatin1(table.end.toHex())};
        for (const auto &[prefix, size] : table.fixed)
            all << QStringLiteral("--fixed") << QString::fromLatin1(prefix.toHex()) + QLatin1Char('=') + QString::number(size);
        for (const auto &[command, reply] : table.answers)
            all << QStringLiteral("--answer")
                << QString::fromLatin1(command.toHex()) + QLatin1Char('=') + QString::fromLatin1(reply.toHex());
        m_process.start(PythonTestServer::interpreter(), PythonTestServer::standardLibraryOnly() + all);
        // A started process is not enough: the script prints ready when it can take commands, and
        // anything else on the first line leaves the fake not ready.
        m_ready = m_process.waitForStarted(TestWait::limitMs) && m_process.waitForReadyRead(TestWait::limitMs)
            && m_process.readLine().trimmed() == "ready";
    }
    // Waits after the kill so that the QProcess member is not destroyed while its process still
    // runs.
    ~FakeSerialFamily()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool isReady() const { return m_ready; }
    // Reads the whole log afresh on each call, one command in hex per line. A log that cannot be
    // opened counts as nothing received.
    QList<QByteArray> received() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> commands;
        // The newline after the last command leaves an empty piece, which must not be counted as a
        // command.
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                commands << QByteArray::fromHex(line);
        return commands;
    }
    // Looks through the whole log, so a command that came before this call also satisfies it.
    bool waitFor(const QByteArray &command) const
    {
        return TestWait::until([&] { return received().contains(command); });
    }
    QString logPath() const { return m_log; }
    // Gives the full list from the start, not just what follows the first count commands. If the
    // wait runs out the shorter list is returned, and the caller's own check then shows what did
    // arrive.
    QList<QByteArray> receivedAfter(int count) const
    {
        TestWait::until([&] { return received().size() >= count; });
        return received();
    }

private:
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
};

// The title must be one the model table knows, since the result is dereferenced without a check.
inline int serialFamilyType(const char *title) { return *RadioModelTable::typeOfTitle(QString::fromLatin1(title)); }

// One model's command set on an open port whose far end is the fake; its
// reads end when their bytes are in or all is quiet (endReadsWhenQuiet).
class SerialFamilyRadio
{
public:
    using Maker = std::function<std::unique_ptr<RadioCommandSet>(SerialRadioPort &)>;

    // The fake starts before the port opens, so it is there for the first byte. The reads are tied
    // to the fake's traffic before the command set is made, and the model is chosen last because
    // it needs the command set. A failed step only clears isReady(), so tests have to check that
    // first.
    SerialFamilyRadio(const char *title, const FakeSerialFamily::Table &table, const Maker &make)
        : m_port(m_lock, m_timing)
    {
        m_radio = std::make_unique<FakeSerialFamily>(m_pty, table);
        m_port.settings().debug = true;
        m_ready = m_pty.isReady() && m_radio->isReady() && m_port.open(m_pty.near(), 9600, 0, false, false);
        endReadsWhenQuiet(m_timing, m_port, m_radio->logPath());
        m_commands = make(m_port);
        m_commands->selectModel(serialFamilyType(title));
    }
    ~SerialFamilyRadio() { m_port.close(false); }

    bool isReady() const { return m_ready; }
    RadioCommandSet &commands() { return *m_commands; }
    SerialRadioPort &port() { return m_port; }
    FastTiming &timing() { return m_timing; }
    QList<QByteArray> sent() const { return m_radio->received(); }
    // Like receivedAfter(), this returns every command so far once at least count have come.
    QList<QByteArray> sentAfter(int count) const { return m_radio->receivedAfter(count); }
    bool waitFor(const QByteArray &command) const { return m_radio->waitFor(command); }

private:
    // Members are destroyed from the bottom up: the command set goes before the port it refers to,
    // the port before its timing and lock, and the fake before the pty pair. Reordering them would
    // leave references to dead objects.
    PtyPair m_pty;
    std::unique_ptr<FakeSerialFamily> m_radio;
    NamedLock m_lock{QStringLiteral("com.quenbrysoftware.vlmr_serialReadThreadBusy")};
    FastTiming m_timing;
    SerialRadioPort m_port;
    std::unique_ptr<RadioCommandSet> m_commands;
    bool m_ready = false;
};

// Makes the maker that SerialFamilyRadio expects for any command set built from a port alone, for
// example familyOf<DrakeCommandSet>().
template <class Commands>
SerialFamilyRadio::Maker familyOf()
{
    return [](SerialRadioPort &port) { return std::make_unique<Commands>(port); };
}

// The whole rig controller over a serial link, speaking the families
// given; press the rig button with connect().
class SerialFamilyTestRig
{
public:
    // No quiet test is set on this timing, so a read that gets no answer lasts the full
    // replyBound, half a second by default.
    explicit SerialFamilyTestRig(const QString &model, double replyBound = 0.5)
    {
        // Stored preferences are wiped before the controller is built, so settings saved by an
        // earlier test cannot steer this one.
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application))
            .clear();
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("family-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.pause = [](double) {};
        m_rig = std::make_unique<MyRadioController>(std::move(services));
        // The link borrows the controller's read lock, so the controller has to be built first and
        // outlive the link.
        m_link = std::make_unique<SerialRadioLink>(m_rig->serialReadThreadBusy(), m_connections,
                                                   std::make_shared<FastTiming>(replyBound));
        m_model = model;
    }
    // The link and the command sets are destroyed before the controller. It is therefore shut
    // down, its open and close queue drained, and both pointers taken back while their targets
    // still exist.
    ~SerialFamilyTestRig()
    {
        m_rig->shutDown();
        m_rig->queues().openCloseRadio->drain();
        m_rig->setRadioCommands(nullptr);
        m_rig->setRadioLink(nullptr);
    }
    SerialRadioPort &port() { return m_link->port(); }
    // A family's command set, kept until the controller has shut down.
    template <class Commands>
    Commands &addFamily(std::initializer_list<RadioFamily> families)
    {
        auto commands = std::make_unique<Commands>(m_link->port());
        // All the families given point to the same object; m_owned below keeps it alive.
        for (RadioFamily family : families)
            m_families.addFamily(family, commands.get());
        m_owned.push_back(std::move(commands));
        // The cast is sound because the last element was made as Commands just above. The
        // reference outlasts later calls, since a growing vector moves the pointers and not the
        // objects.
        return static_cast<Commands &>(*m_owned.back());
    }
    // Starts the controller with the model chosen and presses the rig button.
    void connect(const QString &port)
    {
        // Link, command sets and model are in place before the controller starts, and the port
        // name is entered before the click that opens it.
        m_rig->setRadioLink(m_link.get());
        m_rig->setRadioCommands(&m_families);
        m_rig->selectRadioDriver(m_model);
        m_rig->startRadioController();
        RigSettingsPanel *panel = m_rig->window()->settingsPanel();
        panel->radioPortNamePopUp()->setEditText(port);
        panel->rigControlCheckBox()->click();
    }
    MyRadioController &rig() { return *m_rig; }

private:
    NullRadioConnectionChecks m_connections;
    std::unique_ptr<MyRadioController> m_rig;
    std::unique_ptr<SerialRadioLink> m_link;
    RadioFamilyCommandSets m_families;
    std::vector<std::unique_ptr<RadioCommandSet>> m_owned;
    QString m_model;
};
