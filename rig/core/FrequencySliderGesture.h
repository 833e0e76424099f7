#pragma once

#include <QtGlobal>
#include <cstdint>
#include <optional>

// The arithmetic of one tuning-slider gesture, apart from any widget: the
// slider's value is an offset in steps from the frequency the radio had when
// the gesture began, so every send is absolute and a lost send costs nothing.
// A press or the first wheel notch after a pause begins a gesture; the
// release or the end of wheel turning ends it, which the caller runs after
// the delay the outcome names (the poll stays off meanwhile).
class FrequencySliderGesture
{
public:
    enum class Input { Press, Drag, Release, Scroll, Other };

    struct Outcome
    {
        // The frequency to tune to, in hertz.
        std::optional<std::uint64_t> send;
        // The offset would take the radio below 0 Hz: nothing is sent.
        bool refused = false;
        // The gesture ends after this many seconds, with this ticket; an
        // end whose ticket is no longer current does nothing.
        std::optional<double> endAfterSeconds;
        quint64 endTicket = 0;
    };

    static constexpr double releaseEndSeconds = 0.001;
    // Wheel notches closer together than this belong to one gesture.
    static constexpr double scrollGestureSeconds = 2.0;

    Outcome handle(Input input, std::uint64_t rxCycles, int sliderValue, double stepHertz, bool portOpen,
                   qint64 nowMs);
    bool isCurrentEnd(quint64 ticket) const { return ticket == m_endTicket; }
    std::uint64_t startCycles() const { return m_startCycles; }

private:
    std::optional<std::uint64_t> target(int sliderValue, double stepHertz, bool &refused) const;
    Outcome scheduleEnd(double seconds);

    std::uint64_t m_startCycles = 0;
    std::optional<qint64> m_lastScrollMs;
    quint64 m_endTicket = 0;
};
