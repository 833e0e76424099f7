/*
 * Checks how the application answers events from its surroundings: network changes, serial
 * adapters coming and going, sleep and wake, activation, windows closing, and the toolbar and undo
 * items. Most tests drive an AppController directly and read the outcome from the log, from posted
 * notifications or from fake rig and rotor controllers that record their calls. The serial tests
 * replace the system's device tree with a temporary one. Results that arrive through the main
 * queue or the event loop need a drain or waitFor before they are checked. The last two tests use
 * a SystemEvents object of their own beside the controller's.
 */
#include "app/AppController.h"
#include "reference/NullStationReferenceNames.h"
#include "rig/core/NullRigControl.h"
#include "rotor/NullRotorControl.h"
#include "app/MainWindow.h"
#include "platform/desktop/NetworkReachability.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "platform/desktop/SerialPortWatcher.h"
#include "app/SystemEvents.h"
#include "tests/app/RecordingControllers.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// A sysfs tree with one on-board port, one virtual console and room for a
// USB adapter to come and go.
class FakeSysfs
{
public:
    FakeSysfs()
        : m_root(TestEnvironment::makeTempDir(QStringLiteral("sysfs")))
    {
        QDir().mkpath(m_root + QStringLiteral("/class/tty"));
        addDevice(QStringLiteral("ttyS0"), QStringLiteral("devices/platform/serial8250/tty/ttyS0"), true);
        addDevice(QStringLiteral("tty5"), QStringLiteral("devices/virtual/tty/tty5"), false);
    }

    QString root() const { return m_root; }

    // Builds an entry as sysfs does: a directory for the device and a link to it in class/tty. The
    // "device" subdirectory is what sets real ports apart, so ttyS0 counts as a serial port and
    // tty5 does not. The link is made last, so a watcher that sees the name finds the entry
    // complete.
    void addDevice(const QString &name, const QString &devicePath, bool hardware)
    {
        const QString target = m_root + QLatin1Char('/') + devicePath;
        QDir().mkpath(target);
        if (hardware)
            QDir().mkpath(target + QStringLiteral("/device"));
        QFile::link(target, m_root + QStringLiteral("/class/tty/") + name);
    }
    // Removes only the link and leaves the device directory, which is enough for the port to
    // vanish from class/tty.
    void removeDevice(const QString &name) { QFile::remove(m_root + QStringLiteral("/class/tty/") + name); }

private:
    QString m_root;
};

// Keeps the event loop running, at most 20 ms a turn, until the condition holds or the time is up.
// The condition is tested once more at the end, so a change made in the last turn still counts. It
// is called many times and must not change anything itself.
bool waitFor(const std::function<bool()> &condition, int milliseconds = TestWait::limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// One call seen by the fake rig or rotor. Both append to the same list, so the list also shows the
// order between them. In "links" entries the flag and the devices are only fillers.
struct PortEvent
{
    QString who;
    bool added;
    QStringList devices;
};

} // namespace

TEST(NetworkReachability, FlagsReadAsFourGroupsOfEightBits)
{
    // The highest bit comes first and every group ends in a space, the last one too. 2 is binary
    // 10, so only the last group has a one.
    EXPECT_EQ(NetworkReachability::flagsText(2), QStringLiteral("00000000 00000000 00000000 00000010 "));
    EXPECT_EQ(NetworkReachability::flagsText(0), QStringLiteral("00000000 00000000 00000000 00000000 "));
    EXPECT_EQ(NetworkReachability::flagsText(0x80000001u), QStringLiteral("10000000 00000000 00000000 00000001 "));
}

TEST(SystemEvents, NetworkChangesAreNotifiedOnlyOnceTheControllersRun)
{
    AppController controller;
    QStringList posted;
    controller.setNotificationHandler(
        [&](const QString &title, const QString &text, const QString &) { posted.append(title + ':' + text); });
    controller.startNetNotifications();
    // The starting state is that of the machine running the test, so "same" and "other" are worked
    // out from it. On a connected machine "same" is the reachable flag and "other" is 0.
    const bool reachable = controller.networkIsReachable();
    const quint32 same = reachable ? NetworkReachability::reachableFlag : 0;
    const quint32 other = reachable ? 0 : NetworkReachability::reachableFlag;

    LogCapture log;
    // A status that changes nothing is logged, but the host addresses are not looked up again.
    controller.networkStatus(same);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("networkStatus:network reachability:")));
    EXPECT_FALSE(log.contains(QStringLiteral("networkStatus:host ip:"))) << "no change, no new addresses";

    controller.networkStatus(other); // before the controllers start: state only
    EXPECT_TRUE(log.contains(QStringLiteral("networkStatus:host ip:")));
    controller.setControllersStarted(true);
    // If the machine was reachable, the state is now "not reachable": the 0 is no change, the
    // first flag gives one notification and the repeated flag none. If it was not reachable, the 0
    // is a loss and gives a notification of its own before the one for the return.
    controller.networkStatus(0);
    controller.networkStatus(NetworkReachability::reachableFlag);
    controller.networkStatus(NetworkReachability::reachableFlag);
    // Notifications are delivered on the main queue, so it has to be emptied before the list is
    // read.
    DispatchQueue::main()->drain(TestWait::limit);
    QStringList expected{QStringLiteral("Network Change:Network is available")};
    if (!reachable) // the state was "reachable" after the change above, so losing it is news
        expected.prepend(QStringLiteral("Network Change:Network is not available"));
    EXPECT_EQ(posted, expected);
    EXPECT_TRUE(controller.networkIsReachable());
    controller.networkStatus(0);
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(posted.last(), QStringLiteral("Network Change:Network is not available"));
    controller.stopNetNotifications();
}

TEST(SystemEvents, SerialAdapterComingAndGoingReachesRigThenRotor)
{
    FakeSysfs sysfs;
    AppController controller;
    QList<PortEvent> events;
    int links = 0;
    // A local class cannot use the test's own variables, so it is given pointers to the list and
    // the counter. They must be set before the watching starts, because the overrides use them
    // unchecked.
    struct PortsRig : NullRigControl
    {
        QList<PortEvent> *events = nullptr;
        int *links = nullptr;
        void updateSymLinks() override
        {
            events->append({QStringLiteral("links"), true, {}});
            ++*links;
        }
        void portsChanged(bool added, const QStringList &d) override { events->append({"rig", added, d}); }
    } rig;
    rig.events = &events;
    rig.links = &links;
    struct PortsRotor : NullRotorControl
    {
        QList<PortEvent> *events = nullptr;
        void portsChanged(bool added, const QStringList &d) override { events->append({"rotor", added, d}); }
    } rotor;
    rotor.events = &events;
    controller.controllers().rig = &rig;
    controller.controllers().rotor = &rotor;
    LogCapture log;
    controller.startSerialDeviceNotification(sysfs.root(), 20);
    // This wait is meant to run out: the list has to stay empty for the whole 200 ms, so a good
    // run spends that time here.
    EXPECT_FALSE(waitFor([&] { return !events.isEmpty(); }, 200)) << "ports present at start are not reported";

    sysfs.addDevice(QStringLiteral("ttyUSB0"), QStringLiteral("devices/pci0000:00/usb1/1-1/ttyUSB0/tty/ttyUSB0"), true);
    // One added port makes three entries: links, rig and rotor.
    ASSERT_TRUE(waitFor([&] { return events.size() == 3; }));
    EXPECT_TRUE(log.contains(QStringLiteral("AppDelegate:portsChanged: Serial Port Added")));
    EXPECT_EQ(events.at(0).who, QStringLiteral("links"));
    EXPECT_EQ(events.at(1).who, QStringLiteral("rig"));
    EXPECT_EQ(events.at(2).who, QStringLiteral("rotor"));
    EXPECT_TRUE(events.at(1).added);
    EXPECT_EQ(events.at(1).devices, QStringList{QStringLiteral("/dev/ttyUSB0")});

    sysfs.addDevice(QStringLiteral("pts9"), QStringLiteral("devices/virtual/tty/pts9"), false);
    // Has to come before the removal, since the flag decides whether a port change is passed on.
    controller.setShuttingDown();
    sysfs.removeDevice(QStringLiteral("ttyUSB0"));
    // Waits for the log line, because no further event will arrive to wait for.
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("AppDelegate:portsChanged: Serial Port Removed")); }));
    EXPECT_EQ(events.size(), 3) << "while shutting down a removal is only logged";
    // The one update belongs to the added port; the removal did not touch the links.
    EXPECT_EQ(links, 1);
    // Ends the watching while the rig and rotor, which the controller knows only by pointer, still
    // exist.
    controller.stopSerialDeviceNotification();
}

TEST(SystemEvents, WithoutUdevOrSysfsSerialDevicesAreNotWatched)
{
    SerialPortWatcher watcher;
    LogCapture log;
    // The folder is empty and has no class/tty, so there is nothing to watch and start reports
    // that as its source.
    EXPECT_EQ(watcher.start(TestEnvironment::makeTempDir(QStringLiteral("nosys"))), SerialPortWatcher::Source::None);
    EXPECT_TRUE(log.contains(QStringLiteral("serial devices are not watched")));
    FakeSysfs sysfs;
    // Of the two entries in the tree only ttyS0 is listed; tty5 has no "device" directory.
    EXPECT_EQ(SerialPortWatcher::serialDevicesInSysfs(sysfs.root()), QStringList{QStringLiteral("/dev/ttyS0")});
}

TEST(SystemEvents, ClosingThePreferencesWithoutACallFillsInN0call)
{
    // Starts from an empty store, so a call sign saved earlier cannot stand in for the
    // placeholder.
    clearPreferenceStore();
    AppController controller;
    controller.startNotifications();
    PrefsWindowController *prefs = controller.prefsWindow();
    prefs->controls().stationCallSignTextField->clear();
    prefs->window()->show();
    LogCapture log;
    prefs->window()->close();
    // Lets work that the close has put on the main queue finish before the field and the
    // preferences are read.
    DispatchQueue::main()->drain(TestWait::limit);
    // The placeholder is taken over as every call is: cleaned, in capitals.
    EXPECT_EQ(prefs->controls().stationCallSignTextField->text(), QStringLiteral("N0CALL"));
    EXPECT_EQ(controller.preferences()->station().callSign, QStringLiteral("N0CALL"));
    EXPECT_TRUE(log.contains(QStringLiteral("updateStationDXCC:Call:N0CALL dxcc: 0 Unknown")));

    // The same steps as above, but with the shutdown flag set first, so this close must leave the
    // field empty.
    controller.setShuttingDown();
    prefs->controls().stationCallSignTextField->clear();
    prefs->window()->show();
    prefs->window()->close();
    EXPECT_TRUE(prefs->controls().stationCallSignTextField->text().isEmpty()) << "nothing happens while quitting";
    // The first close saved the placeholder, which must not reach later tests.
    clearPreferenceStore();
}

TEST(SystemEvents, ObservedWindowsHearOfKeyAndClose)
{
    AppController controller;
    controller.startNotifications();
    QStringList heard;
    QWidget window;
    // The callbacks are given in the order key, resign, close. The test reports the first two to
    // the controller by hand, while the third has to come from the widget's own close.
    controller.observeWindow(&window, {[&] { heard << QStringLiteral("key"); }, [&] { heard << QStringLiteral("resign"); },
                                       [&] { heard << QStringLiteral("close"); }});
    controller.windowDidBecomeKey(&window);
    controller.windowDidResignKey(&window);
    window.show();
    window.close();
    controller.windowDidBecomeKey(controller.mainWindow()); // not observed: nothing
    EXPECT_EQ(heard, (QStringList{QStringLiteral("key"), QStringLiteral("resign"), QStringLiteral("close")}));
}

TEST(SystemEvents, ActivationAndSleep)
{
    AppController controller;
    controller.applicationDidBecomeActive();
    EXPECT_TRUE(controller.applicationActive());
    EXPECT_TRUE(controller.applicationActiveTime().isValid());
    controller.applicationWillResignActive();
    EXPECT_FALSE(controller.applicationActive());
    // The time is valid only while the application is active; resigning clears it along with the
    // flag.
    EXPECT_FALSE(controller.applicationActiveTime().isValid());

    LogCapture log;
    controller.systemWillSleep();
    controller.systemDidWake();
    // The whole log is compared, so an extra line or another order fails. In both directions the
    // controller logs first, then the radio, then the rotor.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("AppController:systemWillSleep"),
                                        QStringLiteral("RadioController:receiveSleepNote: PrepareForSleep(true)"),
                                        QStringLiteral("RotorController:receiveSleepNote: PrepareForSleep(true), connected:NO"),
                                        QStringLiteral("AppController:systemDidWake"),
                                        QStringLiteral("RadioController:receiveWakeNote: PrepareForSleep(false)"),
                                        QStringLiteral("RotorController:receiveWakeNote: PrepareForSleep(false), connected:NO")}));
}

TEST(SystemEvents, ToolbarAndGearButtonTakeTurns)
{
    AppController controller;
    MainWindow *window = controller.mainWindow();
    controller.adjustForToolbar();
    EXPECT_EQ(window->toggleToolbarAction()->text(), QStringLiteral("Hide Toolbar"));
    // The window is never shown here, so isVisible would be false for all its children. isHidden
    // tells only whether the widget itself was hidden.
    EXPECT_TRUE(window->prefsGearButton()->isHidden());
    // Hiding the toolbar must change the item's text and bring out the gear button, so there is
    // always a way to the preferences.
    window->toggleToolbarAction()->trigger();
    EXPECT_TRUE(window->toolbar()->isHidden());
    EXPECT_EQ(window->toggleToolbarAction()->text(), QStringLiteral("Show Toolbar"));
    EXPECT_FALSE(window->prefsGearButton()->isHidden());
    window->toggleToolbarAction()->trigger();
    EXPECT_EQ(window->toggleToolbarAction()->text(), QStringLiteral("Hide Toolbar"));
    EXPECT_TRUE(window->prefsGearButton()->isHidden());
}

TEST(SystemEvents, UndoItemFollowsTheUndoManager)
{
    AppController controller;
    MainWindow *window = controller.mainWindow();
    EXPECT_FALSE(window->undoAction()->isEnabled());
    EXPECT_FALSE(window->redoAction()->isEnabled());
    int value = 0;
    // Keeps a reference to the test's counter, so redo and undo can be told apart by its value: 1
    // after redo, 0 after undo.
    struct Step : QUndoCommand
    {
        int &target;
        explicit Step(int &t) : target(t) {}
        void redo() override { ++target; }
        void undo() override { --target; }
    };
    // The stack takes ownership of the command and runs its redo at once, which is why the value
    // is already 1.
    controller.undoManager()->push(new Step(value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(window->undoAction()->isEnabled());
    LogCapture log;
    window->undoAction()->trigger();
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("appController:undo:Undo")));
    // It was the only command, so nothing is left to undo and one step is left to redo.
    EXPECT_FALSE(window->undoAction()->isEnabled());
    EXPECT_TRUE(window->redoAction()->isEnabled());
}

TEST(SystemEvents, StationToolTipsNameParkAndSummit)
{
    AppController controller;
    const PrefsWindowController::Controls &c = controller.prefsWindow()->controls();
    controller.stationToolTips();
    // With no reference entered the tool tips only name the fields.
    EXPECT_EQ(c.stationPotaTextField->toolTip(), QStringLiteral("My POTA"));
    EXPECT_EQ(c.stationSotaTextField->toolTip(), QStringLiteral("My SOTA"));

    // Knows a single park and gives an empty name for any other. Summit names stay with the base
    // class, which is why the summit below is unknown.
    struct OnePark : NullStationReferenceNames
    {
        QString parkName(const QString &ref) const override
        {
            return ref == QLatin1String("K-0001") ? QStringLiteral("Acadia National Park") : QString();
        }
    } names;
    controller.controllers().referenceNames = &names;
    c.stationPotaTextField->setText(QStringLiteral("K-0001"));
    c.stationSotaTextField->setText(QStringLiteral("W1/AA-001"));
    controller.preferences()->savePrefs();
    controller.stationToolTips();
    EXPECT_EQ(c.stationPotaTextField->toolTip(), QStringLiteral("Acadia National Park"));
    EXPECT_EQ(c.stationSotaTextField->toolTip(), QStringLiteral("Unknown SOTA"));
    // A reference without a name gives "Unknown POTA", not the plain "My POTA" of an empty field.
    c.stationPotaTextField->setText(QStringLiteral("K-9999"));
    controller.preferences()->savePrefs();
    controller.stationToolTips();
    EXPECT_EQ(c.stationPotaTextField->toolTip(), QStringLiteral("Unknown POTA"));
    clearPreferenceStore();
}

TEST(SystemEvents, LocationRanges)
{
    EXPECT_NEAR(AppController::latitudeRangeForLocation(1000.0), 0.0179977319, 1e-9);
    EXPECT_NEAR(AppController::longitudeRangeForLocation(1000.0, 60.0), 0.0089988660, 1e-9);
    // A distance of zero must give exactly zero, so this check needs no tolerance.
    EXPECT_EQ(AppController::latitudeRangeForLocation(0.0), 0.0);
}

TEST(SystemEvents, NotificationsPostFromAnyQueue)
{
    AppController controller;
    QStringList posted;
    // The list is changed and read only on the main thread, so it needs no lock.
    controller.setNotificationHandler([&](const QString &title, const QString &text, const QString &image) {
        EXPECT_TRUE(DispatchQueue::isMainThread());
        posted.append(title + '|' + text + '|' + image);
    });
    DispatchQueue::global()->async(
        [&] { controller.showNotificationWithTitle(QStringLiteral("Logged"), QStringLiteral("K1ABC 20M"), QString()); });
    // The event loop has to run while waiting, because the handler is called on this same thread.
    ASSERT_TRUE(waitFor([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList{QStringLiteral("Logged|K1ABC 20M|")});
}

// The platform's events on their own: a serial port that comes or goes reaches
// the rig (its links first) and then the rotor, unless the program is ending.
TEST(SystemEvents, OwnEventsHandPortChangesToRigThenRotor)
{
    AppController app;
    // Shared by the rig and the rotor, so their calls land in one list in the order they were
    // made.
    CallRecorder calls;
    RecordingRigControl rig(calls);
    RecordingRotorControl rotor(calls);
    ControllerScope scope(app);
    app.controllers().rig = &rig;
    app.controllers().rotor = &rotor;
    SystemEvents events(app);

    // Called directly, without a watcher, so the calls have been recorded when it returns.
    events.portsChanged(true, {QStringLiteral("/dev/ttyUSB0")});
    events.portsChanged(false, {QStringLiteral("/dev/ttyUSB0")});
    // The number at the end is the added flag: 1 for a port that came, 0 for one that went. The
    // links are brought up to date in both cases, before the rig hears of the change.
    EXPECT_EQ(calls.names(), (QStringList{QStringLiteral("rig.updateSymLinks"), QStringLiteral("rig.portsChanged:1"),
                                          QStringLiteral("rotor.portsChanged:1"), QStringLiteral("rig.updateSymLinks"),
                                          QStringLiteral("rig.portsChanged:0"), QStringLiteral("rotor.portsChanged:0")}));
    // Emptied so that the last check sees only calls made after the shutdown began.
    calls.clear();
    app.setShuttingDown();
    events.portsChanged(true, {QStringLiteral("/dev/ttyUSB1")});
    EXPECT_TRUE(calls.names().isEmpty());
}

// Activation is the events' own state: active from the moment it came, and
// waking starts inactive again.
TEST(SystemEvents, OwnEventsKeepTheActivation)
{
    AppController app;
    // A second object beside the one the controller owns; each keeps its own activation.
    SystemEvents events(app);
    EXPECT_FALSE(events.applicationActive());
    events.applicationDidBecomeActive();
    EXPECT_TRUE(events.applicationActive());
    EXPECT_TRUE(events.applicationActiveTime().isValid());
    EXPECT_FALSE(app.applicationActive()) << "the delegate's own events heard nothing";
    // Clears the flag and the time together, so neither is left over from before the sleep.
    events.resetActivation();
    EXPECT_FALSE(events.applicationActive());
    EXPECT_FALSE(events.applicationActiveTime().isValid());
}
