/*
 * Checks that mails and text messages reach the right outside program with the right arguments,
 * and that refusals and failures are told to the operator. The fixture puts shell scripts in a
 * temporary folder at the front of PATH; each leaves files there that ran(), argumentsOf() and
 * inputOf() read back. Notifications are caught by a handler and beeps by a counter, so a test
 * sees both ways of reporting trouble. The programs run on their own, so a test waits for ran() or
 * for a notification before it looks at the records.
 */
#include "platform/desktop/DesktopNotifier.h"
#include "platform/desktop/MailSender.h"
#include "platform/desktop/TextMessageSender.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fake outside programs first on PATH: each records its arguments (NUL
// separated) and its standard input, then marks that it ran. kdeconnect-cli
// lists one device; a program fails when its ".status" file says so.
class MessageSendersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        m_oldPath = qgetenv("PATH");
        for (const char *name : {"sendmail", "kdeconnect-cli", "xdg-email", "xdg-mime"})
            writeFake(QString::fromLatin1(name));
        // The folder goes first so the fakes are found before real programs of the same names; the
        // old value stays behind it and returns in TearDown.
        qputenv("PATH", QFile::encodeName(folder.path()) + ':' + m_oldPath);
        notifier.setNotificationHandler([this](const QString &title, const QString &text, const QString &) {
            notifications.append(title + QLatin1Char('|') + text);
        });
    }
    void TearDown() override { qputenv("PATH", m_oldPath); }

    void writeFake(const QString &name)
    {
        const QString base = folder.filePath(name);
        QFile script(base);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The marker "$out.done" is written after the arguments and the input, so once ran() is
        // true both records are complete. A call with --list-available prints the device and exits
        // before that, leaving no record. A failing program writes its records too, then prints
        // its reason and exits with 3.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "out='%1'\n"
                                    "case \"$1\" in --list-available) echo phone-1234; exit 0;; esac\n"
                                    "printf '%s\\0' \"$@\" > \"$out.args\"\n"
                                    "/bin/cat > \"$out.stdin\"\n"
                                    ": > \"$out.done\"\n"
                                    "[ -f \"$out.status\" ] && { echo 'relay refused'; exit 3; }\n"
                                    "exit 0\n")
                         .arg(base)
                         .toUtf8());
        // Closing writes out the buffered text, and Linux refuses to run a file that is still open
        // for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ran(const QString &name) const { return QFile::exists(folder.filePath(name + QStringLiteral(".done"))); }
    QStringList argumentsOf(const QString &name) const
    {
        QFile file(folder.filePath(name + QStringLiteral(".args")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Every argument ends with a NUL, so the split leaves one empty item at the end: "-t",
        // "-oi" and "" for sendmail. That last one is dropped.
        QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
        arguments.removeLast();
        return arguments;
    }
    QByteArray inputOf(const QString &name) const
    {
        // Gives empty bytes both for a program that never ran and for one that got no input, so
        // check ran() first.
        QFile file(folder.filePath(name + QStringLiteral(".stdin")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QByteArray m_oldPath;
    // Declared before the two senders, which are built with a reference to it and are destroyed
    // before it.
    DesktopNotifier notifier;
    QStringList notifications;
    int beeps = 0;
    MailSender mail{notifier, [this] { ++beeps; }};
    TextMessageSender texts{notifier, [this] { ++beeps; }};
};

// Sent at once: one message to sendmail -t on its standard input, every
// header on one line however the texts came, the body as written.
TEST_F(MessageSendersTest, MailSentNowGoesToSendmailWithCleanHeaders)
{
    // The name and the subject carry line breaks that would start a header of their own, and the
    // body holds a NUL character.
    mail.sendEmailNow(true, QStringLiteral("Op \"Ham\"\r\nBcc: x@evil.example"), QStringLiteral("op@example.org"),
                      QStringLiteral("Vellumar: 3Y0J spotted\r\nBcc: y@evil.example"),
                      QStringLiteral("3Y0J was spotted\non 17M") + QChar(0) + QStringLiteral("."));
    ASSERT_TRUE(TestWait::until([&] { return ran(QStringLiteral("sendmail")); }));
    // With -t sendmail takes the recipients from the headers, so a Bcc line slipped in through a
    // text would add one. With -oi a line holding a single dot does not end the message.
    EXPECT_EQ(argumentsOf(QStringLiteral("sendmail")), (QStringList{QStringLiteral("-t"), QStringLiteral("-oi")}));
    const QByteArray message = inputOf(QStringLiteral("sendmail"));
    const QByteArray headers = message.left(message.indexOf("\n\n"));
    // The carriage return and the line feed each become a space, which gives the two spaces before
    // "Bcc:", and the quotes inside the name are escaped with a backslash.
    EXPECT_EQ(headers.split('\n'),
              (QList<QByteArray>{"To: \"Op \\\"Ham\\\"  Bcc: x@evil.example\" <op@example.org>",
                                 "Subject: Vellumar: 3Y0J spotted  Bcc: y@evil.example", "MIME-Version: 1.0",
                                 "Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: 8bit"}));
    // The body starts after the first blank line. The NUL is gone, so "17M" and "." meet, and the
    // text ends with a newline.
    EXPECT_EQ(message.mid(message.indexOf("\n\n") + 2), QByteArray("3Y0J was spotted\non 17M.\n"));
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_EQ(beeps, 0);
}

// Missing texts beep and run nothing; a text that is no address, and a
// mail transfer agent that refuses, are told in a "sendEmailNow Error".
TEST_F(MessageSendersTest, MailRefusedOrFailedIsToldAndNothingIsSent)
{
    // First the address is missing, then the subject: one beep each. The count is read without
    // waiting, so the beep has to come before the call returns.
    mail.sendEmailNow(true, QStringLiteral("Op"), QString(), QStringLiteral("Subject"), QStringLiteral("Body"));
    mail.sendEmailNow(true, QStringLiteral("Op"), QStringLiteral("op@example.org"), QString(), QStringLiteral("Body"));
    EXPECT_EQ(beeps, 2);
    // Starts with a dash and holds a space: a mail program could take it for an option, so it must
    // be refused before sendmail starts.
    mail.sendEmailNow(true, QStringLiteral("Op"), QStringLiteral("-oQ/tmp op@example.org"), QStringLiteral("S"),
                      QStringLiteral("B"));
    ASSERT_TRUE(TestWait::until([&] { return notifications.size() == 1; }));
    EXPECT_TRUE(notifications.first().startsWith(QStringLiteral("sendEmailNow Error|")));
    EXPECT_FALSE(ran(QStringLiteral("sendmail")));

    // The file's existence is enough to make the fake fail; what it prints, "relay refused", has
    // to reach the operator as the reason.
    QFile(folder.filePath(QStringLiteral("sendmail.status"))).open(QIODevice::WriteOnly);
    mail.sendEmailNow(true, QStringLiteral("Op"), QStringLiteral("op@example.org"), QStringLiteral("S"),
                      QStringLiteral("B"));
    ASSERT_TRUE(TestWait::until([&] { return notifications.size() == 2; }));
    EXPECT_EQ(notifications.last(), QStringLiteral("sendEmailNow Error|relay refused"));
}

// Not sent at once: the mail is opened in the operator's mail program.
TEST_F(MessageSendersTest, MailNotSentNowIsOpenedWithXdgEmail)
{
    mail.sendEmailNow(false, QStringLiteral("Op"), QStringLiteral("op@example.org"), QStringLiteral("Subject"),
                      QStringLiteral("Body"));
    ASSERT_TRUE(TestWait::until([&] { return ran(QStringLiteral("xdg-email")); }));
    // Each text is an argument of its own, and the address comes last without the display name.
    EXPECT_EQ(argumentsOf(QStringLiteral("xdg-email")),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Subject"),
                           QStringLiteral("--body"), QStringLiteral("Body"), QStringLiteral("op@example.org")}));
    EXPECT_FALSE(ran(QStringLiteral("sendmail")));
}

TEST_F(MessageSendersTest, TextMessageGoesThroughTheFirstPairedPhone)
{
    // Takes two runs of the program: the listing supplies phone-1234, then the second run sends to
    // that device.
    texts.sendSMS(QStringLiteral("+1 555 123-4567"), QStringLiteral("Vellumar: 3Y0J spotted"),
                  QStringLiteral("3Y0J \"was\" spotted"));
    ASSERT_TRUE(TestWait::until([&] { return ran(QStringLiteral("kdeconnect-cli")); }));
    // The number with its spaces and the text with its quotes each arrive as one argument. Subject
    // and body are joined by a full stop and a line break.
    EXPECT_EQ(argumentsOf(QStringLiteral("kdeconnect-cli")),
              (QStringList{QStringLiteral("--device"), QStringLiteral("phone-1234"), QStringLiteral("--destination"),
                           QStringLiteral("+1 555 123-4567"), QStringLiteral("--send-sms"),
                           QStringLiteral("Vellumar: 3Y0J spotted.\n3Y0J \"was\" spotted")}));
    EXPECT_TRUE(notifications.isEmpty());
}

TEST_F(MessageSendersTest, TextMessageWithoutSubjectOrWithABadNumberRunsNothing)
{
    texts.sendSMS(QStringLiteral("+15551234567"), QString(), QStringLiteral("Body"));
    texts.sendSMS(QString(), QStringLiteral("Subject"), QStringLiteral("Body"));
    EXPECT_EQ(beeps, 2);
    // Not a phone number but something the program would read as an option, so it is refused with
    // a notification, not a beep.
    texts.sendSMS(QStringLiteral("--list-devices"), QStringLiteral("Subject"), QStringLiteral("Body"));
    ASSERT_TRUE(TestWait::until([&] { return notifications.size() == 1; }));
    EXPECT_TRUE(notifications.first().startsWith(QStringLiteral("sendSMS Error|")));
    // Says that nothing was sent; a mere listing would leave no marker here.
    EXPECT_FALSE(ran(QStringLiteral("kdeconnect-cli")));
}

// Without the programs installed the operator is told what is missing.
TEST_F(MessageSendersTest, MissingProgramsAreToldClearly)
{
    QFile::remove(folder.filePath(QStringLiteral("sendmail")));
    QFile::remove(folder.filePath(QStringLiteral("kdeconnect-cli")));
    // Drops the old PATH as well, so a copy installed on this machine is not found there.
    qputenv("PATH", QFile::encodeName(folder.path()));
    // With folders given, findExecutable() searches those and not PATH. A real copy there could be
    // used instead of being reported missing, so the test is skipped.
    if (!QStandardPaths::findExecutable(QStringLiteral("sendmail"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")}).isEmpty()
        || !QStandardPaths::findExecutable(QStringLiteral("kdeconnect-cli"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")}).isEmpty())
        GTEST_SKIP() << "this machine has the programs in a system folder";
    mail.sendEmailNow(true, QStringLiteral("Op"), QStringLiteral("op@example.org"), QStringLiteral("S"),
                      QStringLiteral("B"));
    texts.sendSMS(QStringLiteral("+15551234567"), QStringLiteral("S"), QStringLiteral("B"));
    ASSERT_TRUE(TestWait::until([&] { return notifications.size() == 2; }));
    // The two notifications may come in either order. Sorted, "sendEmailNow" stands before
    // "sendSMS", because "E" comes before "S".
    notifications.sort();
    EXPECT_TRUE(notifications.at(0).startsWith(QStringLiteral("sendEmailNow Error|No sendmail command is installed")));
    EXPECT_TRUE(notifications.at(1).startsWith(QStringLiteral("sendSMS Error|Text messages need KDE Connect")));
}

} // namespace
