// The program's rig with the smaller serial families: each family's fake on
// a pty pair whose near end is listed by "qb_virtual_serial_port", the model
// chosen and the rig button pressed; the rig window and the entry panel
// follow the radio and a scripting command tunes it.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppRig.h"
#include "app/ScriptingBus.h"
#include "log/entry/LookupController.h"
#include "tests/app/RigWithoutPauses.h"
#include "tests/rig/serial/SerialFamilyTestPeers.h"
#include "tests/support/AppTestSupport.h"

#include <QDBusVariant>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

QByteArray raw(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

QString entryPanelMegahertz(AppController &app)
{
    AppEntryPanel *panel = app.entryPanel();
    return panel && panel->lookupController() ? panel->lookupController()->text(EntryField::megahertzTextField)
                                              : QString();
}

} // namespace

TEST(AppSerialFamilies, TheRigButtonOpensEachFamilyAndAScriptTunesIt)
{
    struct Row
    {
        const char *title;
        FakeSerialFamily::Table table;
        const char *mode;
        QList<QByteArray> tuned; // after "7.074 LSB"
    };
    const Row rows[] = {
        {"JRC JST-245",
         {"\r", {}, {{"H\r", "H1\r"}, {"I\r", "I10214250000\r\n"}, {"M\r", "M 20\r"}}},
         "USB",
         {"F07074000A\r", "D3\r"}},
        {"Ten-Tec Jupiter",
         {"\r",
          {{"*A", 7}, {"*B", 7}},
          {{"?V\r", "VERSION 1.00\r"},
           {"?M\r", "M11\r"},
           {"?A\r", raw({'A', 0x00, 0xD9, 0x70, 0x10, '\r'})},
           {"?S\r", "S0A96\r"}}},
         "USB",
         {raw({'*', 'A', 0x00, 0x6B, 0xF0, 0xD0, '\r'}), "*M22\r"}},
        {"Drake R8B",
         {"\r", {}, {{"ID\r", "R8B  \r"}, {"RM\r", "RM 0899\r"}, {"RF\r", " 14.25000 MHz\r"}, {"RSS\r", "S5A\r"}}},
         "USB",
         {"F07074000\r", "M2\r"}},
    };
    RigWithoutPauses withoutPauses;
    for (const Row &row : rows) {
        PtyPair pty;
        ASSERT_TRUE(pty.isReady());
        FakeSerialFamily radio(pty, row.table);
        ASSERT_TRUE(radio.isReady()) << row.title;
        clearPreferenceStore();
        Preferences().setString(QStringLiteral("qb_virtual_serial_port"), pty.near());
        AppController app;
        ASSERT_NE(app.appRig(), nullptr);
        MyRadioController &rig = app.appRig()->controller();
        // As the program's start does: the rig button is enabled once the
        // controller has started.
        rig.startRadioController();
        rig.selectRadioDriver(QString::fromLatin1(row.title));
        RigSettingsPanel *panel = rig.window()->settingsPanel();
        rig.loadControlsForRadioPortType();
        const int listed = panel->radioPortNamePopUp()->findText(pty.near());
        ASSERT_GE(listed, 0) << row.title;
        panel->radioPortNamePopUp()->setCurrentIndex(listed);
        panel->rigControlCheckBox()->click();

        RigWindow *window = rig.window();
        EXPECT_TRUE(TestWait::until([&] { return window->frequencyDisplay()->text().startsWith(QStringLiteral("14.25")); }))
            << row.title;
        EXPECT_TRUE(TestWait::until([&] { return entryPanelMegahertz(app).startsWith(QStringLiteral("14.25")); }))
            << row.title << ' ' << entryPanelMegahertz(app).toStdString();
        // The mode may come a poll later than the frequency: a reply cut in
        // two leaves the mode as it was for that poll.
        EXPECT_TRUE(TestWait::until([&] { return window->modeTextField()->text() == QString::fromLatin1(row.mode); }))
            << row.title << ' ' << window->modeTextField()->text().toStdString();

        // The bus object the program's start registers, here unregistered:
        // the command is the same call a D-Bus client's reaches.
        ScriptingBus bus(app);
        bus.SetVFOandModeCommand(QDBusVariant(QStringLiteral("7.074 LSB")));
        for (const QByteArray &command : row.tuned)
            EXPECT_TRUE(radio.waitFor(command)) << row.title << ' ' << command.toHex(' ').toStdString();
        rig.shutDown();
        rig.queues().openCloseRadio->drain();
    }
}
