#include "spots/cluster/ClusterTextTrim.h"

#include <QTextBlock>
#include <QTextDocument>

qsizetype ClusterTextTrim::charactersToRemove(const QString &text, qsizetype limit)
{
    qsizetype removed = 0;
    while (text.size() - removed > limit) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), removed);
        if (lineEnd < 0)
            break;
        removed = lineEnd + 1;
    }
    return removed;
}

qsizetype ClusterTextTrim::charactersToRemove(const QTextDocument &document, qsizetype limit)
{
    const qsizetype length = document.characterCount() - 1;
    qsizetype removed = 0;
    for (QTextBlock block = document.begin(); block.isValid() && length - removed > limit; block = block.next()) {
        // A line separator inside a line is a line feed of the plain text.
        if (block.text().contains(QChar::LineSeparator))
            return charactersToRemove(document.toPlainText(), limit);
        if (!block.next().isValid())
            break; // the last line has no line feed
        removed += block.length();
    }
    return removed;
}
