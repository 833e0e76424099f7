#include "reference/WholeCallParts.h"

#include "core/CallSign.h"

WholeCallParts::WholeCallParts(const QString &call)
{
    m_parts = CallSign::dashToSlash(call).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (m_parts.isEmpty())
        return;
    m_baseCall = CallSign::getBaseCall(m_parts.join(QLatin1Char('/')));
    // Parts of the same text are interchangeable; the rules give ties among
    // three parts to the middle one.
    m_baseIndex = (m_parts.size() > 1 && m_parts.at(1) == m_baseCall) ? 1 : m_parts.indexOf(m_baseCall);
    if (m_baseIndex < 0) {
        // Cannot happen with the rules as they are; read the call as plain.
        m_baseIndex = 0;
        m_baseCall = m_parts.first();
    }
    if (m_baseIndex > 0)
        m_precedingPart = m_parts.at(m_baseIndex - 1);
    m_followingParts = m_parts.mid(m_baseIndex + 1);
}

bool WholeCallParts::isOperationMark(const QString &part)
{
    return CallSign::voidPrefix(part) || CallSign::nonIdentifyingPrefix(part);
}

bool WholeCallParts::hasVoidMark() const
{
    for (const QString &part : m_followingParts) {
        if (CallSign::voidPrefix(part))
            return true;
    }
    return false;
}

QStringList WholeCallParts::withoutTrailingOperationMarks() const
{
    QStringList shorter;
    for (qsizetype end = m_parts.size() - 1; end > m_baseIndex && isOperationMark(m_parts.at(end)); --end)
        shorter.append(m_parts.first(end).join(QLatin1Char('/')));
    return shorter;
}
