/*
 * Checks how saved preferences and the chosen radio model set up the CW keyer, and how macros pass
 * through it. Each test writes the preferences first and builds the controller afterwards, then
 * reads the resulting settings or watches the beeps. No port is opened here, so a macro that gets
 * as far as the queue has nowhere to go.
 */
#include "rig/core/MyRadioController.h"

#include "platform/DispatchQueue.h"
#include "rig/keyer/CwKeyer.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The controller is given a pointer to the services object, so that object has to outlive it; the
// tests declare it first for this reason. The folder name is copied into the callbacks and may be
// a temporary.
std::unique_ptr<MyRadioController> makeRig(RecordingRigServices &services, const QString &dataDir,
                                           std::function<void()> beep = {})
{
    MyRadioController::Services rigServices;
    rigServices.rig = &services;
    rigServices.dataPath = [dataDir] { return dataDir; };
    rigServices.logPath = [dataDir] { return dataDir; };
    rigServices.shippedDataFolder = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
    rigServices.devRoot = dataDir + QStringLiteral("/dev");
    rigServices.radioSetsPath = dataDir + QStringLiteral("/sets.plist");
    rigServices.beep = std::move(beep);
    return std::make_unique<MyRadioController>(std::move(rigServices));
}

} // namespace

// The keyer takes its methods, speed and the radio's command delimiter from
// the rig preferences and the selected model.
TEST(KeyerSettingsFromPrefs, MethodsSpeedAndTheRadiosDelimiter)
{
    // In these rows method 1 keys through the radio, 2 through DTR/RTS, 3 through the router and 4
    // through the WinKeyer; the third row shows that 2 for PTT is enough with CW at 0. A missing
    // speed or "0" gives 24 words per minute, and "250" is cut to 100. The delimiter follows the
    // model: a semicolon for the Kenwood, none for the Icom.
    const struct
    {
        const char *driver;
        int ptt, cw;
        const char *speed; // nullptr: absent
        bool dtrRts, radio, router, winKeyer;
        int wordsPerMinute;
        const char *delimiters;
    } cases[] = {
        {"Kenwood TS-590S", 1, 1, "30", false, true, false, false, 30, ";"},
        {"Icom IC-7300", 1, 1, nullptr, false, true, false, false, 24, ""},
        {"Kenwood TS-590S", 2, 0, "0", true, false, false, false, 24, ";"},
        {"Kenwood TS-590S", 4, 4, "250", false, false, false, true, 100, ";"},
        {"Kenwood TS-590S", 3, 3, "18", false, false, true, false, 18, ";"},
    };
    const QString dataDir = TestEnvironment::makeTempDir(QStringLiteral("rig-keyer"));
    for (const auto &c : cases) {
        // Preferences outlast a row, so without this the row with no speed would inherit the 30 of
        // the row before.
        clearPreferences();
        Preferences prefs;
        prefs.setString(QStringLiteral("radiodriver_name"), QString::fromLatin1(c.driver));
        prefs.setInt(QStringLiteral("ptt_method"), c.ptt);
        prefs.setInt(QStringLiteral("cw_method"), c.cw);
        if (c.speed)
            prefs.setString(QStringLiteral("cw_speed"), QString::fromLatin1(c.speed));
        RecordingRigServices services;
        // Built after the preferences are written, because the checks below expect them to be in
        // force straight after construction.
        auto rig = makeRig(services, dataDir);
        EXPECT_EQ(rig->dtrRtsKeying(), c.dtrRts) << c.driver << c.ptt << c.cw;
        EXPECT_EQ(rig->radioKeying(), c.radio);
        EXPECT_EQ(rig->routerKeying(), c.router);
        EXPECT_EQ(rig->wkusbKeying(), c.winKeyer);
        EXPECT_EQ(rig->cwSpeedWPM(), c.wordsPerMinute);
        EXPECT_EQ(rig->cwKeyer().settings().radioTextDelimiters, QString::fromLatin1(c.delimiters)) << c.driver;
    }
}

// A scripting macro with nothing Morse can send beeps; one with CW text on
// a closed rig is dropped with a beep by the fetch tick, and the tick then
// rests.
TEST(KeyerSettingsFromPrefs, MacrosReachTheKeyerThroughItsFilter)
{
    clearPreferences();
    Preferences().setInt(QStringLiteral("ptt_method"), 1);
    Preferences().setInt(QStringLiteral("cw_method"), 1);
    RecordingRigServices services;
    // Atomic, since the beep may come from another thread than the one that waits for it.
    std::atomic<int> beeps{0};
    auto rig = makeRig(services, TestEnvironment::makeTempDir(QStringLiteral("rig-keyer-macro")), [&] { ++beeps; });
    // Waits for the timer to rest after the start, so that finding it stopped later says something
    // about the macro.
    ASSERT_TRUE(TestWait::until([&] { return !rig->cwTimerRunning(); }));
    // A tab and an accented letter: nothing is left to send, so this gives the first beep and does
    // not start the timer.
    rig->sendCWMacro(QStringLiteral("\t\u00e9"));
    EXPECT_TRUE(TestWait::until([&] { return beeps == 1; }));
    EXPECT_FALSE(rig->cwTimerRunning()) << "nothing was queued";
    rig->sendCWMacro(QStringLiteral("CQ TEST"));
    // The count is cumulative: the second beep is for the dropped text. The timer is part of the
    // condition because it may stop a little after the beep.
    EXPECT_TRUE(TestWait::until([&] { return beeps == 2 && !rig->cwTimerRunning(); }));
    EXPECT_TRUE(rig->cwKeyer().queuedText().isEmpty());
}
