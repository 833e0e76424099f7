#pragma once

#include <functional>

// The waits of the serial exchanges: the fixed pauses that let slow radios
// answer, and the read time-outs. Handed in, so tests replace the clock's
// seconds by a short bound and never sit out a real time-out.
class SerialTiming
{
public:
    virtual ~SerialTiming() = default;
    virtual void pause(double seconds) = 0;
    // Looks at ready until it holds or the seconds have passed; answers
    // whether it held.
    virtual bool waitUntil(const std::function<bool()> &ready, double seconds) = 0;
};

// The real waits: sleeps, and a reader that looks every 0.1 ms.
class SystemSerialTiming : public SerialTiming
{
public:
    void pause(double seconds) override;
    bool waitUntil(const std::function<bool()> &ready, double seconds) override;
};

// Device read time-outs are counted in sixtieths of a second.
namespace ReadTimeout {
inline constexpr int noWait = 0;
inline constexpr int sixthSecond = 10;
inline constexpr int halfSecond = 30;
inline constexpr int oneSecond = 60;
inline constexpr int twoSeconds = 120;
inline constexpr int threeSeconds = 180;
} // namespace ReadTimeout
