#include "reference/WholeCallMemo.h"

std::optional<WholeCallMemo::Answer> WholeCallMemo::find(const QString &call, const State &state) const
{
    std::lock_guard lock(m_mutex);
    if (!(state == m_state)) {
        // The cache, the list or the rejected prefixes changed since these
        // answers were worked out.
        m_answers.clear();
        m_state = state;
        return std::nullopt;
    }
    const auto found = m_answers.constFind(call);
    if (found == m_answers.cend())
        return std::nullopt;
    return *found;
}

void WholeCallMemo::keep(const QString &call, const Answer &answer, const State &state)
{
    std::lock_guard lock(m_mutex);
    if (!(state == m_state))
        return;
    if (m_answers.size() >= maxCalls)
        m_answers.clear();
    m_answers.insert(call, answer);
}
