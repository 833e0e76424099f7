#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/SerialVisualScanPort.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/rig/serial/SerialTestPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QSettings>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// A TS-590S with the sweep firmware on 14.020 MHz: it reports its sweep's
// edges and, once the sweep starts, a reading every 5 ms across them.
class VisualScanRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application))
            .clear();
        ASSERT_TRUE(m_pty.isReady());
        QStringList arguments{QStringLiteral("text")};
        arguments += KenwoodTestRig::ts2000Answers(KenwoodTestRig::statusAnswer, "FB00014020000;");
        arguments.replace(arguments.indexOf(QStringLiteral("ID;=ID019;")), QStringLiteral("ID;=ID021;"));
        arguments << QStringLiteral("--answer") << QStringLiteral("DA;=DA0;");
        arguments << QStringLiteral("--answer") << QStringLiteral("FV;=FV2.01;") << QStringLiteral("--answer")
                  << QStringLiteral("VS3;=VS3" "00013920000" "00014020000" "00014120000" "3;") << QStringLiteral("--sweep")
                  << QStringLiteral("VS01;=13920000:14120000:1000");
        m_radio = std::make_unique<FakeRadio>(m_pty, arguments);
        ASSERT_TRUE(m_radio->isReady());
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("visual-scan-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.pause = [](double) {};
        services.updateBandsDisplay = [this] { ++m_redraws; };
        m_rig = std::make_unique<MyRadioController>(std::move(services));
        m_link = std::make_unique<SerialRadioLink>(m_rig->serialReadThreadBusy(), m_connections,
                                                   std::shared_ptr<SerialTiming>());
        m_commands = std::make_unique<KenwoodCommandSet>(m_link->port());
        m_scanPort = std::make_unique<SerialVisualScanPort>(m_link->port());
        m_rig->setRadioLink(m_link.get());
        m_rig->setRadioCommands(m_commands.get());
        m_rig->setVisualScanPort(m_scanPort.get());
        m_link->setVisualScanAvailability([rig = QPointer<MyRadioController>(m_rig.get())](bool can) {
            if (rig)
                rig->setCanDoVisualScan(can);
        });
        m_rig->selectRadioDriver(QStringLiteral("Kenwood TS-590S"));
        m_rig->startRadioController();
        RigSettingsPanel *panel = m_rig->window()->settingsPanel();
        panel->radioPortNamePopUp()->setEditText(m_pty.near());
        panel->rigControlCheckBox()->click();
    }

    void TearDown() override
    {
        if (!m_rig)
            return;
        m_rig->shutDown();
        m_rig->queues().openCloseRadio->drain();
        m_rig.reset();
    }

    bool received(const QString &command) const
    {
        return TestWait::until([&] { return m_radio->log().contains(command); });
    }

    PtyPair m_pty;
    std::unique_ptr<FakeRadio> m_radio;
    NullRadioConnectionChecks m_connections;
    std::unique_ptr<MyRadioController> m_rig;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<KenwoodCommandSet> m_commands;
    std::unique_ptr<SerialVisualScanPort> m_scanPort;
    std::atomic<int> m_redraws{0};
};

} // namespace

TEST_F(VisualScanRig, ScanButtonSweepsTheRadioAndTheBandMapGetsTheReadings)
{
    QToolButton *button = m_rig->window()->visualScanButton();
    ASSERT_TRUE(TestWait::until([&] { return m_rig->canDoVisualScan(); }));
    ASSERT_TRUE(TestWait::until([&] { return button->isVisibleTo(m_rig->window()); }));

    button->click();
    ASSERT_TRUE(TestWait::until([&] { return m_rig->visualScanArray().size() == 201; }));
    EXPECT_TRUE(m_rig->pollingDisabled());
    const QStringList sent = m_radio->log();
    // The centre is the polled frequency, or none when no poll has come yet.
    const QString centreCommand = QStringLiteral("VS1%1;").arg(m_rig->vfoCenterScanCycles(), 11, 10, QLatin1Char('0'));
    const qsizetype centre = sent.indexOf(centreCommand);
    ASSERT_GE(centre, 0);
    EXPECT_EQ(sent.mid(centre, 6), (QStringList{centreCommand, "VS23;", "VS3;", "AI2;", "GC0;", "VS01;"}));
    EXPECT_EQ(m_rig->stepCycles(), 1000);
    const QList<SignalStrengthReading> readings = m_rig->visualScanArray();
    EXPECT_EQ(readings.first().cycles, 13920000u);
    EXPECT_EQ(readings.last().cycles, 14120000u);
    EXPECT_TRUE(TestWait::until([&] { return m_redraws.load() > 50; }));

    button->click();
    ASSERT_TRUE(received(QStringLiteral("AI0;")));
    const QStringList after = m_radio->log();
    const qsizetype stop = after.indexOf(QStringLiteral("VS00;"));
    ASSERT_GE(stop, 0);
    EXPECT_EQ(after.mid(stop, 3), (QStringList{"VS00;", "GC3;", "AI0;"}));
    EXPECT_TRUE(TestWait::until([&] { return !m_rig->pollingDisabled() && !m_rig->visualScanRunning(); }));
    // The readings stay for the band map after the sweep.
    EXPECT_EQ(m_rig->visualScanArray().size(), 201);
}
