/*
 * Works out which characters a text view shows and trims old lines from its start. Each job is
 * written once as a template, and the public overloads for the two Qt view classes only forward to
 * it.
 */
#include "core/widgets/TextViewHelpers.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// QTextEdit and QPlainTextEdit share these calls without a common base.
template <typename View>
TextRange viewableRange(const View *view)
{
    if (!view)
        return TextRange{0, 0};
    const QRect visible = view->viewport()->rect();
    if (visible.isEmpty())
        return TextRange{0, 0};
    // Both corners are turned into text positions and then widened to whole displayed lines, which
    // in a wrapped paragraph are shorter than the paragraph.
    QTextCursor first = view->cursorForPosition(visible.topLeft());
    first.movePosition(QTextCursor::StartOfLine);
    QTextCursor last = view->cursorForPosition(visible.bottomRight());
    last.movePosition(QTextCursor::EndOfLine);
    const int start = first.position();
    const int end = std::max(start, last.position());
    return TextRange{start, end - start};
}

template <typename View>
int removeStartLines(View *view, int maximum, bool *suspendLookup)
{
    if (!view)
        return 0;
    QTextDocument *document = view->document();
    // A document always ends in one paragraph separator that is not text.
    int length = document->characterCount() - 1;
    int deleteThrough = 0; // characters from the start, whole lines only
    // The last block is never counted, as it has no valid successor. For "ab\ncd\nef" (8
    // characters) and a maximum of 5, the first block takes 3, leaving 5, and the loop stops.
    for (QTextBlock block = document->firstBlock(); length > maximum && block.next().isValid(); block = block.next()) {
        deleteThrough += block.length(); // the line and its line feed
        length -= block.length();
    }
    if (deleteThrough == 0)
        return 0;
    // Must come before the removal, which can itself shrink or empty the selection.
    if (suspendLookup && view->textCursor().hasSelection())
        *suspendLookup = true;
    // A cursor of its own does the deleting, so the user's cursor is not used to select the old
    // lines.
    QTextCursor cursor(document);
    cursor.setPosition(0);
    cursor.setPosition(deleteThrough, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return deleteThrough;
}

} // namespace

TextRange getViewableRange(const QTextEdit *view) { return viewableRange(view); }

TextRange getViewableRange(const QPlainTextEdit *view) { return viewableRange(view); }

int removeStartLinesUntilSmallerThan(QTextEdit *view, int maximum, bool *suspendLookup)
{
    return removeStartLines(view, maximum, suspendLookup);
}

int removeStartLinesUntilSmallerThan(QPlainTextEdit *view, int maximum, bool *suspendLookup)
{
    return removeStartLines(view, maximum, suspendLookup);
}
