#pragma once

#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <memory>

// A rig controller driving the python Kenwood fake (a TS-2000 on 14.020 MHz
// USB, split off) over a socat pty pair, for tests of what tunes the radio
// through the controller's queue. start() opens the port and waits for the
// first poll; sent() lists the commands the fake received.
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

    bool start()
    {
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
        if (!m_pty.isReady())
            return false;
        m_radio = std::make_unique<FakeRadio>(m_pty, QStringList{QStringLiteral("text")}
                                                         + ts2000Answers(statusAnswer, "FB00014020000;"));
        if (!m_radio->isReady())
            return false;
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("kenwood-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.pause = [](double) {};
        m_rig = std::make_unique<MyRadioController>(std::move(services));
        m_link = std::make_unique<SerialRadioLink>(m_rig->serialReadThreadBusy(), m_connections,
                                                   std::make_shared<FastTiming>());
        m_commands = std::make_unique<KenwoodCommandSet>(m_link->port());
        m_rig->setRadioLink(m_link.get());
        m_rig->setRadioCommands(m_commands.get());
        m_rig->selectRadioDriver(QStringLiteral("Kenwood TS-2000"));
        m_rig->startRadioController();
        RigSettingsPanel *panel = m_rig->window()->settingsPanel();
        panel->radioPortNamePopUp()->setEditText(m_pty.near());
        panel->rigControlCheckBox()->click();
        return TestWait::until([this] { return m_rig->getRxFrequency() > 14.0; });
    }

    ~KenwoodTestRig()
    {
        if (!m_rig)
            return;
        m_rig->shutDown();
        m_rig->queues().openCloseRadio->drain();
        m_rig->setRadioCommands(nullptr);
        m_rig->setRadioLink(nullptr);
    }

    MyRadioController &rig() { return *m_rig; }
    QStringList sent() const { return m_radio ? m_radio->log() : QStringList(); }
    // Waits until the fake has received the command.
    bool received(const QString &command) const
    {
        return TestWait::until([&] { return sent().contains(command); });
    }

private:
    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_radio;
    NullRadioConnectionChecks m_connections;
    std::unique_ptr<MyRadioController> m_rig;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<KenwoodCommandSet> m_commands;
};
