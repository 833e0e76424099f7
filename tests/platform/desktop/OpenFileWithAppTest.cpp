/*
 * Checks that a file goes to a named program found on PATH or else to the desktop, and that a
 * missing file or a program given as a path is refused. The fixture makes one note in a temporary
 * folder and installs a QDesktopServices handler that records file URLs instead of opening them.
 * PATH and that handler belong to the whole process, so each test changes them only between SetUp
 * and TearDown. The program test starts a real script, whose result comes back through a file.
 */
#include "platform/desktop/OpenFileWithApp.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's default application.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    Q_INVOKABLE void open(const QUrl &url) { opened.append(url); }
};

// ASSERT_TRUE returns from this helper alone, so after a failure the calling test still runs on.
// Empty permissions leave the mode the file was created with.
void writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (permissions) {
        ASSERT_TRUE(file.setPermissions(permissions));
    }
}

// The shell creates the output file before printf fills it, so existing is not enough: the
// trailing newline marks the text as complete. After the time limit the result is empty, which
// fails the caller's comparison.
QByteArray waitForFile(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < TestWait::limitMs) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(10);
    }
    return {};
}

class OpenFileWithAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("open-with"));
        // A name with a space and shell characters arrives as one argument.
        note = folder + QStringLiteral("/k1abc notes;touch pwned.txt");
        writeFile(note, "note\n");
        oldPath = qgetenv("PATH");
        // The handler is called by method name through the meta-object system, which is why open
        // must be Q_INVOKABLE.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        qputenv("PATH", oldPath);
    }

    QString folder;
    QString note;
    QByteArray oldPath;
    DesktopOpener desktop;
};

TEST_F(OpenFileWithAppTest, NamedProgramOnThePathGetsTheFileAsItsOneArgument)
{
    const QString bin = folder + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString received = folder + QStringLiteral("/received.txt");
    // The script writes its argument count, a bar and its first argument. A name split at the
    // space would give a count above 1.
    writeFile(bin + QStringLiteral("/vlmr-test-viewer"),
              "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"" + received.toUtf8() + "\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);

    LogCapture log;
    openFileWithApp(note, QStringLiteral("vlmr-test-viewer"), true);
    EXPECT_EQ(waitForFile(received), "1|" + note.toUtf8() + "\n");
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pwned.txt")));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OpenFileWithAppTest, ApplicationNotOnThePathLeavesTheFileToTheDesktop)
{
    EXPECT_TRUE(openFileWithApp(note, QStringLiteral("TextEdit"), true));
    EXPECT_TRUE(openFileWithApp(note, QString(), false));
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened.at(0), QUrl::fromLocalFile(note));
}

TEST_F(OpenFileWithAppTest, MissingFileOrAPathForAProgramIsRefused)
{
    LogCapture log;
    EXPECT_FALSE(openFileWithApp(folder + QStringLiteral("/missing.txt"), QStringLiteral("TextEdit"), true));
    EXPECT_FALSE(openFileWithApp(QString(), QStringLiteral("TextEdit"), true));
    EXPECT_FALSE(openFileWithApp(note, QStringLiteral("/bin/sh"), true));
    EXPECT_TRUE(desktop.opened.isEmpty());
    // Whole-list equality also proves one line per refusal, in call order. The empty path leaves
    // the second message ending in a space.
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("openFileWithApp:error no file at path %1/missing.txt").arg(folder),
                           QStringLiteral("openFileWithApp:error no file at path "),
                           QStringLiteral("openFileWithApp:error not an application name: /bin/sh")}));
}

} // namespace

#include "OpenFileWithAppTest.moc"
