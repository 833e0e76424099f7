/*
 * Tests two helpers of the cluster console: the reader of the command list file and the
 * calculation of how much text must leave the top of the window. The reader is tried on a string
 * with awkward lines and on files in two folders searched in order. The trim is tried on plain
 * strings with known sizes, then on a growing text document whose answer must agree with that for
 * its plain text.
 */
#include "spots/cluster/ClusterCommandList.h"
#include "spots/cluster/ClusterTextTrim.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(ClusterCommandListTest, ListsEveryLineButEmptyAndCommentedOnes)
{
    // Only slashes in the first column make a comment, so the indented line is kept, blanks
    // included. The null character is dropped without ending its line, giving "sh/wwv/2", and the
    // line one character too long is left out and counted in the log.
    const QString text = QStringLiteral("sh/dx 20\r\n"
                                        "// a comment\n"
                                        "   // blanks before the slashes\n"
                                        "\n"
                                        "\r\n"
                                        "sh/wwv")
                         + QChar(u'\0') + QStringLiteral("/2\n") + QString(ClusterCommandList::longestCommand + 1, u'x')
                         + QStringLiteral("\nlast");
    LogCapture log;
    EXPECT_EQ(ClusterCommandList::parse(text),
              (QStringList{QStringLiteral("sh/dx 20"), QStringLiteral("   // blanks before the slashes"),
                           QStringLiteral("sh/wwv/2"), QStringLiteral("last")}));
    EXPECT_TRUE(log.contains(QStringLiteral("1 lines longer than 256 characters left out")));
}

TEST(ClusterCommandListTest, FoundInTheFirstFolderHoldingIt)
{
    const QString own = TestEnvironment::makeTempDir(QStringLiteral("own"));
    const QString data = TestEnvironment::makeTempDir(QStringLiteral("data"));
    EXPECT_TRUE(ClusterCommandList::findFile({own, data}).isEmpty());
    EXPECT_TRUE(ClusterCommandList::load(QString()).isEmpty()) << "no file, no commands";
    QFile file(data + QStringLiteral("/dxcommands.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sh/dx\n");
    file.close();
    EXPECT_EQ(ClusterCommandList::findFile({own, data}), file.fileName());
    EXPECT_EQ(ClusterCommandList::load(file.fileName()), QStringList{QStringLiteral("sh/dx")});

    // The first folder now holds a file one byte over the limit. The search goes by folder order
    // and not by size, so this file is chosen, and loading it gives no commands instead of turning
    // to the good file in the second folder.
    QFile huge(own + QStringLiteral("/dxcommands.dat"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(QByteArray(ClusterCommandList::largestFile + 1, 'x'));
    huge.close();
    LogCapture log;
    EXPECT_TRUE(ClusterCommandList::load(ClusterCommandList::findFile({own, data})).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("not read")));
}

TEST(ClusterTextTrimTest, WholeLinesLeaveTheTopUntilTheLimitHolds)
{
    // 22790 characters in lines of 10, then a line of 20: 22810.
    QString text;
    for (int line = 0; line < 2279; ++line)
        text += QStringLiteral("%1\n").arg(line, 9, 10, QLatin1Char('0'));
    text += QStringLiteral("0123456789012345678\n");
    ASSERT_EQ(text.size(), 22810);
    // Cutting the first line of 10 leaves 22800, which is within the limit, so exactly one line
    // goes.
    const qsizetype removed = ClusterTextTrim::charactersToRemove(text);
    EXPECT_EQ(removed, 10);
    EXPECT_LE(text.size() - removed, ClusterTextTrim::windowLimit);

    EXPECT_EQ(ClusterTextTrim::charactersToRemove(QString(22801, u'x')), 0) << "no line break: nothing to cut";
    // Cutting "a" and its break leaves five characters, still over the limit of 3, but the last
    // line is never cut into.
    EXPECT_EQ(ClusterTextTrim::charactersToRemove(QStringLiteral("a\nbcdef"), 3), 2) << "the last line stays whole";
}

// The window's document is trimmed as its plain text would be: lines of
// random lengths, some with a line separator inside, below and over the limit.
TEST(ClusterTextTrimTest, DocumentIsTrimmedAsItsPlainText)
{
    // A fixed seed gives the same line lengths on each run, so a failure can be repeated.
    QRandomGenerator random(148);
    for (const qsizetype limit : {qsizetype(0), qsizetype(5), qsizetype(300), ClusterTextTrim::windowLimit}) {
        QTextDocument document;
        QTextCursor end(&document);
        for (int line = 0; line < 400; ++line) {
            // Lengths run from 0 to 89, so empty lines occur. The break comes first, so the text
            // never ends in one unless the newest line is empty.
            QString text = QStringLiteral("\n") + QString(random.bounded(90), QLatin1Char('a' + line % 26));
            // A line separator stays inside one block of the document, but toPlainText turns it
            // into a line feed. Counting blocks alone would therefore give another answer than the
            // plain text does.
            if (line % 97 == 5)
                text += QChar(QChar::LineSeparator) + QStringLiteral("x");
            end.movePosition(QTextCursor::End);
            end.insertText(text);
            // Nothing is cut from the document, so it grows and the two answers are compared after
            // every line.
            ASSERT_EQ(ClusterTextTrim::charactersToRemove(document, limit),
                      ClusterTextTrim::charactersToRemove(document.toPlainText(), limit))
                << "limit " << limit << " line " << line;
        }
    }
}
