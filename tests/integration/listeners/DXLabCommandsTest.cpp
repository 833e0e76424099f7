/*
 * Checks the two steps between a DXLab client's bytes and the radio: DXLabCommandReader cuts reads
 * into commands, and DXLabCommands carries one out against a fake radio. The two meet in a text
 * form without the leading "<command:", such as "10>CmdGetFreq<parameters:0>", which the first
 * tests pass in directly. Queries return an answer; set commands return none and are seen in the
 * fake's list of calls. The reader keeps an unfinished command from one read to the next, so its
 * results depend on what it was given before.
 */
#include "integration/listeners/DXLabCommandReader.h"
#include "integration/listeners/DXLabCommands.h"
#include "tests/integration/listeners/FakeDXLabRadio.h"
#include "tests/support/LogCapture.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// An empty optional means that the client gets no answer. Comparing the result with a QString
// therefore checks both that there is an answer and what it says.
std::optional<QString> dxlabCommandsAnswer(DXLabCommands &commands, const char *command)
{
    return commands.carryOut(QString::fromLatin1(command));
}

} // namespace

TEST(DXLabCommandsTest, QueriesAreAnsweredFromTheRadio)
{
    FakeDXLabRadio radio;
    DXLabCommands commands(radio);
    // These names tie the radio's PKTUSB and PKTLSB to the DATA-U and DATA-L that clients use, in
    // answers as well as in set commands.
    commands.setMappedDataModes(radio.radioMappedUSBDMode(), radio.radioMappedLSBDMode());
    // Frequencies are answered in kHz with three decimals, padded on the left to the 10 characters
    // the tag announces: 14.074 MHz gives one space and 14074.000, and 1.8305 MHz gives two spaces
    // and 1830.500.
    EXPECT_EQ(dxlabCommandsAnswer(commands, "10>CmdGetFreq<parameters:0>"), QStringLiteral("<CmdFreq:10> 14074.000"));
    EXPECT_EQ(dxlabCommandsAnswer(commands, "12>CmdGetTXFreq<parameters:0>"), QStringLiteral("<CmdTXFreq:10> 14075.000"));
    radio.rxMhz = 1.8305;
    EXPECT_EQ(dxlabCommandsAnswer(commands, "10>CmdGetFreq"), QStringLiteral("<CmdFreq:10>  1830.500"));

    EXPECT_EQ(dxlabCommandsAnswer(commands, "8>CmdSplit<parameters:0>"), QStringLiteral("<CmdSplit:3>OFF"));
    radio.split = 1;
    EXPECT_EQ(dxlabCommandsAnswer(commands, "12>CmdSendSplit<parameters:0>"), QStringLiteral("<CmdSplit:2>ON"));
    // A negative value stands for an unknown split state and is answered with ERR, not OFF.
    radio.split = -1;
    EXPECT_EQ(dxlabCommandsAnswer(commands, "8>CmdSplit<parameters:0>"), QStringLiteral("<CmdSplit:3>ERR"));
    radio.transmit = 1;
    EXPECT_EQ(dxlabCommandsAnswer(commands, "9>CmdSendTx<parameters:0>"), QStringLiteral("<CmdTX:2>ON"));

    EXPECT_EQ(dxlabCommandsAnswer(commands, "11>CmdSendMode<parameters:0>"), QStringLiteral("<CmdMode:3>USB"));
    radio.setMode(QStringLiteral("PKTUSB"));
    EXPECT_EQ(dxlabCommandsAnswer(commands, "11>CmdSendMode<parameters:0>"), QStringLiteral("<CmdMode:6>DATA-U"));
    radio.setMode(QStringLiteral("PKTLSB"));
    EXPECT_EQ(dxlabCommandsAnswer(commands, "11>CmdSendMode<parameters:0>"), QStringLiteral("<CmdMode:6>DATA-L"));
    // Queries must only read. The fake's setMode changes its state without recording a call, so
    // the list is still empty here.
    EXPECT_TRUE(radio.calls().isEmpty());
}

TEST(DXLabCommandsTest, SetCommandsReachTheRadioAndAreNotAnswered)
{
    // A locale that writes 14.074,000 must not change how clients' numbers read.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FakeDXLabRadio radio;
    DXLabCommands commands(radio);
    commands.setMappedDataModes(radio.radioMappedUSBDMode(), radio.radioMappedLSBDMode());
    // One command and the single radio call it should lead to, in the wording the fake records.
    struct Case
    {
        const char *command;
        const char *call; // nullptr: nothing reaches the radio
    };
    // Clients send kHz and the radio gets MHz: "14,074.000" loses its comma and becomes 14.074000,
    // and "1407" becomes 1.407000. Text that is no number gives 0. Without a frequency tag
    // CmdSetFreq does nothing, while CmdSetFreqMode still sets the mode, with frequency 0.
    const Case cases[] = {
        {"10>CmdSetFreq<parameters:23><xcvrfreq:10>14,074.000", "freq 14.074000"},
        {"10>CmdSetFreq<parameters:23><xcvrfreq:10> 7074.000<SuppressDualVFOOperation:1>Y", "freq 7.074000"},
        {"10>CmdSetFreq<parameters:17><xcvrfreq:3>abc", "freq 0.000000"},
        {"10>CmdSetFreq<parameters:0>", nullptr},
        {"11>CmdQSXSplit<parameters:23><xcvrfreq:10> 14076.500<SuppressDualVFOOperation:1>Y", "txfreq 14.076500"},
        {"11>CmdQSXSplit<parameters:17><xcvrfreq:4>1407", "txfreq 1.407000"},
        {"10>CmdSetMode<parameters:40><xcvrmode:6>DATA-U<preservesplitanddual:1>Y", "mode PKTUSB"},
        {"10>CmdSetMode<parameters:40><xcvrmode:6>DATA-L<preservesplitanddual:1>Y", "mode PKTLSB"},
        {"10>CmdSetMode<parameters:14><xcvrmode:2>CW<x:1>Y", "mode CW"},
        // No tag after the mode: ignored.
        {"10>CmdSetMode<parameters:14><xcvrmode:2>CW", nullptr},
        {"14>CmdSetFreqMode<parameters:50><xcvrfreq:10>  3573.000<xcvrmode:6>DATA-U<preservesplitanddual:1>Y",
         "freqmode 3.573000 PKTUSB"},
        {"14>CmdSetFreqMode<parameters:30><xcvrmode:2>CW", "freqmode 0.000000 CW"},
        {"5>CmdRX<parameters:0>", "ptt OFF"},
        {"5>CmdTX<parameters:0>", "ptt ON"},
        {"9>CmdBogus1<parameters:0>", nullptr},
    };
    LogCapture log;
    for (const Case &c : cases) {
        // The same radio serves all cases and its list keeps growing, so each case is judged by
        // what it adds.
        const QStringList before = radio.calls();
        EXPECT_FALSE(dxlabCommandsAnswer(commands, c.command)) << c.command;
        const QStringList after = radio.calls();
        if (c.call) {
            // Stops the test if no call was added; last() would otherwise show the call of an
            // earlier case, or fail on an empty list.
            ASSERT_EQ(after.size(), before.size() + 1) << c.command;
            EXPECT_EQ(after.last(), QLatin1String(c.call)) << c.command;
        } else {
            EXPECT_EQ(after.size(), before.size()) << c.command;
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("QBDXLabServer:unrecognized <command:9>CmdBogus1<parameters:0>")));
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(before);
}

TEST(DXLabCommandReaderTest, ReadsAreCutIntoWholeCommands)
{
    // The reads arrive one after the other; commands are those cut from all of them together, and
    // pending is the text still held after the last one.
    struct Case
    {
        QList<QByteArray> reads;
        QStringList commands;
        QByteArray pending;
    };
    // The announced lengths decide when a command is whole. "<xcvrfreq:10>14,074.000" has 23
    // characters as <parameters:23> says; after "14,0" only 17 are there, so the reader waits. A
    // name that is complete but followed by the start of a tag, as in "CmdGetFreq<par", waits as
    // well.
    const QList<Case> cases = {
        {{"<command:10>CmdGetFreq<parameters:0><command:12>CmdGetTXFreq<parameters:0>"},
         {QStringLiteral("10>CmdGetFreq<parameters:0>"), QStringLiteral("12>CmdGetTXFreq<parameters:0>")},
         {}},
        // A command cut inside its name, its parameters or its tag waits for the rest.
        {{"<command:10>CmdGet", "Freq<parameters:0>"}, {QStringLiteral("10>CmdGetFreq<parameters:0>")}, {}},
        {{"<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,0", "74.000"},
         {QStringLiteral("10>CmdSetFreq<parameters:23><xcvrfreq:10>14,074.000")},
         {}},
        {{"<command:10>CmdGetFreq<parameters:0><comm", "and:5>CmdTX"},
         {QStringLiteral("10>CmdGetFreq<parameters:0>"), QStringLiteral("5>CmdTX")},
         {}},
        {{"<command:10>CmdGetFreq<par", "ameters:0>"}, {QStringLiteral("10>CmdGetFreq<parameters:0>")}, {}},
        {{"<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,0"}, {}, "<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,0"},
        // A command without parameters is whole at the end of its name.
        {{"<command:5>CmdTX"}, {QStringLiteral("5>CmdTX")}, {}},
        // Noise before the first command, a bare tag and empty reads carry nothing out.
        {{"noise<command:5>CmdRX", "<command:", ""}, {QStringLiteral("5>CmdRX")}, "<command:"},
        {{"<command:x>what"}, {QStringLiteral("x>what")}, {}},
    };
    for (const Case &c : cases) {
        // A new reader for each case, since text left pending by one would be put in front of the
        // next.
        DXLabCommandReader reader;
        QStringList commands;
        for (const QByteArray &read : c.reads)
            commands += reader.read(read).commands;
        EXPECT_EQ(commands, c.commands) << c.reads.join('|').toStdString();
        EXPECT_EQ(reader.pending(), c.pending) << c.reads.join('|').toStdString();
    }
}

TEST(DXLabCommandReaderTest, BadBytesAndOverlongCommandsAreDroppedAndReadingGoesOn)
{
    DXLabCommandReader reader;
    // The bytes ff and fe never occur in UTF-8. The whole read is dropped, including the command
    // name in front of them, so the next read starts clean.
    DXLabCommandReader::Result result = reader.read("<command:10>CmdGetFreq\xff\xfe");
    EXPECT_TRUE(result.notUtf8);
    EXPECT_TRUE(result.commands.isEmpty());
    EXPECT_EQ(reader.read("<command:5>CmdTX").commands, QStringList{QStringLiteral("5>CmdTX")});

    // The command announces 2000 characters and only 1100 come, so it is not whole, yet it is
    // already too long to keep. Dropping it stops a client from making the reader hold ever more
    // text.
    result = reader.read("<command:10>CmdSetFreq<parameters:2000>" + QByteArray(1100, '1'));
    EXPECT_TRUE(result.pendingDropped);
    EXPECT_TRUE(reader.pending().isEmpty());
    EXPECT_EQ(reader.read("<command:5>CmdRX").commands, QStringList{QStringLiteral("5>CmdRX")});
}
