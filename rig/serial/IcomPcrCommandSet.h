#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

#include <cstdint>

// The Icom PCR-1000 and PCR-2500 receivers: text commands ending CR LF; the
// tuning command carries frequency, mode and filter together, so a mode
// change re-sends the frequency. Only the S-meter is polled.
class IcomPcrCommandSet : public SerialFamilyCommandSet
{
public:
    explicit IcomPcrCommandSet(SerialRadioPort &port);

    void setRadioVolume(int level259) override;
    void setRadioSquelch(int level259) override;

    // "K0", at least ten frequency digits, the mode's suffix when it has one, CR LF.
    static QByteArray tuningCommand(quint64 hertz, int mode);
    // "J40" (volume) or "J41" (squelch) and the level as two hex digits, CR LF.
    static QByteArray levelCommand(const char *prefix, int level64);
    // The S-meter from the poll reply, 0 ... 180; none without its two hex digits.
    static std::optional<std::uint32_t> sMeterOf(const QByteArray &reply, bool pcr2500);

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    bool pcr2500() const { return radioType() == 69; }
    // The PCR-2500 answers every command; the PCR-1000's answer is dropped.
    void afterCommand();
    void sendLevel(const char *prefix, int level259, std::atomic<std::uint16_t> &field);

    std::atomic<std::uint16_t> mRadioVolume{0};
    std::atomic<std::uint16_t> mRadioSquelch{0};
};
