/*
 * Looks up and stores answers under one mutex, working out the packed key before taking it. Only
 * find moves the memo to another state; keep drops an answer whose state differs, so a find in a
 * new state has to come before a keep in it. Whether a call packs decides which of the two maps
 * holds it, so a packed miss ends without trying the text map.
 */
#include "reference/WholeCallMemo.h"

std::optional<WholeCallMemo::PackedCall> WholeCallMemo::packed(const QString &call)
{
    PackedCall key;
    if (!PackedCallText::pack(call, PackedCallText::Letters::Exact, &key.packed))
        return std::nullopt;
    return key;
}

// Expects m_mutex to be held by the caller; const because find empties the memo too.
void WholeCallMemo::clear() const
{
    m_packedAnswers.clear();
    m_textAnswers.clear();
}

std::optional<WholeCallMemo::Answer> WholeCallMemo::find(const QString &call, const State &state) const
{
    const std::optional<PackedCall> key = packed(call);
    std::lock_guard lock(m_mutex);
    if (!(state == m_state)) {
        // The cache, the list or the rejected prefixes changed since these
        // answers were worked out.
        clear();
        m_state = state;
        return std::nullopt;
    }
    if (key) {
        const auto found = m_packedAnswers.constFind(*key);
        if (found != m_packedAnswers.cend())
            return *found;
        return std::nullopt;
    }
    const auto found = m_textAnswers.constFind(call);
    if (found == m_textAnswers.cend())
        return std::nullopt;
    return *found;
}

void WholeCallMemo::keep(const QString &call, const Answer &answer, const State &state)
{
    const std::optional<PackedCall> key = packed(call);
    std::lock_guard lock(m_mutex);
    if (!(state == m_state))
        return;
    // Both maps count towards the limit, and storing a call already held there empties them as
    // well.
    if (m_packedAnswers.size() + m_textAnswers.size() >= maxCalls)
        clear();
    if (key)
        m_packedAnswers.insert(*key, answer);
    else
        m_textAnswers.insert(call, answer);
}
