/*
 * Runs a real controller against an in-memory radio link, so that opening, identifying and closing
 * can be checked without hardware. make() builds the controller with callbacks that write into the
 * fixture's own lists, then switchOn() or choosePort() sets up the settings panel as an operator
 * would. The link turns the calls it records into short strings such as "try:1", and the tests
 * compare their text and order. Calls and pauses sit behind mutexes, because the controller's
 * queues may add to them while a test reads. Set the link's fields before the step that should see
 * them.
 */
#pragma once

#include "rig/core/MyRadioController.h"

#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "rig/core/FlexConnectionState.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioSetList.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/core/RigControlSwitch.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

// The lifecycle tests' transport and fixture, shared by the serial and the
// network open tests.

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty one, so a
    // before-and-after comparison also holds when neither exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The transport as the lifecycle sees it: opens when told to, answers the
// identification on a chosen try, records the rest.
class FakeRadioLink : public RadioLink
{
public:
    // The first try that succeeds; later ones succeed too. With 3, tries 1 and 2 fail and try 3
    // answers.
    int answerOnTry = 1; // 0: never
    bool opens = true;
    double standbyWait = 0.0;
    // Runs after the try is recorded and before its result is returned, so a test can act in the
    // middle of a try.
    std::function<void(int attempt)> duringTry;

    bool openRadioPort(const PortSettings &settings, QString *failure) override
    {
        // Recorded before the outcome is decided, so a refused open also appears in the calls.
        add(QStringLiteral("open:%1@%2").arg(settings.portName).arg(settings.baud));
        if (!opens) {
            *failure = QStringLiteral("2 - No such file or directory");
            return false;
        }
        open = true;
        return true;
    }
    void closeRadioPort() override
    {
        // Closing a port that is already closed leaves no entry, so the number of "close" entries
        // is the number of real closings.
        if (open)
            add(QStringLiteral("close"));
        open = false;
    }
    bool portIsOpen() const override { return open; }
    // The node is fixed, whatever name the port was opened with; a test about unplugging has to
    // use /dev/ttyUSB0.
    bool usesDevice(const QString &node) const override { return open && node == QLatin1String("/dev/ttyUSB0"); }
    bool deviceReady() const override { return true; }
    QString handshakeBits() const override { return QStringLiteral("01100110"); }
    void setRigControlOn(bool) override {}
    void readUnsolicited() override {}
    bool radioIsAvailable(int) override
    {
        // The count runs on over a close and reopen, so a second open does not start again at try
        // 1.
        const int attempt = ++tries;
        add(QStringLiteral("try:%1").arg(attempt));
        if (duringTry)
            duringTry(attempt);
        return answerOnTry > 0 && attempt >= answerOnTry;
    }
    std::uint64_t radioModesSupported() const override { return 0b11; } // CW, CW-R
    double setPowerStandby(int, bool standby) override
    {
        add(QStringLiteral("standby:%1").arg(standby));
        // Only waking the radio returns a wait; the text records the flag as 0 for waking and 1
        // for standby.
        return standby ? 0.0 : standbyWait;
    }
    void sendClosingCommands(int) override { add(QStringLiteral("closingCommands")); }
    bool openEchoPort(const QString &name, int baud) override
    {
        add(QStringLiteral("echo:%1@%2").arg(name).arg(baud));
        echoOpen = true;
        return true;
    }
    void closeEchoPort() override { echoOpen = false; }
    bool echoPortIsOpen() const override { return echoOpen; }
    std::atomic<bool> echoOpen{false};
    void echoFrequency(const QString &, std::uint8_t, std::uint64_t, int, bool) override {}

    QStringList calls() const
    {
        // Hands out a copy made under the lock, so the caller can search it while further calls
        // are being added.
        std::lock_guard lock(mutex);
        return m_calls;
    }
    std::atomic<int> tries{0};
    std::atomic<bool> open{false};

private:
    void add(const QString &call)
    {
        std::lock_guard lock(mutex);
        m_calls << call;
    }
    mutable std::mutex mutex;
    QStringList m_calls;
};

class ConnectionLifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearPreferences();
        dir = TestEnvironment::makeTempDir(QStringLiteral("rig-connection"));
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            alerts << alert.message + QLatin1Char('|') + alert.informativeText;
        });
    }
    // The presenter captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { UserAlertPresenter::setPresenter({}); }

    std::unique_ptr<MyRadioController> make(const QString &driver = QStringLiteral("Kenwood TS-2000"))
    {
        MyRadioController::Services services{
            &rigServices, [this] { return dir; }, [this] { return dir; }, [] {},
            TestEnvironment::sourceDir() + QStringLiteral("/data_files"), QStringLiteral("1.0")};
        // The device folder and the radio sets both live in the test's temporary folder, away from
        // the machine's real ones.
        services.devRoot = dir + QStringLiteral("/dev");
        services.radioSetsPath = dir + QStringLiteral("/sets.plist");
        services.link = &link;
        // Returns without sleeping, so a wait of 3 s costs the test no time. The lock is released
        // before the hook runs; otherwise a hook that called recordedPauses() would deadlock.
        services.pause = [this](double seconds) {
            {
                std::lock_guard lock(mutex);
                pauses.push_back(seconds);
            }
            if (duringPause)
                duringPause();
        };
        services.notify = [this](const QString &title, const QString &text) {
            notes << title + QLatin1Char('|') + text;
        };
        services.startPollTimer = [this](double interval) { pollInterval = interval; };
        services.beep = [this] { ++beeps; };
        services.stopPollTimer = [] {};
        // The services are moved away here, so every callback has to be in place by now.
        auto rig = std::make_unique<MyRadioController>(std::move(services));
        rig->selectRadioDriver(driver);
        rig->startRadioController();
        // Connected after the start, so status texts shown while starting are not in the list. The
        // lambda writes to the fixture, which therefore has to outlive the window.
        QObject::connect(rig->window(), &RigWindow::statusShown, [this](const QString &text) { statuses << text; });
        return rig;
    }

    static void switchOn(MyRadioController &rig, const QString &port = QStringLiteral("/dev/ttyUSB0"))
    {
        // The baud rate has to be chosen before the open, which passes it to the link: the first
        // call then reads "open:/dev/ttyUSB0@9600".
        rig.window()->settingsPanel()->popup(QStringLiteral("radiobaud_name"))->setCurrentText(QStringLiteral("9600"));
        openRigControl(rig, port);
    }

    std::vector<double> recordedPauses()
    {
        std::lock_guard lock(mutex);
        return pauses;
    }

    RecordingRigServices rigServices;
    FakeRadioLink link;
    QString dir;
    std::mutex mutex;
    std::vector<double> pauses;
    QStringList notes;
    QStringList statuses;
    QStringList alerts;
    int beeps = 0;
    std::atomic<double> pollInterval{0.0};
    // Runs inside every wait of the controller's queues.
    std::function<void()> duringPause;
};

// A negative port type clears the selection, to stand for no type chosen. The name goes to the
// address field for the two TCP types and to the port name box for the others. Ticking the box is
// the last step here; the tests call openCloseRadio() themselves afterwards.
inline RigSettingsPanel *choosePort(MyRadioController &rig, int portType, const QString &name)
{
    RigSettingsPanel *panel = rig.window()->settingsPanel();
    if (portType < 0)
        panel->radioPortTypePopUp()->setCurrentIndex(-1);
    else
        panel->selectPortType(portType);
    if (portType == RigPreferences::Rigctld || portType == RigPreferences::RawTcp)
        panel->setTcpAddressText(name);
    else
        panel->radioPortNamePopUp()->setEditText(name);
    panel->rigControlCheckBox()->setChecked(true);
    return panel;
}

// An unknown title gives -1 instead of failing, so a misspelt model in a table shows up as a wrong
// result.
inline int typeOf(const char *title) { return RadioModelTable::typeOfTitle(QString::fromLatin1(title)).value_or(-1); }
