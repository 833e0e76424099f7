/*
 * Checks the helpers that deal with the operating system and the log: running a hook script,
 * finding a process by name, reading version numbers and the desktop's dark style, and writing
 * text or bytes as log lines. Scripts, a renamed program and an imitation of /proc are built in
 * temporary folders, so those tests control what the helpers see. Where the answer depends on the
 * real machine, only its form or range is checked. A LogCapture has to exist before the call whose
 * log lines are examined.
 */
#include "core/SystemQueries.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Writes an executable script into a temporary folder and returns its path. The file is closed
// before anyone runs it: closing flushes the text, and Linux refuses to execute a file that is
// still open for writing.
QString writeScript(const QString &name, const QByteArray &body)
{
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("scripts")) + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

TEST(RunScript, EmptyScriptAnswersTheErrorTextWithoutRunningAnything)
{
    LogCapture log;
    // The returned text ends with a full stop, the logged line does not.
    EXPECT_EQ(SystemQueries::runScript(QString()), QStringLiteral("runScript:error:null script."));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("runScript:error:null script")));
}

TEST(RunScript, HookGetsItsArgumentsAsGivenAndAnswersItsOutput)
{
    // The hook prints its arguments in brackets, one pair for each. The second argument holds a
    // quote, a semicolon and a command substitution; it comes back letter for letter only if no
    // shell interprets it on the way.
    const QString hook = writeScript(QStringLiteral("after-log"), "#!/bin/sh\nprintf '[%s]' \"$@\"\n");
    EXPECT_EQ(SystemQueries::runScript(hook, {QStringLiteral("K1ABC"), QStringLiteral("it's; $(rm -rf ~)")}),
              QStringLiteral("[K1ABC][it's; $(rm -rf ~)]"));
}

TEST(RunScript, HookThatRunsTooLongIsEndedWithTheTimeOutText)
{
    const QString hook = writeScript(QStringLiteral("slow"), "#!/bin/sh\nsleep 30\n");
    const QString answer = SystemQueries::runScript(hook, {QStringLiteral("x y")}, 0.3);
    // The measured time varies, so the text is fixed only up to "0."; the hook must still be
    // stopped within a second although it would sleep for 30.
    EXPECT_TRUE(answer.startsWith(QStringLiteral("runAsCommand timed out after 0.")))
        << answer.toStdString();
    // The answer quotes an argument that contains a space.
    EXPECT_TRUE(answer.endsWith(QStringLiteral(" seconds. [") + hook + QStringLiteral(" \"x y\"]")))
        << answer.toStdString();
}

TEST(RunScript, HookThatCannotStartAnswersTheExceptionLine)
{
    LogCapture log;
    const QString notExecutable = TestEnvironment::makeTempDir(QStringLiteral("scripts")) + QStringLiteral("/plain");
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho hi\n");
    file.close();
    // Without the execute permission the start itself fails, which is a different path from a hook
    // that runs and reports an error.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString answer = SystemQueries::runScript(notExecutable);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("runScript:Exception:["))) << answer.toStdString();
    // The reason between the first brackets comes from the system and is not compared.
    EXPECT_TRUE(answer.endsWith(QStringLiteral("] script:[") + notExecutable + QStringLiteral("]")));
    EXPECT_TRUE(log.lines().contains(answer));
}

TEST(AppIsRunning, FindsARunningProgramByItsExactName)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("apps"));
    const QString program = folder + QStringLiteral("/VlmrProbeApp");
    // A process takes its name from the program file, so a copy of sleep under an unusual name
    // gives a process that is unlikely to exist otherwise. QFile::copy carries the execute
    // permission over.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess running;
    running.start(program, {QStringLiteral("30")});
    // Until the process has started there is nothing to find.
    ASSERT_TRUE(running.waitForStarted());

    LogCapture log;
    EXPECT_TRUE(SystemQueries::appIsRunning(QStringLiteral("VlmrProbeApp"), true));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("appIsRunning:VlmrProbeApp Version (null) is running")));
    // The name is compared with its case.
    EXPECT_FALSE(SystemQueries::appIsRunning(QStringLiteral("vlmrprobeapp"), false));
    EXPECT_FALSE(SystemQueries::appIsRunning(QString(), false));

    running.kill();
    // Collects the ended process. Until then Linux keeps it listed in /proc under its name, and
    // the check below could still find it.
    running.waitForFinished();
    EXPECT_FALSE(SystemQueries::appIsRunning(QStringLiteral("VlmrProbeApp"), false));
}

TEST(AppIsRunning, LongNamesAreMatchedByTheProgramFileName)
{
    const QString proc = TestEnvironment::makeTempDir(QStringLiteral("proc"));
    // The folder stands for process 4242. "self" is an entry that /proc has too but that is no
    // process number.
    QDir().mkpath(proc + QStringLiteral("/4242"));
    QDir().mkpath(proc + QStringLiteral("/self"));
    QFile comm(proc + QStringLiteral("/4242/comm"));
    ASSERT_TRUE(comm.open(QIODevice::WriteOnly));
    // Linux keeps at most 15 characters of a process name, so the 19 of "SatelliteTrackerPro" are
    // cut to these.
    comm.write("SatelliteTracke\n");
    comm.close();
    QFile commandLine(proc + QStringLiteral("/4242/cmdline"));
    ASSERT_TRUE(commandLine.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first. The 38 bytes are 28 for the path, 7 for the option, two separators and the literal's
    // own closing zero.
    commandLine.write(QByteArray("/opt/sat/SatelliteTrackerPro\0--quiet\0", 38));
    commandLine.close();

    // The full name is found only through the last part of the path in cmdline, while the
    // shortened one in the next row matches comm directly.
    EXPECT_TRUE(SystemQueries::appIsRunning(QStringLiteral("SatelliteTrackerPro"), false, proc));
    EXPECT_TRUE(SystemQueries::appIsRunning(QStringLiteral("SatelliteTracke"), false, proc));
    // Neither a later argument nor a folder in the path counts as the program's name.
    EXPECT_FALSE(SystemQueries::appIsRunning(QStringLiteral("--quiet"), false, proc));
    EXPECT_FALSE(SystemQueries::appIsRunning(QStringLiteral("sat"), false, proc));
}

TEST(SystemVersion, TriplesParseAndUnknownGivesZeros)
{
    struct Case
    {
        const char *text;
        int major, minor, patch;
    };
    // Missing parts become 0, "04" reads as 4, and a part ends at the first character that is no
    // digit, so "0-18-amd64" gives 0.
    const Case cases[] = {{"12", 12, 0, 0}, {"12.5", 12, 5, 0}, {"24.04.1", 24, 4, 1},
                          {"6.1.0-18-amd64", 6, 1, 0}, {"unknown", 0, 0, 0}, {"", 0, 0, 0}};
    for (const Case &c : cases) {
        // Starting at -1 reveals an output that was not written, which 0 would hide.
        int major = -1, minor = -1, patch = -1;
        SystemQueries::parseVersionTriple(QString::fromLatin1(c.text), &major, &minor, &patch);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(patch, c.patch) << c.text;
    }
    int major = -1, minor = -1, patch = -1;
    SystemQueries::getOSVersion(&major, &minor, &patch);
    EXPECT_GE(major, 0);
    EXPECT_GE(minor, 0);
    EXPECT_GE(patch, 0);
}

TEST(DarkStyle, FollowsTheDesktopColourSchemeOrADarkTheme)
{
    // Either setting is enough to make the style dark. The values carry single quotes as gsettings
    // prints them, and "Dark" alone shows that case does not matter.
    EXPECT_TRUE(SystemQueries::isDarkStyle(QStringLiteral("'prefer-dark'"), QStringLiteral("'Adwaita'")));
    EXPECT_TRUE(SystemQueries::isDarkStyle(QStringLiteral("'default'"), QStringLiteral("'Adwaita-dark'")));
    EXPECT_TRUE(SystemQueries::isDarkStyle(QString(), QStringLiteral("Dark")));
    EXPECT_FALSE(SystemQueries::isDarkStyle(QStringLiteral("'prefer-light'"), QStringLiteral("'Adwaita'")));
    EXPECT_FALSE(SystemQueries::isDarkStyle(QString(), QString()));
}

TEST(DarkStyle, AnUnsetPreferenceIsLight)
{
    // The memory backend ignores the user's stored settings, so the schema's default is read
    // whatever desktop runs the test. The variable is removed afterwards, as it would otherwise
    // affect later tests in this process.
    qputenv("GSETTINGS_BACKEND", "memory");
    EXPECT_FALSE(SystemQueries::systemDarkStyle());
    qunsetenv("GSETTINGS_BACKEND");
}

TEST(VersionText, IsTheVersionWithAV)
{
    const QString text = SystemQueries::displayLongVersionString();
    EXPECT_TRUE(text.startsWith(QLatin1Char('v')));
    EXPECT_GT(text.size(), 1);
}

TEST(DisplayOutput, EachLineBecomesALogLine)
{
    LogCapture log;
    SystemQueries::displayOutput(QStringLiteral("first\n\nthird"));
    // The empty line in the middle is kept as an empty log line.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")}));
}

TEST(LogBinary, TwoBytesGiveTheIndexHexAndCharacterLines)
{
    LogCapture log;
    SystemQueries::logBinary(QByteArray("\x41\x0D", 2));
    // Index, hex value and character take three columns each, so the three lines stay aligned.
    // 0x0D cannot be printed and appears as a dot.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("logBinary: size: 002 message: [00 01 ]"),
                                        QStringLiteral("logBinary: size: 002 message: [41 0D ]"),
                                        QStringLiteral("logBinary: size: 002 message: [A  .  ]"),
                                        QStringLiteral("---------------------------------------------")}));
}

TEST(LogBinary, NoBytesStillGiveTheSeparator)
{
    LogCapture log;
    // A null pointer is accepted together with size 0, and the three message lines are still
    // written.
    SystemQueries::logBinary(0, nullptr);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("logBinary: size: 000 message: []"),
                                        QStringLiteral("logBinary: size: 000 message: []"),
                                        QStringLiteral("logBinary: size: 000 message: []"),
                                        QStringLiteral("---------------------------------------------")}));
}

TEST(LogBinary, LongDatagramIsWrittenWholeWithThreeDigitIndexes)
{
    QByteArray bytes(150, '\0');
    // The values run from 0x7A past 0xFF and wrap round to 0x0F, so printable, control and high
    // bytes all occur.
    for (int index = 0; index < bytes.size(); ++index)
        bytes[index] = static_cast<char>(0x7A + index); // crosses 0x7F and 0x80
    LogCapture log;
    SystemQueries::logBinary(bytes);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 4);
    const QString prefix = QStringLiteral("logBinary: size: 150 message: [");
    QString indexTail;
    for (int index = 98; index < 150; ++index)
        indexTail += QString::number(index) + QLatin1Char(' ');
    EXPECT_TRUE(lines[0].endsWith(indexTail + QLatin1Char(']')));
    EXPECT_TRUE(lines[0].startsWith(prefix + QStringLiteral("00 01 02 ")));
    // Indexes 0 to 99 take two digits and a space, the other 50 take three digits and a space, and
    // the bracket adds one: 300 + 200 + 1. From index 100 on, this line is therefore no longer
    // aligned with the other two.
    EXPECT_EQ(lines[0].size(), prefix.size() + 100 * 3 + 50 * 4 + 1);
    EXPECT_EQ(lines[1].size(), prefix.size() + 150 * 3 + 1);
    // Bytes from 0x80 up are negative where char is signed; they must still print as two digits
    // and not as a sign-extended number.
    EXPECT_TRUE(lines[1].startsWith(prefix + QStringLiteral("7A 7B 7C 7D 7E 7F 80 81 ")));
    EXPECT_TRUE(lines[2].startsWith(prefix + QStringLiteral("z  {  |  }  ~  .  .  .  ")));
    EXPECT_EQ(lines[2].size(), prefix.size() + 150 * 3 + 1);
}

} // namespace
