#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>

class KeyingClock;

// Keys text on a modem line of the PTT/keyer port. Every edge is scheduled
// from the start of the text (absolute deadlines), so the latency of one
// wake-up shortens the wait that follows instead of adding up over a
// message. A wait that wakes far too late (the machine stalled) moves the
// rest of the schedule, so later elements keep their lengths.
//
// Timing at a dit of 1200 / WPM ms: elements of 1 and 3 dits, 1 dit inside a
// character, 3 between characters, 3 + the extra dits after a space. "[" keys
// nothing and the character after it is not followed by a pause, so "[AR"
// keys AR as one sign.
class DtrKeyer
{
public:
    struct Lines
    {
        // Raises (true) or drops the keying line; false: the port is gone.
        std::function<bool(bool down)> key;
        std::function<void(bool on)> ptt;
    };
    enum class Outcome { Keyed, Cancelled, LineFailed };
    struct Result
    {
        Outcome outcome = Outcome::Keyed;
        // Characters whose keying began.
        qsizetype keyedCharacters = 0;
    };

    DtrKeyer(KeyingClock &clock, Lines lines);

    // Keys every byte of the text, by its low seven bits. stopRequested is
    // asked before each character; keying hears each character as it begins.
    Result key(const QByteArray &text, int wordsPerMinute, int extraDitsPerSpace,
               const std::function<bool()> &stopRequested, const std::function<void(char)> &keying);

    static double ditMs(int wordsPerMinute) { return 1200.0 / wordsPerMinute; }
    static constexpr double pttSettleMs = 10.0;

private:
    void key_up();
    bool key_down_for(double ms);
    bool dit();
    bool dah();
    void dit_pause();
    void waitMs(double ms);

    KeyingClock &m_clock;
    Lines m_lines;
    std::chrono::nanoseconds m_origin{0};
    double m_offsetMs = 0.0;
    double mDit_ms = 50.0;
};
