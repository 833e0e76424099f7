/*
 * Checks two helpers for long text views: one cuts whole lines from the start until the text is
 * short enough, the other tells which characters are in sight. Lines of equal length make the
 * expected positions easy to work out.
 */
#include "core/widgets/TextViewHelpers.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'))); // 8 characters
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(TextViewHelpersTest, TrimDeletesWholeStartLinesUntilShortEnough)
{
    QPlainTextEdit view;
    view.setPlainText(numberedLines(10)); // 10 * 8 + 9 = 89 characters
    bool suspend = false;
    // A line is 9 characters with its line feed. Cutting four leaves 53, still over 50; cutting
    // five leaves 44, so 45 are removed.
    EXPECT_EQ(removeStartLinesUntilSmallerThan(&view, 50, &suspend), 45);
    EXPECT_EQ(view.toPlainText(), numberedLines(10).mid(45));
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("line 005")));
    EXPECT_FALSE(suspend);

    EXPECT_EQ(removeStartLinesUntilSmallerThan(&view, 50, &suspend), 0);
    // Even a limit of 0 keeps the last line: 44 - 36 = 8.
    EXPECT_EQ(removeStartLinesUntilSmallerThan(&view, 0, &suspend), 36);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("line 009")); // the last line has no line feed to cut at
}

TEST(TextViewHelpersTest, TextWithoutLineFeedIsLeftAlone)
{
    QTextEdit view;
    view.setPlainText(QString(500, QLatin1Char('x')));
    bool suspend = false;
    EXPECT_EQ(removeStartLinesUntilSmallerThan(&view, 10, &suspend), 0);
    EXPECT_EQ(view.toPlainText().size(), 500);
}

TEST(TextViewHelpersTest, SelectionSetsTheSuspendFlagButNeverClearsIt)
{
    QTextEdit view;
    view.setPlainText(numberedLines(10));
    QTextCursor selection = view.textCursor();
    selection.setPosition(60);
    selection.setPosition(70, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    bool suspend = false;
    // One line less leaves 80, and a rest equal to the limit is enough. The selection raises the
    // flag.
    EXPECT_EQ(removeStartLinesUntilSmallerThan(&view, 80, &suspend), 9);
    EXPECT_TRUE(suspend);

    // A fresh cursor has no selection, yet a flag that is already set must stay set.
    view.setTextCursor(QTextCursor(view.document()));
    suspend = true;
    removeStartLinesUntilSmallerThan(&view, 20, &suspend);
    EXPECT_TRUE(suspend);
}

TEST(TextViewHelpersTest, ViewableRangeCoversTheVisibleLines)
{
    QPlainTextEdit view;
    view.resize(300, 120);
    view.setPlainText(numberedLines(200));
    // The visible range depends on the layout, so the view gets a size and is shown first.
    view.show();
    const TextRange top = getViewableRange(&view);
    EXPECT_EQ(top.location, 0);
    EXPECT_GT(top.length, 8);
    EXPECT_LT(top.length, 200 * 9 - 1);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    const TextRange bottom = getViewableRange(&view);
    EXPECT_GT(bottom.location, 0);
    // characterCount() includes the document's closing paragraph separator, which isn't part of
    // the text.
    EXPECT_EQ(bottom.end(), view.document()->characterCount() - 1);

    // The cast tells the compiler which kind of view is meant; a bare nullptr doesn't.
    EXPECT_EQ(getViewableRange(static_cast<QTextEdit *>(nullptr)), (TextRange{0, 0}));
}
