/*
 * Checks the frequency and mode messages composed in Kenwood and Icom form, the gate that limits
 * how often an echo goes out, and the configuration bytes for a port router. Modes are passed as
 * numbers counted from 1, and each command family maps them to its own digit or byte. The router
 * tests start from a model title, turn it into a type number through the model table and look up
 * the router's code for that type.
 */
#include "rig/core/RadioModelTable.h"
#include "rig/serial/EchoCommands.h"
#include "rig/serial/PortRouter.h"

#include <gtest/gtest.h>

namespace {

// A title the model table does not know becomes -1, for which the router code is 0xFE, the same
// value some listed models have.
int modelTypeOf(const char *title) { return RadioModelTable::typeOfTitle(QLatin1String(title)).value_or(-1); }

QByteArray hexBytes(const char *text) { return QByteArray::fromHex(text); }

} // namespace

TEST(EchoCommands, KenwoodSendsTheFrequencyOrTheStatusLine)
{
    EXPECT_EQ(EchoCommands::kenwood(14025000, 1, true), QByteArray("FA00014025000;"));
    const QByteArray status = EchoCommands::kenwood(14025000, 1, false);
    EXPECT_EQ(status, QByteArray("IF00014025000      000500002030001130;"));
    EXPECT_EQ(status.size(), 38);
    const struct
    {
        const char *mode;
        char digit;
    } digits[] = {{"CW", '3'}, {"CW-R", '7'}, {"LSB", '1'}, {"LSB-D", '9'}, {"USB-D", '6'},
                  {"FM", '4'}, {"AM", '5'}, {"USB", '2'}, {"RTTY", '2'}};
    for (const auto &row : digits) {
        // Mode numbers start at 1, so the list index is raised by one: USB-D at index 12 is mode
        // 13. FM, AM and RTTY are not in this list, come out as -1 and are skipped; modes 18, 24
        // and 34 below cover the digits 4, 5 and 2.
        const int mode = int(QStringList{"CW", "CW-R", "CW Wide", "CW Narrow", "UCW", "LCW", "LSB", "LSB-D", "LSB-D2",
                                         "LSB-D3", "LSB Sync", "USB", "USB-D"}
                                 .indexOf(QLatin1String(row.mode)));
        if (mode >= 0)
            EXPECT_EQ(EchoCommands::kenwoodModeDigit(mode + 1), row.digit) << row.mode;
    }
    EXPECT_EQ(EchoCommands::kenwoodModeDigit(18), '4');
    EXPECT_EQ(EchoCommands::kenwoodModeDigit(24), '5');
    EXPECT_EQ(EchoCommands::kenwoodModeDigit(34), '2');
    // The status line carries the mode digit just before its fixed tail.
    for (const auto &[mode, digit] : {std::pair{24, '5'}, std::pair{42, '2'}}) {
        const QByteArray line = EchoCommands::kenwood(7074000, mode, false);
        EXPECT_EQ(line.size(), 38) << mode;
        EXPECT_TRUE(line.endsWith(QByteArray(1, digit) + "0001130;")) << line.constData();
    }
}

TEST(EchoCommands, IcomSendsFrequencyThenModeFrames)
{
    // The frequency frame carries 05 and five BCD bytes, the mode frame 06 and the mode byte. With
    // the last argument true only the frequency frame is built.
    const QList<QByteArray> frames = EchoCommands::icom(0x94, 14074000, 1, false);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], hexBytes("FEFE94E0050040071400FD"));
    EXPECT_EQ(frames[1], hexBytes("FEFE94E00603FD"));
    EXPECT_EQ(EchoCommands::icom(0x94, 14074000, 1, true).size(), 1);
    EXPECT_EQ(EchoCommands::icomModeByte(7), 0x00);   // LSB
    EXPECT_EQ(EchoCommands::icomModeByte(12), 0x01);  // USB
    EXPECT_EQ(EchoCommands::icomModeByte(35), 0x08);  // RTTY-R
    EXPECT_EQ(EchoCommands::icomModeByte(50), 0x17);  // DV
    EXPECT_EQ(EchoCommands::icomModeByte(51), 0x01);  // past the table
    EXPECT_TRUE(EchoCommands::compose("Yaesu", 0x94, 14074000, 1, false).isEmpty());
}

TEST(EchoCommands, AnEchoWithinATenthOfASecondIsDropped)
{
    EchoFloodGate gate;
    const auto start = EchoFloodGate::Clock::now();
    EXPECT_TRUE(gate.admit(start));
    EXPECT_FALSE(gate.admit(start + std::chrono::milliseconds(50)));
    EXPECT_FALSE(gate.admit(start + std::chrono::milliseconds(99)));
    // The wait counts from the last admitted echo and not from the last attempt: 100 ms passes
    // although 99 ms was refused, and 150 ms is then only 50 ms after the new start.
    EXPECT_TRUE(gate.admit(start + std::chrono::milliseconds(100)));
    EXPECT_FALSE(gate.admit(start + std::chrono::milliseconds(150)));
}

TEST(PortRouterProtocol, ConfigurationMessageFollowsBaudStopBitsAndDecoding)
{
    const int ic7300 = modelTypeOf("Icom IC-7300");
    ASSERT_EQ(PortRouter::microHamRadioCode(ic7300), 0x74);
    // The second and third bytes hold a divisor, low byte first: 80 04 is 1152 for 9600 baud and
    // 00 09 is 2304 for 4800, so half the speed doubles it. Without decoding the three bytes 74 94
    // 10 drop out. The fourth byte is 60 for stop bits 0 and 64 for 2.
    EXPECT_EQ(PortRouter::configurationMessage(9600, 0, true, 0x74, 0x94), hexBytes("0180046074941081"));
    EXPECT_EQ(PortRouter::configurationMessage(9600, 0, false, 0x74, 0x94), hexBytes("0180046081"));
    EXPECT_EQ(PortRouter::configurationMessage(4800, 2, false, 0xFE, 0).at(3), char(0x64));
    EXPECT_EQ(PortRouter::configurationMessage(4800, 2, false, 0xFE, 0).mid(1, 2), hexBytes("0009"));
}

TEST(PortRouterProtocol, RadioCodesCoverTheListedModelsOnly)
{
    const struct
    {
        const char *title;
        std::uint8_t code;
    } rows[] = {{"Kenwood TS-2000", 0x1C}, {"Kenwood TS-50", 0xFE}, {"Yaesu FT dx10", 0x58},
                {"Yaesu FT-450", 0x64},    {"XieGu X6100", 0x5A},  {"Flex 6300", 0xFE},
                {"Hamlib NET rigctl", 0xFE}, {"Icom IC-706MkIIG", 0x04}};
    for (const auto &row : rows)
        EXPECT_EQ(PortRouter::microHamRadioCode(modelTypeOf(row.title)), row.code) << row.title;
    EXPECT_EQ(PortRouter::microHamRadioCode(-1), 0xFE);
    EXPECT_EQ(PortRouter::requestCodeForDevice(QStringLiteral("microKEYER")), 129);
    EXPECT_EQ(PortRouter::requestCodeForDevice(QStringLiteral("digiKEYER")), 131);
    // A device name that is no known router gives 0.
    EXPECT_EQ(PortRouter::requestCodeForDevice(QStringLiteral("/dev/ttyUSB0")), 0);
}
