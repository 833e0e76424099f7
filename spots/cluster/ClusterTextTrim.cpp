#include "spots/cluster/ClusterTextTrim.h"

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
