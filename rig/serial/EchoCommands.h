#pragma once

#include <QByteArray>
#include <QList>
#include <chrono>
#include <cstdint>
#include <mutex>

// The echo of the radio's frequency and mode, as another program or a
// second device expects to hear it from a radio: Kenwood text or Icom CI-V.
namespace EchoCommands {

// "FA" and the 11-digit frequency for a frequency change, else the 38
// character "IF" status line with the mode digit.
QByteArray kenwood(std::uint64_t hertz, int nativeMode, bool frequencyChange);
// The frequency frame (05), and unless the echo is for a frequency change
// the mode frame (06), from the radio at address to the computer (E0).
QList<QByteArray> icom(std::uint8_t address, std::uint64_t hertz, int nativeMode, bool frequencyChange);
// The format's frames; none for a format that is neither "Kenwood" nor "Icom".
QList<QByteArray> compose(const QByteArray &format, std::uint8_t address, std::uint64_t hertz, int nativeMode,
                          bool frequencyChange);

char kenwoodModeDigit(int nativeMode);
std::uint8_t icomModeByte(int nativeMode);

} // namespace EchoCommands

// At most ten echoes a second: the poll and the frequency setter may both
// echo, and a flood would bury the far end.
class EchoFloodGate
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds spacing{100};
    static constexpr int maximumPerSecond = 10;

    // Whether an echo at now may go; a pass notes now as the last echo.
    bool admit(Clock::time_point now);

private:
    std::mutex m_mutex;
    bool m_any = false;
    Clock::time_point m_last;
};
