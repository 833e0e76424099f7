/*
 * Checks how rig settings pass between the preference store and a RigPreferences object: defaults
 * for missing or bad values, what a write leaves out, and which key supplies the port name. Every
 * test starts from a cleared store, reads preferences into the object, then examines the object,
 * the store or the captured log.
 */
#include "rig/core/RigPreferences.h"

#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

class RigPreferencesTest : public ::testing::Test
{
protected:
    // Preferences outlive a test, so a value left by one could otherwise hide a default in the
    // next.
    void SetUp() override { clearPreferences(); }
};

TEST_F(RigPreferencesTest, DefaultsWithNoPreferences)
{
    RigPreferences rig;
    rig.read(Preferences());
    EXPECT_EQ(rig.portType(), 0);
    for (const char *on : {"dtr_state", "rts_state", "allow_qsx_tuning", "auto_tune_mode_first",
                           "send_icom_filter_width_state", "requires_icom_echo"})
        EXPECT_TRUE(rig.boolValue(QString::fromLatin1(on))) << on;
    EXPECT_FALSE(rig.rigControlOn());
    EXPECT_EQ(rig.text(QStringLiteral("split_delay")), QStringLiteral("100.0"));
    EXPECT_EQ(rig.echoBaud(), 9600);
    EXPECT_FALSE(rig.has(QStringLiteral("icom_address"))) << "the field keeps its text";
}

TEST_F(RigPreferencesTest, BadValuesFallBackToDefaultsWithALogLine)
{
    Preferences prefs;
    prefs.setInt(QStringLiteral("radioport_type"), 9);
    prefs.setString(QStringLiteral("split_delay"), QStringLiteral("soon"));
    prefs.setString(QStringLiteral("dtr_state"), QStringLiteral("maybe"));
    // The capture starts before read() so that the lines logged during the read are in it.
    LogCapture log;
    RigPreferences rig;
    rig.read(prefs);
    EXPECT_EQ(rig.portType(), 0);
    EXPECT_EQ(rig.text(QStringLiteral("split_delay")), QStringLiteral("100.0"));
    EXPECT_TRUE(rig.boolValue(QStringLiteral("dtr_state")));
    EXPECT_TRUE(log.contains(QStringLiteral("port type 9 is unknown")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"split_delay\" holds \"soon\"")));
}

TEST_F(RigPreferencesTest, SerialPortNameIsWrittenOnlyWithRigControlOn)
{
    Preferences prefs;
    RigPreferences rig;
    rig.read(prefs);
    rig.set(QStringLiteral("port_name"), QStringLiteral("/dev/ttyUSB0"));
    rig.write(prefs);
    // Rig control is still off at this write, so the serial port name is held back while the other
    // settings go out.
    EXPECT_FALSE(prefs.contains(QStringLiteral("radio_serial_port_name")));
    EXPECT_TRUE(prefs.contains(QStringLiteral("split_delay")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("ptt_method"))) << "written by its own control";

    rig.set(QStringLiteral("vfo_enabled_state"), true);
    rig.write(prefs);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("radio_serial_port_name")), QStringLiteral("/dev/ttyUSB0"));

    // With port type 4 the name goes to radio_tcp_address although rig control is off again; the
    // switch does not hold this one back.
    rig.set(QStringLiteral("vfo_enabled_state"), false);
    rig.set(QStringLiteral("radioport_type"), 4);
    rig.set(QStringLiteral("port_name"), QStringLiteral("127.0.0.1:4532"));
    rig.write(prefs);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("radio_tcp_address")), QStringLiteral("127.0.0.1:4532"));
}

TEST_F(RigPreferencesTest, PortNameIsReadFromTheKeyOfThePortType)
{
    Preferences prefs;
    prefs.setInt(QStringLiteral("radioport_type"), 3);
    prefs.setString(QStringLiteral("sunsdr_tci_port_name"), QStringLiteral("ExpertSDR3"));
    // The serial name is stored too, so that reading the wrong key would return /dev/ttyUSB1 and
    // fail.
    prefs.setString(QStringLiteral("radio_serial_port_name"), QStringLiteral("/dev/ttyUSB1"));
    RigPreferences rig;
    rig.read(prefs);
    EXPECT_EQ(rig.portName(), QStringLiteral("ExpertSDR3"));
}
