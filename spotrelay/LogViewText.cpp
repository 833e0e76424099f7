/*
 * Trims from the front: with limit 5, three two-letter lines (8 characters) lose 3 and the loop
 * stops.
 */
#include "spotrelay/LogViewText.h"

qsizetype LogViewText::removeStartLinesUntil(QString &text, qsizetype limit)
{
    qsizetype removed = 0;
    while (text.size() > limit) {
        const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
        if (lineFeed < 0)
            break;
        text.remove(0, lineFeed + 1);
        removed += lineFeed + 1;
    }
    return removed;
}
