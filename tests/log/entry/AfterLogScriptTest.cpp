/*
 * Checks how the user's script is found, started, timed and reported after a contact is logged.
 * Small shell scripts are written into the fixture's folder, and what they leave there shows which
 * arguments and which temporary file they saw. Most checks log a contact through the panel and
 * drain the script's queue before reading the results, since the script runs on that queue and not
 * on the main thread. Failures are read from the captured log, together with proof that the
 * contact itself was kept.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/AfterLogActions.h"
#include "log/entry/AfterLogScript.h"
#include "tests/support/LogCapture.h"

#include <QFile>

#include <atomic>
#include <cstdlib>

using Field = EntryField;

namespace {

// The script runs with TMPDIR pointing at a folder of the test's own, so the
// temporary ADIF file can be watched.
class AfterLogScriptTest : public EntryPanelFixture
{
protected:
    void SetUp() override
    {
        EntryPanelFixture::SetUp();
        temporary = TestEnvironment::makeTempDir(QStringLiteral("script-tmp"));
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.toUtf8());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTmp);
        EntryPanelFixture::TearDown();
    }

    // A script that writes its argument count and each argument, NUL-ended,
    // to "arguments" beside itself, and lists the temporary folder.
    void writeRecordingScript(const QString &name, const QByteArray &extra = QByteArray())
    {
        // The shell's printf repeats its format for each argument, so the count comes first and
        // every argument after it gets its own NUL. Spaces and line breaks inside an argument thus
        // survive. The ls runs within the script, so it catches the temporary file while that
        // still exists.
        writeScript(name, "printf '%s\\0' \"$#\" \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                          "ls \"$TMPDIR\" > \"$(dirname \"$0\")/temporary\"\n"
                              + extra);
    }
    // Without the execute permission the file is still written and readable, which lets a test
    // show that such a file is passed over.
    void writeScript(const QString &name, const QByteArray &body, bool executable = true)
    {
        QFile script(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                         : QFile::ReadOwner | QFile::WriteOwner);
    }
    // An empty list means the script left no file, which the tests take as a script that did not
    // run.
    QList<QByteArray> recordedArguments() const
    {
        QFile file(folder + QStringLiteral("/arguments"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> values = file.readAll().split('\0');
        // The text ends with a NUL, so split leaves an empty piece at the end: "2", "a", "b" would
        // come back as four pieces. Dropping the last one leaves the real values, empty arguments
        // included.
        values.removeLast();
        return values;
    }
    QString read(const QString &name) const
    {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Logging returns before the script is done; the drain makes its files and log lines complete
    // for the caller.
    void logAndWaitForScript()
    {
        ASSERT_TRUE(logIt());
        ASSERT_TRUE(controller->afterLog().script().queue()->drain(std::chrono::seconds(30)));
    }

    QString temporary;
    QByteArray savedTmp;
};

TEST_F(AfterLogScriptTest, ScriptGetsFourteenArgumentsEndingWithTheRecordAndTheFileIsRemoved)
{
    writeRecordingScript(QStringLiteral("qso_was_logged"));
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    set(Field::megahertzTextField, QStringLiteral("14.0745"));
    set(Field::bandTextField, QStringLiteral("20M"));
    set(Field::modeTextField, QStringLiteral("FT8"));
    set(Field::powTextField, QStringLiteral("100"));
    set(Field::dxccNumericTextField, QStringLiteral("291"));
    set(Field::dxccTextField, QStringLiteral("United States"));
    set(Field::cityTextField, QStringLiteral("Newington; rm -rf $HOME"));
    set(Field::stateTextField, QStringLiteral("CT"));
    set(Field::firstNameTextField, QStringLiteral("Hiram"));
    set(Field::lastNameTextField, QStringLiteral("Maxim"));
    set(Field::utcTextField, QStringLiteral("2024-05-01 14:03:27"));
    set(Field::utcEndTextField, QStringLiteral("2024-05-01 14:05:00"));
    LogCapture log;

    logAndWaitForScript();

    const QList<QByteArray> arguments = recordedArguments();
    // The script's own count comes first, followed by the fourteen arguments, which makes fifteen
    // values.
    ASSERT_EQ(arguments.size(), 15);
    EXPECT_EQ(arguments[0], "14");
    // The end time carries its UTC offset, and the frequency appears twice although one field was
    // filled. The city holds a semicolon and $HOME and has to arrive unchanged, which shows that
    // no shell read the arguments as a command.
    const QList<QByteArray> expected = {"K1ABC", "2024-05-01 14:05:00 +0000", "14.0745", "14.0745", "20M", "FT8",
                                        "100", "291", "United States", "Newington; rm -rf $HOME", "CT", "Hiram",
                                        "Maxim"};
    // Positions 1 to 13 are the plain fields; position 14 is left for the ADIF record checked
    // next.
    EXPECT_EQ(arguments.mid(1, 13), expected);
    const QString adif = QString::fromUtf8(arguments[14]);
    EXPECT_TRUE(adif.contains(QStringLiteral("<CALL:5>K1ABC"))) << adif.toStdString();
    EXPECT_TRUE(adif.contains(QStringLiteral("<EOR>"), Qt::CaseInsensitive)) << adif.toStdString();

    EXPECT_TRUE(read(QStringLiteral("temporary")).contains(QStringLiteral("_vlmr_log_script.adi")))
        << "the record file exists while the script runs";
    // The drain has already waited for the script, so the clean-up has to be finished by now.
    EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty()) << "and is gone afterwards";
    EXPECT_TRUE(log.contains(QStringLiteral("] called\n")));
}

TEST_F(AfterLogScriptTest, MissingEndTimeStillGivesFourteenArguments)
{
    const QSORecord qso = std::make_shared<QSOObject>();
    qso->setCall(QStringLiteral("K1ABC"));
    const QStringList arguments = AfterLogScript::arguments(*qso, QStringLiteral("<EOR>"));
    ASSERT_EQ(arguments.size(), AfterLogScript::argumentCount);
    // A missing end time keeps its place as an empty string. If it were left out, all later
    // arguments would move up by one and the script would read the wrong fields.
    EXPECT_EQ(arguments[1], QString());
    EXPECT_EQ(arguments[13], QStringLiteral("<EOR>"));
}

TEST_F(AfterLogScriptTest, HangingOrFailingScriptIsReportedAsFailedAndTheContactStaysLogged)
{
    struct Case
    {
        QByteArray body;
        QString why;
    };
    // The first script outlasts the limit of half a second; exec puts sleep in the shell's place,
    // so ending the process ends the sleep too. The second ends in time but with status 3, which
    // has to appear in the message.
    const Case cases[] = {
        {"exec sleep 60\n", QStringLiteral("did not end within")},
        {"echo broken >&2; exit 3\n", QStringLiteral("Error exit status 3")},
    };
    for (const Case &test : cases) {
        writeScript(QStringLiteral("qso_was_logged"), test.body);
        controller->afterLog().script().setTimeLimitSeconds(0.5);
        set(Field::callSignTextField, QStringLiteral("K1ABC"));
        LogCapture log;
        logAndWaitForScript();
        EXPECT_TRUE(log.contains(test.why)) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("] failed\n")));
        EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty());
    }
    // One contact from each case: a failing script does not undo the logging.
    EXPECT_EQ(column(QStringLiteral("call")).size(), 2);
}

TEST_F(AfterLogScriptTest, WhichFileRuns)
{
    struct Case
    {
        QString name;
        bool executable;
        bool runs;
    };
    const Case cases[] = {
        {QStringLiteral("qso_was_logged.scpt"), true, true},
        {QStringLiteral("qso_was_logged"), false, false},
        {QStringLiteral("qso_was_logged.scpt"), false, false},
    };
    for (const Case &test : cases) {
        // Both names are removed first, or a script left by the previous case could be found
        // instead.
        QDir(folder).remove(QStringLiteral("qso_was_logged"));
        QDir(folder).remove(QStringLiteral("qso_was_logged.scpt"));
        writeScript(test.name, "exit 0\n", test.executable);
        EXPECT_EQ(!AfterLogScript::scriptPathIn(folder).isEmpty(), test.runs) << test.name.toStdString();
    }
    EXPECT_TRUE(AfterLogScript::scriptPathIn(QString()).isEmpty());
}

TEST_F(AfterLogScriptTest, ScriptRunsOffTheMainThread)
{
    writeScript(QStringLiteral("qso_was_logged"), "exit 0\n");
    const QSORecord qso = std::make_shared<QSOObject>();
    qso->setCall(QStringLiteral("K1ABC"));
    // The callback writes these on another thread, hence the atomics. The starting values fail the
    // checks below, so a callback that is not called cannot pass unnoticed.
    std::atomic<int> result{-1};
    std::atomic<bool> onMain{true};
    controller->afterLog().script().run(AfterLogScript::scriptPathIn(folder), qso, [&](bool called) {
        onMain = DispatchQueue::isMainThread();
        result = called ? 1 : 0;
    });
    // The callback holds references to the two locals, so it has to be finished before they are
    // read or go out of scope.
    ASSERT_TRUE(controller->afterLog().script().queue()->drain(std::chrono::seconds(30)));
    EXPECT_EQ(result.load(), 1);
    EXPECT_FALSE(onMain.load());
}

TEST_F(AfterLogScriptTest, UnwritableTemporaryFolderSkipsTheScriptWithAMessage)
{
    writeRecordingScript(QStringLiteral("qso_was_logged"));
    // A folder that takes no new file, whoever runs the test.
    qputenv("TMPDIR", QByteArrayLiteral("/proc"));
    set(Field::callSignTextField, QStringLiteral("K1ABC"));
    LogCapture log;
    logAndWaitForScript();
    // The temporary file's name starts with the call sign, so the message tells which contact lost
    // its script run.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Error opening: /proc/K1ABC_")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    // The recording script would have written its arguments, so an empty list shows it was not
    // started.
    EXPECT_TRUE(recordedArguments().isEmpty());
    EXPECT_EQ(column(QStringLiteral("call")), QStringList{QStringLiteral("K1ABC")});
}

} // namespace
