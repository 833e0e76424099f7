#pragma once

#include "rig/core/RadioCommandSet.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FlexRadioBinding;
class FlexRadioPort;
class Slice;

// The FlexRadio family's status poll and commands (Flex 6300 ... Aurora 520):
// the poll fills the report from the bound GUI client's active, alternate and
// transmit slices and from the radio's meters; the setters turn mode,
// frequency, VFO, split, second-receiver, volume, squelch and PTT requests
// into slice and radio settings. The poll and the setters run on the rig's
// tune queue; the delayed steps of a split that must first create a slice
// are scheduled on the main queue, never slept through.
class FlexCommandSet : public RadioCommandSet
{
public:
    struct Hooks
    {
        // Runs the job on the main queue once the delay has passed; none:
        // the main dispatch queue's own delay.
        std::function<void(std::chrono::milliseconds delay, std::function<void()> job)> afterOnMain;
        // The rig settings' split delay (ms) and whether the mode goes
        // before the frequency.
        std::function<double()> splitDelayMs;
        std::function<bool()> modeFirst;
    };

    static constexpr int firstFlexType = 135;
    static constexpr int lastFlexType = 143;
    // A split that creates slices waits at least this long between its steps.
    static constexpr double shortestSplitDelayMs = 100.0;

    FlexCommandSet(FlexRadioBinding &binding, Hooks hooks = {});

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return m_flex.load(); }
    bool getRadioReport(RigReport &report) override;
    int lastError() const override { return 0; }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    bool setSplitkHz(double kilohertz, quint64 rxHertz, int mode) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override {}
    void setSecondReceiver(bool on) override;
    void setRadioVolume(int level) override;
    void setRadioSquelch(int level) override;
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    void setTime(bool) override {}
    void sendRaw(const QByteArray &) override {}

    // The radio's transmit state; false without a radio.
    bool setRadioPTT(bool on) override;
    void startAutoTune() override;
    // Split with an offset: creates the second slice first when there is
    // only one (or none), then puts the alternate slice on the transmit
    // frequency.
    void setFlexSplitkHz(double kilohertz);
    void setFlexVFOSplit(double receiveMHz, double transmitMHz, const QString &mode);

    // The slice's mode name and the native mode number, both ways; a
    // native mode the slices do not have goes out as "CW".
    static std::optional<int> nativeModeForSliceMode(const QString &sliceMode);
    static QString sliceModeForNativeMode(int mode);
    // The S-meter scale (0 ... 180 and above) from forward power in dBm
    // (100 W is 180) and from a received level in dBm (S9 is 90).
    static std::uint32_t sMeterForForwardPower(double dbm);
    static std::uint32_t sMeterForLevel(double dbm);

    double splitKHz() const { return m_splitKHz.load(); }
    int radioVolume() const { return m_radioVolume.load(); }
    int radioSquelch() const { return m_radioSquelch.load(); }

    // CW by the radio's own keyer (FlexRadioCW.cpp), only while a radio is
    // open.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;
    void stopRadioCW() override;
    void setRadioCWSpeed(int wordsPerMinute) override;
    std::optional<CWSpeedRange> radioCWSpeedRange() const override;

private:
    FlexRadioPort &port() const;
    void afterOnMain(double milliseconds, std::function<void()> job) const;
    void reportSlices(RigReport &report, bool transmitting);

    FlexRadioBinding &m_binding;
    Hooks m_hooks;
    std::atomic<bool> m_flex{false};
    std::atomic<bool> m_secondReceiverSupported{false};
    std::atomic<bool> m_alternateVFOReadSupported{false};
    std::atomic<bool> m_volumeAndSquelchSupported{false};
    std::atomic<bool> m_sMeterSupported{false};
    std::atomic<double> m_splitKHz{0.0};
    std::atomic<int> m_radioVolume{0};
    std::atomic<int> m_radioSquelch{0};
    // Delayed split steps hold it weakly and do nothing once it is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    // The transmit frequency a split set, for the next poll's report; -1: none.
    std::atomic<qint64> m_pendingTxCycles{-1};
};
