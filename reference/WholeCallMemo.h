#pragma once

#include "reference/PackedCallText.h"
#include "reference/dxcc.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The answers of the whole-call resolution for calls with parts ("EA8/DL1ABC",
// the skimmer spotter "F5JWH-#"), so a call seen again costs one look-up
// instead of the exception searches, the split into parts and the prefix
// searches. Such calls come by the hundred a second from a cluster (every
// skimmer spot names its skimmer so), and the same few thousand again and
// again.
//
// An answer is kept only when it can no longer change while the prefix list
// and the call cache stay as they are: one whose resolution found every
// cached prefix in the call cache (a miss stores a first answer that a hit
// may later give as another record) and read the list. It is kept with the
// cache counts that resolution made, which a later answer adds again, so the
// cache's figures are those of resolving the call anew. Every answer belongs
// to one state of the call cache (its change count) and of the rejected
// prefixes (their generation): a change of either, or of the list, empties
// the memo, and an answer worked out across such a change is not kept.
class WholeCallMemo
{
public:
    // Beyond this many calls the memo starts again empty: its size stays
    // bounded on a long contest weekend.
    static constexpr qsizetype maxCalls = 50000;

    struct Answer
    {
        DxccPtr record;
        quint32 cacheHits = 0;
        quint32 cacheMisses = 0;
    };

    // What the answers depend on besides the list (whose take-over changes
    // the cache).
    struct State
    {
        quint64 cacheChanges = 0;
        quint64 rejectedPrefixes = 0;
        friend bool operator==(const State &a, const State &b)
        {
            return a.cacheChanges == b.cacheChanges && a.rejectedPrefixes == b.rejectedPrefixes;
        }
    };

    // The kept answer for the call in that state.
    std::optional<Answer> find(const QString &call, const State &state) const;
    // Keeps the answer worked out in that state, unless the memo has moved
    // to another state meanwhile.
    void keep(const QString &call, const Answer &answer, const State &state);

private:
    // Calls are kept packed as written (no upper-casing: the exceptions are
    // searched as written), so a look-up hashes and compares two integers;
    // the rare call that does not pack is kept as text.
    struct PackedCall
    {
        PackedCallText::Packed packed;
        friend bool operator==(const PackedCall &a, const PackedCall &b) { return a.packed == b.packed; }
        friend size_t qHash(const PackedCall &call, size_t seed) noexcept
        {
            return size_t(PackedCallText::hash(call.packed)) ^ seed;
        }
    };
    static std::optional<PackedCall> packed(const QString &call);
    void clear() const;

    mutable std::mutex m_mutex;
    mutable QHash<PackedCall, Answer> m_packedAnswers;
    mutable QHash<QString, Answer> m_textAnswers;
    mutable State m_state;
};
