/*
 * Joins the gathered fragments into one comment, COMMENT texts first and then notes and items in
 * the order they came.
 */
#include "log/exchange/AdifCommentFragments.h"

#include "core/StringToolkit.h"

QString AdifCommentFragments::joinedWith(const QString &held) const
{
    if (m_comments.size() == 1 && m_additions.isEmpty())
        return m_comments.first();
    QStringList pieces;
    if (m_comments.isEmpty() && !held.isEmpty())
        pieces.append(held);
    // Equal texts are kept once: "A", "B", "A" join to "A, B".
    for (const QString &comment : m_comments) {
        if (!pieces.contains(comment))
            pieces.append(comment);
    }
    QString joined = pieces.join(QStringLiteral(", "));
    for (const Addition &addition : m_additions) {
        // An item is checked against the whole joined text, a note against the complete pieces.
        if (addition.isItem) {
            joined = StringToolkit::addWithOptionalCommaIfNotRedundant(joined, addition.text);
        } else if (!pieces.contains(addition.text)) {
            pieces.append(addition.text);
            joined = StringToolkit::addWithOptionalComma(joined, addition.text);
        }
    }
    return joined;
}
