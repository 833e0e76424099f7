#pragma once

#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/SerialVisualScanPort.h"
#include "tests/rig/core/RigControlSwitch.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QSettings>
#include <functional>
#include <memory>

// A rig controller driving the python Kenwood fake over a socat pty pair,
// switched on from the rig window as an operator does, for the tests of what
// reaches the radio through the controller's queues. By default a TS-2000 on
// 14.020 MHz USB, split off; Options picks another model, other answers, the
// controller's services and what is set in the window before rig control
// goes on. start() opens the port and waits for the first poll; sent() lists
// the commands the fake received.
class KenwoodTestRig
{
public:
    static constexpr const char *statusAnswer = "IF00014020000     +000000000020000000;";

    // What a TS-2000 answers to each query of its poll: the status and
    // other-VFO replies given, filter, S-meter, power, volume and squelch fixed.
    static QStringList ts2000Answers(const QByteArray &status, const QByteArray &otherVfo)
    {
        QStringList arguments;
        for (const QByteArray &answer :
             {QByteArray("ID;=ID019;"), "IF;=" + status, "FB;=" + otherVfo, QByteArray("SL;=SL02;"),
              QByteArray("SH;=SH08;"), QByteArray("FW;=FW0500;"), QByteArray("SM0;=SM00010;"),
              QByteArray("PC;=PC100;"), QByteArray("AG0;=AG0100;"), QByteArray("SQ0;=SQ0000;")})
            arguments << QStringLiteral("--answer") << QString::fromLatin1(answer);
        return arguments;
    }

    // A TS-590S's identity on top of the TS-2000's answers: the fake's later
    // answer to the same query wins.
    static QStringList ts590Answers(const QString &firmware)
    {
        return {QStringLiteral("--answer"), QStringLiteral("ID;=ID021;"), QStringLiteral("--answer"),
                QStringLiteral("FV;=FV") + firmware + QLatin1Char(';'), QStringLiteral("--answer"),
                QStringLiteral("DA;=DA0;")};
    }

    struct Options
    {
        QString model = QStringLiteral("Kenwood TS-2000");
        QByteArray status = statusAnswer;
        QByteArray otherVfo = "FB00014020000;";
        // More fake arguments after the TS-2000's answers.
        QStringList fakeArguments;
        // Null: the port's own timing.
        std::shared_ptr<SerialTiming> timing = std::make_shared<FastTiming>();
        // The serial link reports when the radio can sweep, and the
        // controller sweeps through its own scan port.
        bool visualScan = false;
        // Before the controller is made, on an empty settings store: its
        // services, settings it reads as it starts.
        std::function<void(MyRadioController::Services &)> beforeController;
        // Once the controller has started, before rig control goes on.
        std::function<void(KenwoodTestRig &)> beforeSwitchOn;
        // Wait for the first poll to show a frequency.
        bool waitForPoll = true;
    };

    bool start() { return start(Options()); }

    bool start(Options options)
    {
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
        if (!m_pty.isReady())
            return false;
        m_radio = std::make_unique<FakeRadio>(m_pty, QStringList{QStringLiteral("text")}
                                                         + ts2000Answers(options.status, options.otherVfo)
                                                         + options.fakeArguments);
        if (!m_radio->isReady())
            return false;
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("kenwood-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.pause = [](double) {};
        if (options.beforeController)
            options.beforeController(services);
        m_rig = std::make_unique<MyRadioController>(std::move(services));
        m_link = std::make_unique<SerialRadioLink>(m_rig->serialReadThreadBusy(), m_connections, options.timing);
        m_commands = std::make_unique<KenwoodCommandSet>(m_link->port());
        m_rig->setRadioLink(m_link.get());
        m_rig->setRadioCommands(m_commands.get());
        if (options.visualScan) {
            m_scanPort = std::make_unique<SerialVisualScanPort>(m_link->port());
            m_rig->setVisualScanPort(m_scanPort.get());
            m_link->setVisualScanAvailability([rig = QPointer<MyRadioController>(m_rig.get())](bool can) {
                if (rig)
                    rig->setCanDoVisualScan(can);
            });
        }
        m_rig->selectRadioDriver(options.model);
        m_rig->startRadioController();
        if (options.beforeSwitchOn)
            options.beforeSwitchOn(*this);
        switchRigControlOn(*m_rig, m_pty.near());
        return !options.waitForPoll || TestWait::until([this] { return m_rig->getRxFrequency() > 0.0; });
    }

    ~KenwoodTestRig()
    {
        if (!m_rig)
            return;
        stop();
        m_rig->setVisualScanPort(nullptr);
        m_rig->setRadioCommands(nullptr);
        m_rig->setRadioLink(nullptr);
    }

    // Shuts the controller down as quitting does, the port still attached
    // for a test to look at; once only.
    void stop()
    {
        if (!m_rig || m_stopped)
            return;
        m_stopped = true;
        m_rig->shutDown();
        m_rig->queues().openCloseRadio->drain();
    }

    // The radio pulled out mid-session (see PtyPair::hangUp).
    void hangUp() { m_pty.hangUp(); }

    // An item chosen in one of the settings pane's pop-ups, as an operator
    // does; false when the pane has no such pop-up or item.
    bool choose(const QString &key, const QString &title)
    {
        QComboBox *popup = m_rig->window()->settingsPanel()->popup(key);
        const int index = popup ? popup->findText(title) : -1;
        if (index < 0)
            return false;
        popup->setCurrentIndex(index);
        emit popup->activated(index);
        return DispatchQueue::main()->drain();
    }

    MyRadioController &rig() { return *m_rig; }
    RigWindow &window() { return *m_rig->window(); }
    SerialRadioLink &link() { return *m_link; }
    QStringList sent() const { return m_radio ? m_radio->log() : QStringList(); }
    // Waits until the fake has received the command the times given.
    bool received(const QString &command, int times = 1) const
    {
        return TestWait::until([&] { return sent().count(command) >= times; });
    }

private:
    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_radio;
    NullRadioConnectionChecks m_connections;
    std::unique_ptr<MyRadioController> m_rig;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<KenwoodCommandSet> m_commands;
    std::unique_ptr<SerialVisualScanPort> m_scanPort;
    bool m_stopped = false;
};
