/*
 * Turns text into timed edges on a keying line. key() raises PTT, walks the bytes and looks each
 * one up in MorseTable; dit() and dah() hold the line down and add the one-dit gap. Every pause
 * goes through waitMs(), which advances the schedule held in m_origin and m_offsetMs. A false from
 * the line ends the text early.
 */
#include "rig/keyer/DtrKeyer.h"

#include "rig/keyer/KeyingClock.h"
#include "rig/keyer/MorseTable.h"

DtrKeyer::DtrKeyer(KeyingClock &clock, Lines lines) : m_clock(clock), m_lines(std::move(lines)) {}

DtrKeyer::Result DtrKeyer::key(const QByteArray &text, int wordsPerMinute, int extraDitsPerSpace,
                               const std::function<bool()> &stopRequested, const std::function<void(char)> &keying)
{
    Result result;
    // Zero or negative speeds are keyed as 1 WPM, a dit of 1200 ms, so ditMs() never divides by
    // zero.
    mDit_ms = ditMs(wordsPerMinute > 0 ? wordsPerMinute : 1);
    m_origin = m_clock.now();
    m_offsetMs = 0.0;
    m_lines.ptt(true);
    waitMs(pttSettleMs);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (stopRequested()) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        const auto c = static_cast<unsigned char>(text.at(i));
        ++result.keyedCharacters;
        keying(static_cast<char>(c));
        bool lineOk = true;
        for (int element = 0; lineOk && element < MorseTable::length(c); ++element)
            lineOk = MorseTable::isDah(c, element) ? dah() : dit();
        if (!lineOk) {
            result.outcome = Outcome::LineFailed;
            break;
        }
        // The character before normally left 3 dits of silence, so a space with 4 extra dits makes
        // 7.
        if ((c & 127) == ' ') {
            for (int n = 0; n < extraDitsPerSpace; ++n)
                dit_pause();
        } else if (i == 0 || (text.at(i - 1) & 127) != '[') {
            dit_pause();
            dit_pause();
        }
    }
    // Cancelled and failed texts come through here too: the key is released before PTT drops.
    key_up();
    waitMs(pttSettleMs);
    m_lines.ptt(false);
    return result;
}

void DtrKeyer::key_up() { m_lines.key(false); }

bool DtrKeyer::key_down_for(double ms)
{
    if (!m_lines.key(true))
        return false;
    waitMs(ms);
    return m_lines.key(false);
}

bool DtrKeyer::dit()
{
    if (!key_down_for(mDit_ms))
        return false;
    dit_pause();
    return true;
}

bool DtrKeyer::dah()
{
    if (!key_down_for(3 * mDit_ms))
        return false;
    dit_pause();
    return true;
}

void DtrKeyer::dit_pause() { waitMs(mDit_ms); }

void DtrKeyer::waitMs(double ms)
{
    using namespace std::chrono;
    m_offsetMs += ms;
    const nanoseconds deadline = m_origin + duration_cast<nanoseconds>(duration<double, std::milli>(m_offsetMs));
    const nanoseconds late = m_clock.now() - deadline;
    // A quarter of a dit late is a stall, not wake-up latency: start the
    // schedule again from here rather than clip the next element.
    if (late > duration_cast<nanoseconds>(duration<double, std::milli>(mDit_ms / 4))) {
        // At a 40 ms dit the limit is 10 ms: 15 ms late moves m_origin by 15 ms, while 8 ms late
        // shortens the next wait.
        m_origin += late;
        return;
    }
    m_clock.sleepUntil(deadline);
}
