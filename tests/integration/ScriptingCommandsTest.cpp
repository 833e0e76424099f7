// The scripting commands' checks of their direct parameter, and what each
// hands to the delegate.

#include "integration/ScriptingCommandHost.h"
#include "integration/ScriptingCommands.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QTimeZone>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Passes direct parameters to the scripting commands as QVariant values and checks both the
// ScriptResult that goes back to the script and the calls recorded by the host. The fixture gives
// each test a new host with an empty list, so leftovers from other tests cannot show up. A
// parameter of the wrong shape yields an error text and no host call. A record or line the host
// cannot store still counts as success and is noted only in the log, which is why several tests
// read a LogCapture too.
struct RecordingScriptHost : ScriptingCommandHost
{
    QStringList calls;
    // The answer of logString and importOneADIFRecord; false plays a host that could not store
    // what it was given.
    bool storeLines = true;
    // The text entries leave dates out, so export and setLogTimeOn keep them here. Each export
    // overwrites both start and end, also with invalid dates, so a test sees the values of the
    // latest export only.
    QDateTime start, end, timeOn;
    QVariantMap clusterLine;

    void add(const QString &call) { calls.append(call); }
    bool logQSO() override { add(QStringLiteral("logQSO")); return true; }
    bool reloadLog() override { add(QStringLiteral("reloadLog")); return true; }
    bool lookupQSO(const QString &call) override { add(QStringLiteral("lookupQSO:") + call); return true; }
    void setModeMappingCommand(const QString &radio, const QString &log) override
    {
        // Passing both strings to one arg call fills the two places in a single pass, so a percent
        // sign in radio cannot be taken for the place of log.
        add(QStringLiteral("modeMapping:%1:%2").arg(radio, log));
    }
    // The call is recorded whether or not it is refused. A text in fileRefusal makes it fail and
    // is handed out through refusal, which has to point to a string because it is written on
    // success too.
    bool ExportADIFCommand(const QString &path, const QDateTime &startDate, const QDateTime &endDate, bool stamp,
                           QString *refusal) override
    {
        start = startDate;
        end = endDate;
        add(QStringLiteral("export:%1:%2").arg(path, QLatin1String(stamp ? "YES" : "NO")));
        *refusal = fileRefusal;
        return fileRefusal.isEmpty();
    }
    // Follows the same rule as the export: record first, then answer from fileRefusal.
    bool confirmAdif(const QString &path, QString *refusal) override
    {
        add(QStringLiteral("confirm:") + path);
        *refusal = fileRefusal;
        return fileRefusal.isEmpty();
    }
    // What the host answers a file it refuses; empty: the file is taken.
    QString fileRefusal;
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override
    {
        // arg prints a double in its short form, so 14.074 appears as 14.074 without trailing
        // zeros.
        add(QStringLiteral("tune:%1:%2").arg(megahertz).arg(mode));
    }
    void queueSplitkHz(double kilohertz) override { add(QStringLiteral("split:%1").arg(kilohertz)); }
    void setLogTimeOn(const QDateTime &date) override { timeOn = date; add(QStringLiteral("timeOn")); }
    void setLogTimeOff(const QDateTime &) override { add(QStringLiteral("timeOff")); }
    void SetVFOLoggingOffsetCommand(const QString &offset) override { add(QStringLiteral("offset:") + offset); }
    void setPTTQueued(const QString &state) override { add(QStringLiteral("ptt:") + state); }
    void sendCWMacro(const QString &macro) override { add(QStringLiteral("cw:") + macro); }
    void setRadioVolume(double volume) override { add(QStringLiteral("volume:%1").arg(volume)); }
    void setRstSent(const QString &text) override { add(QStringLiteral("rstSent:") + text); }
    void setRstReceived(const QString &text) override { add(QStringLiteral("rstReceived:") + text); }
    void setRCVD(const QString &text) override { add(QStringLiteral("rcvd:") + text); }
    void setGRID(const QString &text) override { add(QStringLiteral("grid:") + text); }
    void setNOTE(const QString &text) override { add(QStringLiteral("note:") + text); }
    void setPOWER(const QString &text) override { add(QStringLiteral("power:") + text); }
    void setLogFrequency(const QString &text) override { add(QStringLiteral("frequency:") + text); }
    void setLogMode(const QString &text) override { add(QStringLiteral("mode:") + text); }
    // Keeps the whole map besides the entry, so that a test can look at single keys.
    void processExternalClusterLine(const QVariantMap &line) override { clusterLine = line; add(QStringLiteral("line")); }
    bool logString(const QString &line) override { add(QStringLiteral("logString:") + line); return storeLines; }
    bool importOneADIFRecord(const QString &record, bool sort, bool address) override
    {
        add(QStringLiteral("import:%1:%2:%3").arg(record).arg(sort).arg(address));
        return storeLines;
    }
    void lotwConfirmations() override { add(QStringLiteral("lotw")); }
    void eqslConfirmations() override { add(QStringLiteral("eqsl")); }
};

// Makes a QVariant that holds a QString, the type the commands accept; the wrong-type checks build
// their QVariant from a number or a bool instead.
QVariant text(const char *value) { return QVariant(QString::fromUtf8(value)); }

class ScriptingCommandsTest : public ::testing::Test
{
protected:
    // Declared before commands, which is built from it.
    RecordingScriptHost host;
    ScriptingCommands commands{host};
};

TEST_F(ScriptingCommandsTest, TwoWordCommandsSplitAtEverySingleBlank)
{
    EXPECT_FALSE(commands.SetVFOandModeCommand(text("14.074 FT8")).failed());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("tune:14.074:FT8")});

    struct Case
    {
        const char *parameter;
        const char *error;
    };
    // Two blanks in a row make three parts, 14.074, an empty one and FT8, and no blank makes one;
    // both are a wrong count. A blank at the end makes exactly two parts with the second empty, so
    // the count passes and the empty part is reported.
    const Case cases[] = {
        {"14.074  FT8", "setVFOandModeCommand:parameter error - wrong number of parameters"},
        {"14.074", "setVFOandModeCommand:parameter error - wrong number of parameters"},
        {"14.074 ", "setVFOandModeCommand:parameter error - nil parameter"},
    };
    for (const Case &c : cases) {
        // A new capture for each case, so a message from an earlier case cannot satisfy the check.
        LogCapture log;
        const ScriptResult result = commands.SetVFOandModeCommand(text(c.parameter));
        EXPECT_EQ(result.errorNumber, 6) << c.parameter;
        EXPECT_EQ(result.errorText, QString::fromUtf8(c.error)) << c.parameter;
        EXPECT_TRUE(log.contains(QStringLiteral("setVFOandModeCommand:bad parameter")));
    }
    // A number is refused even though its value would be a usable frequency: the parameter has to
    // be text.
    const ScriptResult wrongType = commands.SetVFOandModeCommand(QVariant(14.074));
    EXPECT_EQ(wrongType.errorText, QStringLiteral("setVFOandModeCommand:parameter error - wrong type"));

    // The count is checked before the parts are: the double blank leaves an empty part here too,
    // but the error names the number of parameters.
    EXPECT_EQ(commands.SetModeMappingCommand(text("USB  PSK31")).errorText,
              QStringLiteral("setModeMappingCommand:parameter error = wrong number of parameters"));
    EXPECT_EQ(commands.SetModeMappingCommand(text(" PSK31")).errorText,
              QStringLiteral("setModeMappingCommand:parameter error - nil parameter"));
    // Differs from SetVFOandModeCommand: a number yields no error, but it does not reach the host
    // either, as the unchanged size below shows.
    EXPECT_FALSE(commands.SetModeMappingCommand(QVariant(3)).failed()) << "another type is let pass";
    EXPECT_EQ(host.calls.size(), 1) << "a refused command does nothing";
    EXPECT_FALSE(commands.SetModeMappingCommand(text("USB PSK31")).failed());
    EXPECT_EQ(host.calls.last(), QStringLiteral("modeMapping:USB:PSK31"));
}

TEST_F(ScriptingCommandsTest, SplitTakesOneWord)
{
    EXPECT_FALSE(commands.SetSplitKhzCommand(text("5")).failed());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("split:5")});
    // Two words are a wrong count, while an empty text is reported as a nil parameter. The integer
    // 5 is refused although the text 5 was accepted.
    EXPECT_EQ(commands.SetSplitKhzCommand(text("5 1")).errorText,
              QStringLiteral("setSplitKhzCommand:parameter error - wrong number of parameters"));
    EXPECT_EQ(commands.SetSplitKhzCommand(text("")).errorText,
              QStringLiteral("setSplitKhzCommand:parameter error - nil parameter"));
    EXPECT_EQ(commands.SetSplitKhzCommand(QVariant(5)).errorText,
              QStringLiteral("setSplitKhzCommand:parameter error - wrong type"));
    EXPECT_EQ(host.calls.size(), 1);
}

TEST_F(ScriptingCommandsTest, LogTimesTakeAUtcDate)
{
    EXPECT_FALSE(commands.SetLogTimeOn(text("2024-03-05 12:34:56")).failed());
    // The text names no time zone; it has to be read as UTC, or the result would shift with the
    // zone of the machine.
    EXPECT_EQ(host.timeOn, QDateTime(QDate(2024, 3, 5), QTime(12, 34, 56), Qt::UTC));
    LogCapture log;
    // The text has the right pattern, but there is no month 13. The script gets a general error
    // and the log keeps the text itself.
    EXPECT_EQ(commands.SetLogTimeOn(text("2024-13-05 12:34:56")).errorText,
              QStringLiteral("setLogTimeOn:parameter error - invalid date"));
    EXPECT_TRUE(log.contains(QStringLiteral("SetLogTimeOn:invalid time string:[2024-13-05 12:34:56]")));
    EXPECT_EQ(commands.SetLogTimeOff(text("")).errorText, QStringLiteral("setLogTimeOff:parameter error - nil parameter"));
    EXPECT_EQ(commands.SetLogTimeOff(QVariant(1)).errorText, QStringLiteral("setLogTimeOff:parameter error - wrong type"));
    // Only the first, valid date came through; none of the refused ones left an entry, neither for
    // time on nor for time off.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("timeOn")});
}

TEST_F(ScriptingCommandsTest, ExportReadsPathDatesAndStampFlag)
{
    // With two parts the second is the stamp flag, so 1 gives YES and no dates are set. The tilde
    // is replaced by the home folder before the host sees the path.
    commands.ExportADIFCommand(text("~/out.adi,1"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("export:%1/out.adi:YES").arg(QDir::homePath()));
    EXPECT_FALSE(host.start.isValid());

    // Four parts are path, start, end and flag. The empty second part leaves the start invalid,
    // while the end is still read, as UTC.
    commands.ExportADIFCommand(text("/tmp/a.adi,,2024-02-01 00:00:00,0"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("export:/tmp/a.adi:NO"));
    EXPECT_FALSE(host.start.isValid());
    EXPECT_EQ(host.end, QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC));

    // Two parts: the date is read as the flag, and it holds a 1.
    commands.ExportADIFCommand(text("/tmp/a.adi,2024-01-01 00:00:00"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("export:/tmp/a.adi:YES"));
    EXPECT_FALSE(host.start.isValid());
    EXPECT_FALSE(host.end.isValid());

    // The fifth part makes the count differ from four, so the 1 in fourth place is not read as a
    // flag and the stamp stays NO. The dates are used all the same.
    commands.ExportADIFCommand(text("/tmp/a.adi,2024-01-01 00:00:00,2024-02-01 00:00:00,1,extra"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("export:/tmp/a.adi:NO")) << "the flag only with exactly four parts";
    EXPECT_TRUE(host.start.isValid());

    LogCapture log;
    // A text of many commas writes a line for each parameter the command takes, not for each comma.
    commands.ExportADIFCommand(QVariant(QStringLiteral("/tmp/a.adi") + QString(100000, QLatin1Char(','))));
    // The 100000 commas make 100001 parts. Four are used and logged with a line each, and one more
    // line tells of the other 99997, which gives five.
    EXPECT_EQ(log.count(QStringLiteral("ExportADIFCommand: ")), 5);
    EXPECT_TRUE(log.contains(QStringLiteral("ExportADIFCommand: 99997 more parameters not used")));
    EXPECT_EQ(commands.ExportADIFCommand(QVariant(7)).errorText,
              QStringLiteral("exportADIFCommand:Expected 1 2, 3 or 4 parameters separated by commas"));
    EXPECT_TRUE(log.contains(QStringLiteral("ExportADIFCommand: Expected String parameter, got int")));
}

TEST_F(ScriptingCommandsTest, ConfirmTakesOnePath)
{
    // The comma separates parameters here as well, so a path that contains one is refused as two.
    EXPECT_EQ(commands.ConfirmADIFCommand(text("a.adi,b.adi")).errorText,
              QStringLiteral("confirmADIFCommand:parameter error - wromng number of parameters"));
    EXPECT_EQ(commands.ConfirmADIFCommand(text("")).errorText,
              QStringLiteral("confirmADIFCommand:parameter error - nil parameter"));
    EXPECT_EQ(commands.ConfirmADIFCommand(QVariant(true)).errorText,
              QStringLiteral("confirmADIFCommand:parameter error - wrong type"));
    // The three refusals above ended before the host was asked.
    EXPECT_TRUE(host.calls.isEmpty());
    commands.ConfirmADIFCommand(text("~/lotw.adi"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("confirm:%1/lotw.adi").arg(QDir::homePath()));
}

// A file the host refuses at once (a device, a pipe, a folder) answers the
// caller an error with the host's reason, not success.
TEST_F(ScriptingCommandsTest, FilesTheHostRefusesAnswerAnErrorWithTheReason)
{
    // While fileRefusal is empty both commands succeed with ordinary paths, so the errors below
    // stem from the host's answer.
    EXPECT_FALSE(commands.ConfirmADIFCommand(text("/tmp/ok.adi")).failed());
    EXPECT_FALSE(commands.ExportADIFCommand(text("/tmp/ok.adi")).failed());
    host.fileRefusal = QStringLiteral("/dev/zero is not a regular file and was not read.");
    const ScriptResult confirm = commands.ConfirmADIFCommand(text("/dev/zero"));
    EXPECT_EQ(confirm.errorNumber, ScriptResult::wrongArguments);
    // The command puts its name and a colon in front of the host's reason, which is otherwise
    // passed on word for word.
    EXPECT_EQ(confirm.errorText, QStringLiteral("confirmADIFCommand:/dev/zero is not a regular file and was not read."));
    host.fileRefusal = QStringLiteral("/tmp is a folder, not a file.");
    // The flag is split off first, so the reason concerns the folder /tmp and not the text /tmp,1.
    EXPECT_EQ(commands.ExportADIFCommand(text("/tmp,1")).errorText,
              QStringLiteral("exportADIFCommand:/tmp is a folder, not a file."));
}

TEST_F(ScriptingCommandsTest, TextCommandsPassTheirTextAndRefuseOtherTypes)
{
    struct Case
    {
        // A pointer to a member function: the commands in the table share one signature, so a
        // single loop can test them all. A new text command needs only a row here.
        ScriptResult (ScriptingCommands::*command)(const QVariant &);
        const char *call;
        const char *wrongType;
    };
    const Case cases[] = {
        {&ScriptingCommands::SetRSTS, "rstSent:59", "setRSTS:parameter error - wrong type"},
        {&ScriptingCommands::SetRSTR, "rstReceived:59", "setRSTR:parameter error - wrong type"},
        {&ScriptingCommands::SetRCVD, "rcvd:59", "setRCVD:parameter error - wrong type"},
        {&ScriptingCommands::SetGRID, "grid:59", "setGRID:parameter error - wrong type"},
        {&ScriptingCommands::SetNOTE, "note:59", "setNOTE:parameter error - wrong type"},
        {&ScriptingCommands::SetPOWER, "power:59", "setPOWER:parameter error - wrong type"},
        {&ScriptingCommands::SetLogFrequency, "frequency:59", "setLogFrequency:parameter error - wrong type"},
        {&ScriptingCommands::SetLogMode, "mode:59", "setLogMode:parameter error - wrong type"},
        {&ScriptingCommands::SetPTTCommand, "ptt:59", "setPTTCommand:parameter error - wrong type"},
        {&ScriptingCommands::SetVFOLoggingOffsetCommand, "offset:59", "setVFOLoggingOffsetCommand:parameter error - wrong type"},
        {&ScriptingCommands::SetRadioVolumeCommand, "volume:59", "setRadioVolumeCommand:parameter error - wrong type"},
        {&ScriptingCommands::SendCWCommand, "cw:59", "sendCWCommand:parameter error - wrong type"},
        {&ScriptingCommands::LookupQSOCommand, "lookupQSO:59", "lookupQSOCommand:parameter error - wrong type"},
    };
    for (const Case &c : cases) {
        host.calls.clear();
        // The parentheses around commands.*c.command are required, because a call binds tighter
        // than the .* operator. The integer 59 is refused and the text 59 accepted below, so the
        // type alone makes the difference.
        const ScriptResult refused = (commands.*c.command)(QVariant(59));
        EXPECT_EQ(refused.errorNumber, 6) << c.call;
        EXPECT_EQ(refused.errorText, QString::fromUtf8(c.wrongType));
        EXPECT_TRUE(host.calls.isEmpty()) << c.call;
        EXPECT_FALSE((commands.*c.command)(text("59")).failed());
        EXPECT_EQ(host.calls, QStringList{QString::fromUtf8(c.call)});
    }
}

TEST_F(ScriptingCommandsTest, ProcessSpotNamesTheScriptAsSource)
{
    // The line itself contains SOURCE=Cluster. That must not replace the source Script, and the
    // line has to arrive with its text and its runs of blanks unchanged.
    commands.ProcessSpot(text("DX de K1ABC:     14025.0  SOURCE=Cluster  CW 599   1200Z"));
    EXPECT_EQ(host.clusterLine.value(QStringLiteral("source")).toString(), QStringLiteral("Script"));
    EXPECT_EQ(host.clusterLine.value(QStringLiteral("line")).toString(),
              QStringLiteral("DX de K1ABC:     14025.0  SOURCE=Cluster  CW 599   1200Z"));
    EXPECT_EQ(commands.ProcessSpot(QVariant(1)).errorText, QStringLiteral("processSpot:parameter error - wrong type"));
}

TEST_F(ScriptingCommandsTest, RecordsAndLinesThatAreNotStoredAreOnlyLogged)
{
    // Empty and wrongly typed parameters are errors for the script and stop before the host,
    // unlike the records below, which the host itself turns down.
    EXPECT_EQ(commands.ImportADIFCommand(text("")).errorText,
              QStringLiteral("importADIFCommand:parameter error - nil parameter"));
    EXPECT_EQ(commands.LogString(text("")).errorText, QStringLiteral("logString:parameter error - nil parameter"));
    EXPECT_EQ(commands.LogString(QVariant(2)).errorText, QStringLiteral("logString:parameter error - wrong type"));
    EXPECT_TRUE(host.calls.isEmpty());

    // From here the host answers false, yet both commands report success: a script learns nothing
    // of the failure, and only the log names the text concerned.
    host.storeLines = false;
    LogCapture log;
    EXPECT_FALSE(commands.ImportADIFCommand(text("<call:4>K1AB<eor>")).failed());
    // The trailing 1:1 shows that the command asks for both sort and address.
    EXPECT_EQ(host.calls.last(), QStringLiteral("import:<call:4>K1AB<eor>:1:1"));
    EXPECT_TRUE(log.contains(QStringLiteral("ImportADIFCommand:Error parsing ADIF:[<call:4>K1AB<eor>]")));
    EXPECT_FALSE(commands.LogString(text("x\ty")).failed());
    // The tab is logged as it came, so the text in the log matches the line the script sent.
    EXPECT_TRUE(log.contains(QStringLiteral("LogString:Error parsing log string:[x\ty]")));
}

} // namespace
