// The smaller serial families through the whole rig controller: the rig
// button identifies each family's fake on a pty pair, the poll timer fills
// the rig window where the family reports frequency and mode, and a tune
// from the program reaches the radio.

#include "rig/serial/AlincoCommandSet.h"
#include "rig/serial/AorCommandSet.h"
#include "rig/serial/CollinsCommandSet.h"
#include "rig/serial/DrakeCommandSet.h"
#include "rig/serial/IcomPcrCommandSet.h"
#include "rig/serial/JrcCommandSet.h"
#include "rig/serial/RacalCommandSet.h"
#include "rig/serial/TenTecCommandSet.h"
#include "tests/rig/serial/SerialFamilyBytes.h"
#include "tests/rig/serial/SerialFamilyTestPeers.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Every family the program registers, as app/ does.
void addAllFamilies(SerialFamilyTestRig &rig)
{
    // Each call builds one command set on the rig's own port and files it under the families in
    // braces. A row of the table below whose family is not registered here would have no command
    // set to identify its radio.
    rig.addFamily<IcomPcrCommandSet>({RadioFamily::IcomPCR});
    rig.addFamily<TenTecCommandSet>({RadioFamily::TenTec});
    // One AorCommandSet object serves both families, so whatever state it holds is shared between
    // them.
    rig.addFamily<AorCommandSet>({RadioFamily::AorAscii, RadioFamily::AorAR7030});
    rig.addFamily<JrcCommandSet>({RadioFamily::JRC});
    rig.addFamily<DrakeCommandSet>({RadioFamily::Drake});
    rig.addFamily<RacalCommandSet>({RadioFamily::Racal});
    rig.addFamily<AlincoCommandSet>({RadioFamily::Alinco});
    rig.addFamily<CollinsCommandSet>({RadioFamily::Collins});
}

} // namespace

// Each row gets its own pty pair, fake and controller. At the end of a pass they are destroyed in
// reverse order, so the controller shuts down while the fake and the pair still exist.
TEST(SerialFamilyRig, EachFamilyIsIdentifiedPolledAndTuned)
{
    struct Row
    {
        const char *title;
        FakeSerialFamily::Table table;
        const char *shownFrequency; // empty: the family does not report it
        const char *shownMode;
        // Matched as whole commands with their end bytes, in no particular order and with other
        // traffic allowed between them.
        QList<QByteArray> tuned; // after asking for 7.074 MHz LSB
    };
    // Frequencies travel in each family's own form. The Ten-Tec reply carries 00 D8 AC C0, which
    // is 14200000 Hz, and 7.074 MHz goes out as 00 6B F0 D0, which is 7074000. Its commands *A and
    // *B have a fixed length of 7, because a binary frequency may itself contain the byte that
    // ends a command. AOR sends hertz in ten digits (RF0007074000), while Racal and Collins send
    // MHz with six decimals (7.074000).
    const Row rows[] = {
        {"Icom PCR-1000",
         {"\r\n", {}, {{"H1?\r\n", "\nH101"}, {"I1?\r\n", "\nI180\r\n"}}},
         "",
         "",
         {"K00007074000000000\r\n"}},
        {"Ten-Tec Jupiter",
         {"\r",
          {{"*A", 7}, {"*B", 7}},
          {{"?V\r", "VERSION 1.00\r"},
           {"?M\r", "M11\r"},
           {"?A\r", raw({'A', 0x00, 0xD8, 0xAC, 0xC0, '\r'})},
           {"?S\r", "S0A96\r"}}},
         "14.2",
         "USB",
         {raw({'*', 'A', 0x00, 0x6B, 0xF0, 0xD0, '\r'}), "*M22\r"}},
        {"AOR AR-8200",
         {"\r\n", {}, {{"VA\r\n", "OK"}, {"MD\r\n", "MD3\r\n"}, {"RX\r\n", padded("VA RF0014250000", 33, "3") + "\r\n"},
                       {"LM\r\n", "LM 80 \r\n"}}},
         "14.25",
         "USB",
         {"RF0007074000\r\n", "MD4\r\n"}},
        {"JRC JST-245",
         {"\r", {}, {{"H\r", "H1\r"}, {"I\r", "I10214250000\r\n"}, {"M\r", "M 20\r"}}},
         "14.25",
         "USB",
         {"F07074000A\r", "D3\r"}},
        {"Drake R8B",
         {"\r", {}, {{"ID\r", "R8B  \r"}, {"RM\r", "RM 0899\r"}, {"RF\r", " 14.25000 MHz\r"}, {"RSS\r", "S5A\r"}}},
         "14.25",
         "USB",
         {"F07074000\r", "M2\r"}},
        {"Racal 6790GM",
         {"\r", {}, {{"$99TD\r", "D7.02500"}, {"$99TFD\r", "F14.25000D7R20S\r"}}},
         "14.25",
         "USB",
         {"$99F7.074000\r", "$99D6\r"}},
        {"Alinco DX-77",
         {"\r", {}, {{"AL3H\r", "AL3H OK" + padded("AL~1..0014250000", 26, "\r\n")}, {"AL3G\r", "VFOA"},
                     {"AL3A1\r", "M  090\r\n"}}},
         "14.25",
         "USB",
         {"AL0A7074000\r", "AL0B7074000\r", "AL2G0\r"}},
        {"AOR-Collins DDS-2A",
         {"\r", {}, {{"D\r", "A  14250000\r\n"}}},
         "14.25",
         "",
         {"7.074000\r"}},
    };
    for (const Row &row : rows) {
        PtyPair pty;
        ASSERT_TRUE(pty.isReady());
        FakeSerialFamily radio(pty, row.table);
        // The fake must be listening before the rig button is pressed, or the identifying command
        // would go unanswered.
        ASSERT_TRUE(radio.isReady()) << row.title;
        SerialFamilyTestRig test(QString::fromLatin1(row.title));
        addAllFamilies(test);
        test.connect(pty.near());
        RigWindow *window = test.rig().window();
        // Looks at the first character only, so an empty string takes the other branch. There the
        // last entry of the row's answers must be the query that the poll repeats.
        if (*row.shownFrequency) {
            EXPECT_TRUE(TestWait::until([&] {
                // Only the start of the text is compared, so 14.25 also matches a display that
                // shows further zeros.
                return window->frequencyDisplay()->text().startsWith(QString::fromLatin1(row.shownFrequency));
            })) << row.title << ' ' << window->frequencyDisplay()->text().toStdString();
        } else {
            // Polled without a frequency: the S-meter query keeps coming.
            EXPECT_TRUE(TestWait::until([&] { return radio.received().count(row.table.answers.last().first) >= 2; }))
                << row.title;
        }
        if (*row.shownMode)
            EXPECT_EQ(window->modeTextField()->text(), QString::fromLatin1(row.shownMode)) << row.title;
        // The request is only queued here, so the loop below waits for each command to turn up in
        // the fake's log. 7.074 differs from every frequency the fakes report, so an echo of the
        // polled value cannot pass for the tune.
        test.rig().queueFrequencyAndModeString(7.074, QStringLiteral("LSB"));
        for (const QByteArray &command : row.tuned)
            EXPECT_TRUE(radio.waitFor(command)) << row.title << ' ' << command.toHex(' ').toStdString();
    }
}
