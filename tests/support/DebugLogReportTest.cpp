/*
 * Checks the text and the files that make up a problem report. The DebugLogReport tests feed small
 * or generated logs through shortening, framing with removal of secrets, and decoding. The
 * DebugLogMail tests follow the result onward into the files and arguments for the mail program
 * and into the pictures of the settings pages. Each test builds its own input and shares nothing
 * with the others. The picture test creates widgets, so a QApplication must exist before it runs.
 */
#include "support/DebugLogMail.h"
#include "support/DebugLogReport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DebugLogReport, ATooLargeLogGoesAsItsHeadAndTail)
{
    constexpr qsizetype length = 25000000;
    // One repeated letter fills the log, so each of the four markers set below occurs once and
    // shows which end was kept.
    QString log(length, QLatin1Char('m'));
    log[0] = QLatin1Char('H');
    // With a head of 3 characters the head is indices 0 to 2 and X stands at 3, so a head one too
    // long would let it in.
    log[DebugLogReport::headAndTailLength] = QLatin1Char('X'); // first character left out
    // With a length of 10 and a tail of 3 the tail starts at 7 and Y stands at 6, just before it.
    log[length - DebugLogReport::headAndTailLength - 1] = QLatin1Char('Y'); // last character left out
    log[length - 1] = QLatin1Char('T');
    const QString text = DebugLogReport::shortened(log);
    // The size counts in millions: 25000000 / 1000000 gives 25.00, where dividing by 1048576 would
    // give 23.84.
    const QString heading = QStringLiteral("The Debug Log is 25.00 MB - too large to email.\n\nSending head and tail...\n\n");
    ASSERT_TRUE(text.startsWith(heading));
    const QString separator = QStringLiteral("\n\n* * * * * * *\n\n");
    // The exact size shows that nothing stands between or after the expected parts.
    EXPECT_EQ(text.size(), heading.size() + 2 * DebugLogReport::headAndTailLength + separator.size());
    EXPECT_EQ(text.mid(heading.size(), DebugLogReport::headAndTailLength), log.left(DebugLogReport::headAndTailLength));
    EXPECT_TRUE(text.endsWith(separator + log.right(DebugLogReport::headAndTailLength)));
    // Neither the heading nor the separator has a capital X or Y, so a hit could come only from
    // the log.
    EXPECT_FALSE(text.contains(QLatin1Char('X')));
    EXPECT_FALSE(text.contains(QLatin1Char('Y')));

    // A log of exactly the largest length still goes whole; the limit is inclusive.
    const QString small(DebugLogReport::largestWholeLog, QLatin1Char('s'));
    EXPECT_EQ(DebugLogReport::shortened(small), small);
}

TEST(DebugLogReport, TheReportFrameAndNoSecretsInTheText)
{
    // Each secret has a different surrounding: a query value ended by a semicolon, a form value
    // ended by an ampersand, and JSON values without and with a space after the colon. The last
    // line holds none and must come through.
    const QString log = QStringLiteral("lookup https://xmldata.qrz.com/xml/current/?s=0123abcd;callsign=K1ABC\n"
                                       "login username=k1abc&password=hunter2&agent=v\n"
                                       "settings {\"api_key\":\"ABCDEF\", \"token\": \"zz9\"}\n"
                                       "keyer speed 25\n");
    const QString text = DebugLogReport::reportText(log, QStringLiteral("K1ABC"));
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Please enter problem description and the steps required to reproduce it here:\n\n\n\n")
        + QString(70, QLatin1Char('-')) + QStringLiteral("\n\nVellumar Debug Log.\n\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[K1ABC]")));
    for (const char *secret : {"0123abcd", "hunter2", "ABCDEF", "zz9"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    // Only the value is replaced, so the reader still sees which field was there.
    EXPECT_TRUE(text.contains(QStringLiteral("?s=<removed>")));
    EXPECT_TRUE(text.contains(QStringLiteral("username=k1abc")));
    EXPECT_TRUE(text.contains(QStringLiteral("keyer speed 25")));
}

TEST(DebugLogReport, ALogThatIsNotUtf8IsReadWithNothingLostSilently)
{
    bool valid = true;
    // The literal is split because a hex escape swallows all hex digits that follow, so c and d
    // would join it. The byte ff never occurs in UTF-8 and becomes one replacement character.
    const QString text = DebugLogReport::decode(QByteArray("ab\xff" "cd"), &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(text, QStringLiteral("ab\uFFFDcd"));
    // valid is still false from the first call, so the check below proves that decode also sets it
    // to true.
    EXPECT_EQ(DebugLogReport::decode(QByteArray("\xc3\xa9t\xc3\xa9"), &valid), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_TRUE(valid);
}

// The mail program gets the subject, the operator's description as body,
// the whole text and the pictures as owner-only files, and the recipient.
TEST(DebugLogMail, HandsTheFilesToTheMailProgram)
{
    QTemporaryDir dir;
    DebugLogMail::Mail mail;
    // The description stands above the dashes and the log below. Only the upper part becomes the
    // mail's body, while the text file gets everything.
    mail.text = QStringLiteral("It crashed when I logged.\n") + QString(70, QLatin1Char('-')) + QStringLiteral("\nlog lines");
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The null picture in the middle must leave no file behind.
    mail.pictures = {picture, QImage(), picture};
    QString error;
    // This only builds a name; writeMailFiles has to create the folder itself.
    const QString folder = dir.filePath(QStringLiteral("report"));
    const QStringList arguments = DebugLogMail::writeMailFiles(mail, folder, QStringLiteral("help@example.org"), &error);
    ASSERT_FALSE(arguments.isEmpty()) << error.toStdString();
    EXPECT_EQ(arguments.mid(0, 5), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                                QStringLiteral("Vellumar Problem Report"), QStringLiteral("--body"),
                                                QStringLiteral("It crashed when I logged.")}));
    // One attachment is the text and two are the pictures that are not null.
    EXPECT_EQ(arguments.count(QStringLiteral("--attach")), 3);
    EXPECT_EQ(arguments.last(), QStringLiteral("help@example.org"));
    const QString textPath = QDir(folder).filePath(QStringLiteral("Vellumar Debug Log.txt"));
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAll()), mail.text);
    EXPECT_EQ(text.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("general settings.png"))));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("rotor settings.png"))));
}

// A secret field is drawn as if it were empty; the selected page comes back.
TEST(DebugLogMail, SettingsPicturesHideSecretFields)
{
    QTabWidget tabs;
    QList<QLineEdit *> secrets;
    for (int page = 0; page < 4; ++page) {
        // addTab hands the page to the tab widget, which deletes it together with its field;
        // secrets only points at the fields.
        auto *widget = new QWidget;
        auto *field = new QLineEdit(widget);
        // The field keeps the normal echo mode, so its text would be drawn readably. Its object
        // name is the only sign of a secret that the test gives.
        field->setObjectName(QStringLiteral("qrz_password_%1").arg(page));
        field->setGeometry(5, 5, 200, 24);
        secrets.append(field);
        tabs.addTab(widget, QStringLiteral("Page %1").arg(page));
    }
    tabs.resize(320, 200);
    tabs.show();
    // Starting on page 1 instead of the first page makes a selection that was not put back show up
    // at the end.
    tabs.setCurrentIndex(1);
    // Pictures of the empty fields serve as the reference for the filled ones.
    const QList<QImage> empty = DebugLogMail::settingsPictures(&tabs);
    for (QLineEdit *field : secrets)
        field->setText(QStringLiteral("hunter2hunter2"));
    const QList<QImage> filled = DebugLogMail::settingsPictures(&tabs);
    // Four pages are built but three pictures expected, so not every page is pictured.
    ASSERT_EQ(filled.size(), 3);
    for (int index = 0; index < 3; ++index) {
        EXPECT_FALSE(filled.at(index).isNull()) << index;
        // Equal pictures mean that the text left no trace, not even dots that give away its
        // length.
        EXPECT_EQ(filled.at(index), empty.at(index)) << index;
    }
    EXPECT_EQ(tabs.currentIndex(), 1);
    // Whatever hides the text during the drawing must not stay on the field.
    EXPECT_EQ(secrets.at(2)->echoMode(), QLineEdit::Normal);
}
