// The rig controller driving the python CI-V fake (an IC-7300 at address 94)
// through the family command sets, as the running program composes them:
// the rig button identifies it, the window follows its frequency and mode,
// and a frequency-and-mode request reaches it as CI-V frames.

#include "platform/Preferences.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RadioFamilyCommandSets.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/serial/IcomCommandSet.h"
#include "rig/serial/KenwoodCommandSet.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioLink.h"
#include "tests/rig/serial/IcomTestPeers.h"
#include "tests/support/LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The members hand each other references and raw pointers, so this fixture fixes both the build
// order and the teardown order for a controller with a serial link and two family command sets.
class IcomRig
{
public:
    IcomRig()
    {
        const QString dir = TestEnvironment::makeTempDir(QStringLiteral("icom-rig"));
        MyRadioController::Services services{nullptr, [dir] { return dir; }, [dir] { return dir; }, [] {},
                                             TestEnvironment::sourceDir() + QStringLiteral("/data_files"),
                                             QStringLiteral("1.0")};
        services.devRoot = dir;
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        // Pauses the controller asks for through this hook return at once, so the test doesn't
        // wait them out.
        services.pause = [](double) {};
        m_rig = std::make_unique<MyRadioController>(std::move(services));
        // The link is built from the controller's own lock object and from m_connections, so both
        // must exist first.
        m_link = std::make_unique<SerialRadioLink>(m_rig->serialReadThreadBusy(), m_connections,
                                                   std::make_shared<FastTiming>());
        m_kenwood = std::make_unique<KenwoodCommandSet>(m_link->port());
        // The supported modes are fetched from the link on each call instead of being fixed here.
        // The raw pointer holds because m_link is declared before m_icom and so is destroyed after
        // it.
        m_icom = std::make_unique<IcomCommandSet>(m_link->port(), [link = m_link.get()] { return link->radioModesSupported(); });
        m_families.addFamily(RadioFamily::KenwoodAscii, m_kenwood.get());
        m_families.addFamily(RadioFamily::IcomCIV, m_icom.get());
        // The controller gets raw pointers; ownership stays with this fixture, which is why the
        // destructor takes them back.
        m_rig->setRadioLink(m_link.get());
        m_rig->setRadioCommands(&m_families);
    }
    ~IcomRig()
    {
        // Shut down first, then let the queued open and close work finish while link and commands
        // still exist. The pointers are cleared last, because m_families and m_link are destroyed
        // before m_rig.
        m_rig->shutDown();
        m_rig->queues().openCloseRadio->drain();
        m_rig->setRadioCommands(nullptr);
        m_rig->setRadioLink(nullptr);
    }
    MyRadioController &rig() { return *m_rig; }
    QLineEdit *addressField() { return m_rig->window()->settingsPanel()->field(QStringLiteral("icom_address")); }

private:
    NullRadioConnectionChecks m_connections;
    std::unique_ptr<MyRadioController> m_rig;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<KenwoodCommandSet> m_kenwood;
    std::unique_ptr<IcomCommandSet> m_icom;
    RadioFamilyCommandSets m_families;
};

void clearSettings()
{
    // Settings persist between tests, so a stored address would keep the field from being blank.
    // Call this before building an IcomRig.
    QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
}

} // namespace

TEST(IcomRig, TheRigButtonIdentifiesTheRadioAndTheWindowFollowsIt)
{
    clearSettings();
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    // The set's echo read-back is on unless unticked: the fake echoes too.
    FakeIcom radio(pty, QStringLiteral("94"), {QStringLiteral("--echo")});
    ASSERT_TRUE(radio.isReady());
    IcomRig station;
    MyRadioController &rig = station.rig();
    rig.selectRadioDriver(QStringLiteral("Icom IC-7300"));
    rig.startRadioController();
    // The blank address field takes the model's factory address.
    EXPECT_EQ(station.addressField()->text(), QStringLiteral("94"));
    // Capture starts before the click, since the identification line is logged only once the rig
    // button is on.
    LogCapture log;
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    // The program opens the near end of the pair; the fake already sits on the far end.
    panel->radioPortNamePopUp()->setEditText(pty.near());
    panel->rigControlCheckBox()->click();
    RigWindow *window = rig.window();
    // Identification and polling run in the background, so the display is awaited. On a time-out
    // the frames the fake received are printed.
    ASSERT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.074")); }))
        << qPrintable(radio.log().join(QLatin1Char('\n')));
    EXPECT_TRUE(log.contains(QStringLiteral("Icom Radio ID: 94 hex, matches CI-V address: 94 hex")));
    EXPECT_TRUE(TestWait::until([&] { return window->modeTextField()->text() == QStringLiteral("USB"); }));

    rig.queueFrequencyAndModeString(7.025, QStringLiteral("CW"));
    // Command 05 sets the frequency as ten BCD digits, lowest pair first: 7025000 Hz is
    // 0007025000, sent as 00 50 02 07 00. 94 is the radio's address and E0 the controller's.
    EXPECT_TRUE(radio.received(QStringLiteral("FE FE 94 E0 05 00 50 02 07 00 FD")));
    EXPECT_TRUE(TestWait::until([&] {
        // Command 06 sets the mode and 03 is CW. Matching the start of the frame leaves open what
        // follows the mode byte.
        for (const QString &frame : radio.log()) {
            if (frame.startsWith(QStringLiteral("FE FE 94 E0 06 03")))
                return true;
        }
        return false;
    }));
    EXPECT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("7.025")); }));
}

TEST(IcomRig, ABlankAddressTakesTheModelsDefault)
{
    clearSettings();
    IcomRig station;
    MyRadioController &rig = station.rig();
    struct Row
    {
        const char *model;
        const char *address;
    };
    for (const Row &row : {Row{"Icom IC-9700", "a2"}, Row{"Icom IC-735", "4"}, Row{"Kenwood TS-2000", "0"}}) {
        rig.selectRadioDriver(QString::fromLatin1(row.model));
        // The previous row's address would otherwise count as typed: a2 from the IC-9700 would
        // stay for the IC-735.
        station.addressField()->clear();
        rig.loadDefaultIcomAddressIfBlank();
        // Addresses are lower-case hex without padding, so the IC-735 shows 4 and not 04. The
        // Kenwood row gives 0.
        EXPECT_EQ(station.addressField()->text(), QString::fromLatin1(row.address)) << row.model;
    }
    // A typed address stays.
    station.addressField()->setText(QStringLiteral("5e"));
    // This model's default is a2, so a field still showing 5e proves that selecting a model does
    // not overwrite it.
    rig.selectRadioDriver(QStringLiteral("Icom IC-9700"));
    EXPECT_EQ(station.addressField()->text(), QStringLiteral("5e"));
}
