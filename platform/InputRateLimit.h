#pragma once

#include <QtGlobal>

// How much of an outside input is taken in one second of the program's
// clock: a flood past the limit is refused rather than queued, and the
// caller writes one line for the whole flood, not one per refusal.
//
// Used by one thread at a time (its owner's); takes no lock.
class InputRateLimit
{
public:
    enum class Verdict {
        Taken,
        // The first refusal after a second with none: the flood has begun.
        RefusedFloodBegins,
        Refused,
    };

    explicit InputRateLimit(int perSecond) : m_perSecond(perSecond) {}

    Verdict take(qint64 nowMSecs);
    // Milliseconds until the second now in force ends and the count starts again.
    qint64 msecsToNextSecond(qint64 nowMSecs) const;
    // Refusals since the flood began (0 with none refused).
    qint64 refusedInFlood() const { return m_refusedInFlood; }
    int perSecond() const { return m_perSecond; }

private:
    void startSecond(qint64 nowMSecs);

    int m_perSecond;
    qint64 m_secondStart = -1;
    int m_takenThisSecond = 0;
    bool m_refusedThisSecond = false;
    bool m_refusedLastSecond = false;
    qint64 m_refusedInFlood = 0;
};
