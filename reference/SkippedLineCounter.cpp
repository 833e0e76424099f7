/*
 * Tests one line at a time and keeps a running total per kind of damage, which log() reads;
 * nothing here resets the totals, so log() belongs after the last line of a load.
 */
#include "reference/SkippedLineCounter.h"

#include "platform/DebugLog.h"
#include "reference/DataFileText.h"

SkippedLineCounter::SkippedLineCounter(const char *method)
    : m_method(method)
{
}

bool SkippedLineCounter::isTooLong(const QString &line)
{
    if (line.size() <= DataFileText::maxLineLength)
        return false;
    ++m_tooLong;
    return true;
}

bool SkippedLineCounter::hasUnbalancedQuotes(const QString &line)
{
    // Parity is enough: a doubled quote inside a quoted field adds two and stays even, while
    // "a","b with its last quote missing has three and is refused.
    if (line.count(u'"') % 2 == 0)
        return false;
    ++m_unbalancedQuotes;
    return true;
}

void SkippedLineCounter::log() const
{
    if (m_tooLong > 0)
        debugLog(QStringLiteral("%1:skipped %2 lines longer than %3 characters")
                     .arg(QLatin1String(m_method))
                     .arg(m_tooLong)
                     .arg(DataFileText::maxLineLength));
    if (m_unbalancedQuotes > 0)
        debugLog(QStringLiteral("%1:skipped %2 lines with unbalanced quotes")
                     .arg(QLatin1String(m_method))
                     .arg(m_unbalancedQuotes));
}
