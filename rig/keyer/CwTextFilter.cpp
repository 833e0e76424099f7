/*
 * Filters by deleting characters, first through the core CW filter, then each delimiter, so
 * isAllCW can detect a rejected character by length alone.
 */
#include "rig/keyer/CwTextFilter.h"

#include "core/StringToolkit.h"

QString CwTextFilter::filter(const QString &text, const QString &commandDelimiters)
{
    QString kept = StringToolkit::removeNonCW(text);
    for (QChar delimiter : commandDelimiters)
        kept.remove(delimiter);
    return kept;
}

bool CwTextFilter::isAllCW(const QString &text, const QString &commandDelimiters)
{
    return filter(text, commandDelimiters).size() == text.size();
}
