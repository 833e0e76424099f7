#pragma once

#include "core/TextRange.h"

class QPlainTextEdit;
class QTextEdit;

// Helpers for scrolling text views such as the cluster window. Main thread
// only, like every widget call.

// The characters now visible: from the start of the top visible line to the end
// of the bottom one. Location 0, length 0 for no view.
TextRange getViewableRange(const QTextEdit *view);
TextRange getViewableRange(const QPlainTextEdit *view);

// Deletes whole lines from the start until the text is no longer than maximum
// characters, and answers the number of characters deleted. A text without a
// line feed is left alone however long it is. Sets *suspendLookup (never
// clears it) when it deletes while the user has a selection, so the caller
// can hold back the lookup that moving the selection back would start.
int removeStartLinesUntilSmallerThan(QTextEdit *view, int maximum, bool *suspendLookup);
int removeStartLinesUntilSmallerThan(QPlainTextEdit *view, int maximum, bool *suspendLookup);
