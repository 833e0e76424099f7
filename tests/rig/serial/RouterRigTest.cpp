// A radio behind the port router through the whole rig controller: the
// router port type is offered while the fake router's FIFOs exist, the
// TS-2000 on the device's radio channel is identified and polled, each poll
// sends its band data to the control channel, PTT goes out on the PTT
// channel and CW text through the device's WinKeyer, whose echo and idle
// status end the batch.

#include "core/BandPlanLookup.h"
#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/NullRigServices.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/PortRouter.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "tests/rig/serial/RouterTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// 40 m and 20 m as the band plan numbers them.
class TwoBandPlan : public BandPlanLookup
{
public:
    QString frequencyToBand(double megahertz) const override
    {
        const int band = frequencyToBandNumeric(megahertz);
        return band == 12 ? QStringLiteral("20M") : band == 9 ? QStringLiteral("40M") : QStringLiteral("???");
    }
    int frequencyToBandNumeric(double megahertz) const override
    {
        if (megahertz >= 14.0 && megahertz <= 14.35)
            return 12;
        if (megahertz >= 7.0 && megahertz <= 7.3)
            return 9;
        return 0;
    }
};

class RouterServices : public NullRigServices
{
public:
    explicit RouterServices(PortRouter &router) : m_router(router) {}
    bool routerFifosExist() const override { return m_router.routerFifosExist(); }
    QStringList routerPortNames() override { return m_router.scanRouterPorts(); }

private:
    PortRouter &m_router;
};

class RouterRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
        char pattern[] = "/tmp/vrrXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = QString::fromLatin1(pattern);
        BandPlanLookup::install(&plan);
    }
    void TearDown() override
    {
        if (rig) {
            rig->shutDown();
            rig->queues().openCloseRadio->drain();
            rig->setRouterChannels(nullptr);
            rig->setRadioCommands(nullptr);
            rig->setRadioLink(nullptr);
        }
        rig.reset();
        commands.reset();
        link.reset();
        router.reset();
        fake.reset();
        BandPlanLookup::install(nullptr);
        QDir(folder).removeRecursively();
    }

    // The controller made and joined to the router as app/ does, with the
    // router port type and CW method 3 saved.
    void makeRig(const QString &fakeMode = QString())
    {
        Preferences prefs;
        prefs.setInt(QStringLiteral("radioport_type"), RigPreferences::Router);
        prefs.setString(QStringLiteral("router_port_name"), QStringLiteral("microKEYER"));
        prefs.setBool(QStringLiteral("decoding_enabled"), true);
        prefs.setInt(QStringLiteral("ptt_method"), 3);
        prefs.setInt(QStringLiteral("cw_method"), 3);
        PortRouter::Hooks hooks;
        hooks.pause = [](double) {};
        hooks.pollingDisabled = [this] { return rig && rig->pollingDisabled(); };
        hooks.cwSendingEnded = [this] { rig->cwSending(false); };
        hooks.speedChanged = [this](int wpm) { rig->routerSpeedPotMoved(wpm); };
        hooks.echoedCharacter = [this](char c) { rig->routerWinkeyEcho(c); };
        router = std::make_unique<PortRouter>(folder, std::move(hooks));
        router->setAnswerTimeout(5.0);
        services = std::make_unique<RouterServices>(*router);
        if (!fakeMode.isNull()) {
            fake = std::make_unique<FakeRouter>(folder, QStringLiteral("microKEYER"), fakeMode);
            ASSERT_TRUE(fake->isReady());
        }
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("router-rig"));
        MyRadioController::Services rigServices{services.get(), [dir] { return dir; }, [dir] { return dir; }, [] {},
                                                TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                                QStringLiteral("1.0")};
        rigServices.devRoot = dir;
        rigServices.radioSetsPath = dir + QStringLiteral("/sets.plist");
        rigServices.pause = [](double) {};
        rig = std::make_unique<MyRadioController>(std::move(rigServices));
        link = std::make_unique<SerialRadioLink>(rig->serialReadThreadBusy(), connections,
                                                 std::make_shared<FastTiming>(), router.get());
        commands = std::make_unique<KenwoodCommandSet>(link->port());
        rig->setRadioLink(link.get());
        rig->setRadioCommands(commands.get());
        rig->setRouterChannels(router.get());
        KeyerOutputs outputs;
        outputs.appendStatusString = [this](const QString &text, const QColor &, bool) { status += text; };
        rig->setKeyerOutputs(outputs);
        rig->selectRadioDriver(QStringLiteral("Kenwood TS-2000"));
        rig->startRadioController();
    }
    bool portTypeOffered() const
    {
        auto *model = qobject_cast<QStandardItemModel *>(rig->window()->settingsPanel()->radioPortTypePopUp()->model());
        return model && model->item(RigPreferences::Router)->isEnabled();
    }
    // Frames written to the control channel after its configuration, as
    // one hex string (the fake may read several at once).
    QString controlBytes() const
    {
        QString bytes;
        for (const QString &line : fake->log().filter(QStringLiteral("control ")))
            bytes += line.mid(8);
        return bytes;
    }

    QString folder;
    TwoBandPlan plan;
    NullRadioConnectionChecks connections;
    std::unique_ptr<FakeRouter> fake;
    std::unique_ptr<PortRouter> router;
    std::unique_ptr<RouterServices> services;
    std::unique_ptr<MyRadioController> rig;
    std::unique_ptr<SerialRadioLink> link;
    std::unique_ptr<KenwoodCommandSet> commands;
    QString status; // main thread
};

} // namespace

// No router program runs here: the type is offered only while a router's
// FIFOs sit in the router folder.
TEST_F(RouterRig, TheRouterPortTypeIsOfferedOnlyWhileItsFifosExist)
{
    makeRig();
    rig->radioPortTypeChanged();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_FALSE(portTypeOffered());
    fake = std::make_unique<FakeRouter>(folder, QStringLiteral("microKEYER"));
    ASSERT_TRUE(fake->isReady());
    // Saving the settings applies the rules again, on the main queue.
    rig->radioPortTypeChanged();
    EXPECT_TRUE(TestWait::until([&] { return portTypeOffered(); }));
    EXPECT_EQ(rig->window()->settingsPanel()->radioPortNamePopUp()->itemText(0), QStringLiteral("microKEYER"));
}

TEST_F(RouterRig, ARadioBehindTheRouterIsPolledAndKeyedThroughItsChannels)
{
    makeRig(QStringLiteral(""));
    rig->radioPortTypeChanged();
    EXPECT_TRUE(portTypeOffered());
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    ASSERT_EQ(panel->selectedPortType(), RigPreferences::Router);
    panel->radioPortNamePopUp()->setEditText(QStringLiteral("microKEYER"));
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] { return rig->getRxFrequency() > 14.0; })) << fake->log().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(fake->log().contains(QStringLiteral("radio IF")));
    // 14.020 MHz on 20 m, VFO A, no split; VFO B on the same frequency; USB.
    EXPECT_TRUE(TestWait::until([&] {
        return controlBytes().contains(QStringLiteral("1fa0edd50005ef009f" "1fa0edd5000530009f" "1e99009e"));
    }));

    rig->setPTT(QStringLiteral("ON"));
    rig->setPTT(QStringLiteral("OFF"));
    EXPECT_TRUE(TestWait::until([&] {
        const QStringList keying = fake->log().filter(QStringLiteral("keying 68 "));
        return keying.join(QString()).remove(QStringLiteral("keying 68 ")) == QLatin1String("3130");
    }));

    rig->sendCWMacro(QStringLiteral("CQ [SK]"));
    EXPECT_TRUE(TestWait::until([&] { return status.contains(QStringLiteral("CQ SK")); })) << status.toStdString();
    // The status shows the text as it is written; the router's fake logs
    // the bytes once it has read them.
    EXPECT_TRUE(TestWait::until([&] { return fake->log().contains(QStringLiteral("winkey 4351201b534b")); }))
        << fake->log().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(TestWait::until([&] { return !rig->pollingDisabled(); })) << "the idle status ends the batch";
}

// The router names no WinKey channel: the batch is not lost in silence,
// the operator sees what was not sent and keying stops.
TEST_F(RouterRig, WithoutAWinkeyChannelKeyingStopsAndShowsWhatWasNotSent)
{
    makeRig(QStringLiteral("--no-winkey"));
    RigSettingsPanel *panel = rig->window()->settingsPanel();
    panel->radioPortNamePopUp()->setEditText(QStringLiteral("microKEYER"));
    panel->rigControlCheckBox()->click();
    ASSERT_TRUE(TestWait::until([&] { return rig->getRxFrequency() > 14.0; }));
    LogCapture log;
    rig->sendCWMacro(QStringLiteral("TEST DE K1ABC K1ABC"));
    EXPECT_TRUE(TestWait::until([&] {
        return status.contains(QStringLiteral("the router's WinKey channel is not open"))
               && status.contains(QStringLiteral("TEST DE K1ABC K1ABC"));
    })) << status.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("sendK1EL PTT port:[-1] is not open, Cannot send [10] chars:[TEST DE K1]")));
    EXPECT_TRUE(TestWait::until([&] { return rig->cwKeyer().queuedText().isEmpty() && !rig->pollingDisabled(); }));
    EXPECT_EQ(status.count(QStringLiteral("CW stopped")), 1);
}
