#include "rig/core/FrequencySliderGesture.h"

#include <cmath>

std::optional<std::uint64_t> FrequencySliderGesture::target(int sliderValue, double stepHertz, bool &refused) const
{
    const double offset = std::round(stepHertz * double(sliderValue));
    const double hertz = double(m_startCycles) + offset;
    // Sent as an unsigned count, a frequency below 0 Hz would be a huge one.
    if (hertz < 0.0) {
        refused = true;
        return std::nullopt;
    }
    return std::uint64_t(std::llround(hertz));
}

FrequencySliderGesture::Outcome FrequencySliderGesture::scheduleEnd(double seconds)
{
    Outcome outcome;
    outcome.endAfterSeconds = seconds;
    outcome.endTicket = ++m_endTicket;
    return outcome;
}

FrequencySliderGesture::Outcome FrequencySliderGesture::handle(Input input, std::uint64_t rxCycles, int sliderValue,
                                                               double stepHertz, bool portOpen, qint64 nowMs)
{
    switch (input) {
    case Input::Press:
        m_startCycles = rxCycles;
        return {};
    case Input::Release: {
        m_startCycles = rxCycles;
        return scheduleEnd(releaseEndSeconds);
    }
    case Input::Drag: {
        Outcome outcome;
        if (portOpen)
            outcome.send = target(sliderValue, stepHertz, outcome.refused);
        return outcome;
    }
    case Input::Scroll: {
        std::optional<std::uint64_t> send;
        bool refused = false;
        if (portOpen) {
            const bool paused = !m_lastScrollMs || double(nowMs - *m_lastScrollMs) / 1000.0 > scrollGestureSeconds;
            if (paused)
                m_startCycles = rxCycles;
            send = target(sliderValue, stepHertz, refused);
            m_lastScrollMs = nowMs;
        }
        // A new end replaces the pending one: only the last notch's counts.
        Outcome outcome = scheduleEnd(scrollGestureSeconds);
        outcome.send = send;
        outcome.refused = refused;
        return outcome;
    }
    case Input::Other:
        break;
    }
    // Left alone, the poll would stay off for good: end as on a release.
    return scheduleEnd(releaseEndSeconds);
}
