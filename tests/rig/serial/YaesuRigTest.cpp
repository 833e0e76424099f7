// Both Yaesu families through the whole rig controller: the rig button
// identifies an FT-991 and an FT-817 fake on pty pairs, the poll timer
// fills the rig window, and a tune reaches each radio.

#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "rig/serial/YaesuFiveByteCommandSet.h"
#include "rig/serial/YaesuTextCommandSet.h"
#include "tests/rig/serial/YaesuTestPeers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// A controller speaking both Yaesu families over the pty's near end.
class YaesuTestRig
{
public:
    // The controller is built first because the link uses its serialReadThreadBusy lock. Both
    // command sets then share the link's one port. They are registered by family before a model is
    // selected, so that selectRadioDriver finds the family it needs, and the controller starts
    // last.
    explicit YaesuTestRig(const QString &model)
    {
        // Starts from empty preferences, so that nothing saved by an earlier test can influence
        // the port or radio used here.
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application))
            .clear();
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("yaesu-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        // Device root and radio sets both point into a fresh temporary directory, which keeps the
        // machine's own serial ports and saved sets out of the test.
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        // Pauses asked for through the services return at once, which keeps the test short.
        services.pause = [](double) {};
        m_rig = std::make_unique<MyRadioController>(std::move(services));
        m_link = std::make_unique<SerialRadioLink>(m_rig->serialReadThreadBusy(), m_connections,
                                                   std::make_shared<FastTiming>());
        m_text = std::make_unique<YaesuTextCommandSet>(m_link->port());
        m_fiveByte = std::make_unique<YaesuFiveByteCommandSet>(m_link->port());
        m_families.addFamily(RadioFamily::YaesuAscii, m_text.get());
        m_families.addFamily(RadioFamily::YaesuFiveByte, m_fiveByte.get());
        m_rig->setRadioLink(m_link.get());
        m_rig->setRadioCommands(&m_families);
        m_rig->selectRadioDriver(model);
        m_rig->startRadioController();
    }
    ~YaesuTestRig()
    {
        // Shutting down can leave work on the open/close queue, so the queue is drained before the
        // link and command sets are detached. The controller holds plain pointers to them, and
        // they are destroyed before it.
        m_rig->shutDown();
        m_rig->queues().openCloseRadio->drain();
        m_rig->setRadioCommands(nullptr);
        m_rig->setRadioLink(nullptr);
    }
    // Presses the rig button with the port named.
    void connect(const QString &port)
    {
        // The port name must be in the panel before the click, because the click is what starts
        // the connection.
        RigSettingsPanel *panel = m_rig->window()->settingsPanel();
        panel->radioPortNamePopUp()->setEditText(port);
        panel->rigControlCheckBox()->click();
    }
    MyRadioController &rig() { return *m_rig; }

private:
    // Members are destroyed in reverse order: the families and command sets go first, then the
    // link whose port they use, then the controller whose lock the link uses, and the connection
    // checks last.
    NullRadioConnectionChecks m_connections;
    std::unique_ptr<MyRadioController> m_rig;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<YaesuTextCommandSet> m_text;
    std::unique_ptr<YaesuFiveByteCommandSet> m_fiveByte;
    RadioFamilyCommandSets m_families;
};

} // namespace

TEST(YaesuRig, AnFT991IsIdentifiedPolledAndTuned)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    QStringList arguments{QStringLiteral("text")};
    // In the IF reply, channel 001 is followed by nine frequency digits, 014250000, then the
    // clarifier +000000 and the mode character 2, which the window shows as USB.
    const QMap<QString, QString> answers{
        {"ID;", "ID0570;"},  {"IF;", "IF001014250000+000000200000;"}, {"TX;", "TX0;"},   {"FT;", "FT0;"},
        {"NA0;", "NA00;"},   {"SH0;", "SH012;"},  {"FB;", "FB014255000;"}, {"BY;", "BY10;"}, {"SM0;", "SM0085;"},
        {"PC;", "PC050;"},   {"AG0;", "AG0100;"}, {"SQ0;", "SQ0000;"}};
    for (auto it = answers.begin(); it != answers.end(); ++it)
        arguments << QStringLiteral("--answer") << it.key() + QLatin1Char('=') + it.value();
    FakeRadio radio(pty, arguments);
    ASSERT_TRUE(radio.isReady());
    // Declared after the fake and the pty pair, so it is destroyed first and the controller closes
    // its port while the other end still exists.
    YaesuTestRig test(QStringLiteral("Yaesu FT-991"));
    test.connect(pty.near());
    RigWindow *window = test.rig().window();
    // The poll timer fills the window some time after the click, hence a wait and not a direct
    // check. The mode is read afterwards from the same window.
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.25")); }));
    EXPECT_EQ(window->modeTextField()->text(), QStringLiteral("USB"));
    EXPECT_TRUE(radio.log().contains(QStringLiteral("ID;")));

    // The tune takes megahertz and is only queued here; the commands go out later. 7.074 reaches
    // the radio as nine digits of hertz, 007074000, and LSB as mode character 1.
    test.rig().queueFrequencyAndModeString(7.074, QStringLiteral("LSB"));
    ASSERT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("FA007074000;")); }));
    const QStringList sent = radio.log();
    // Without a band plan the frequency is outside every band: code 11.
    EXPECT_LT(sent.lastIndexOf(QStringLiteral("BS11;")), sent.lastIndexOf(QStringLiteral("FA007074000;")));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("MD01;")); }));
}

TEST(YaesuRig, AnFT817IsIdentifiedPolledAndTuned)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    // The answers to opcodes 01 and 07 are the single bytes with which this radio acknowledges
    // frequency and mode commands. The poll uses opcode 03, whose last byte 01 stands for USB.
    FakeYaesuBinary radio(pty, {{"00550000BB", "8000"}, {"007A0000BB", "0000"}, {"00790000BB", "0000"}},
                          {{"03", "0142500001"}, {"E7", "05"}, {"01", "00"}, {"07", "00"}});
    ASSERT_TRUE(radio.isReady());
    YaesuTestRig test(QStringLiteral("Yaesu FT-817"));
    test.connect(pty.near());
    RigWindow *window = test.rig().window();
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.25")); }));
    EXPECT_EQ(window->modeTextField()->text(), QStringLiteral("USB"));

    test.rig().queueFrequencyAndModeString(7.074, QStringLiteral("LSB"));
    // 7.074 MHz is 00707400 in tens of hertz, followed by opcode 01. The mode command comes
    // separately, with LSB as code 00 before opcode 07.
    ASSERT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("00 70 74 00 01")); }));
    EXPECT_TRUE(TestWait::until([&] { return radio.log().contains(QStringLiteral("00 00 00 00 07")); }));
}
