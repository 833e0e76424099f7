#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

#include <cstdint>
#include <vector>

// The Ten-Tec radios with Ten-Tec's own commands, in three groups: binary
// "*" (Jupiter, Argonaut V, RX-350, Omni VII), ASCII "*" (Argonaut VI,
// Orion, Eagle) and tuning factors (RX-320, Pegasus). Every command ends
// with CR; binary numbers go most significant byte first. The polls live in
// TenTecStatusPoll.cpp.
class TenTecCommandSet : public SerialFamilyCommandSet
{
public:
    enum class Kind { None, Jupiter, ArgonautV, ArgonautVI, RX320, RX350, Pegasus, Orion, Eagle, OmniVII };
    enum class Group { None, Binary, Ascii, Factors };

    explicit TenTecCommandSet(SerialRadioPort &port);

    void setSplit(bool on) override;
    void setRadioVolume(int level259) override;
    void setRadioSquelch(int level259) override;
    // "*TK" and "*TU" on the Argonaut VI, Orion and Eagle.
    bool setRadioPTT(bool transmit) override;

    static Kind kindOf(int radioType);
    static Group groupOf(Kind kind);
    // The binary and ASCII groups' frequency command; empty for the RX-320 and Pegasus.
    static QByteArray frequencyCommand(Kind kind, quint64 hertz, char vfo);
    struct Factors
    {
        std::uint16_t coarse = 0;
        std::uint16_t fine = 0;
        std::uint16_t offset = 0;
    };
    // The RX-320's and Pegasus's coarse, fine and offset factors.
    static Factors tuningFactors(Kind kind, quint64 hertz, int mode);
    // The mode command of the binary and ASCII groups; empty when the mode has none.
    static QByteArray modeCommand(Kind kind, int mode, char vfo);
    // The RX-320's and Pegasus's mode and filter commands, in the order sent.
    static std::vector<QByteArray> factorModeCommands(Kind kind, int mode);
    // A mode digit of a status reply; none for a digit outside the table.
    static std::optional<int> modeOfDigit(Kind kind, char digit);
    // The binary group's S-meter reply; none when the model has no formula.
    static std::optional<std::uint32_t> binarySMeter(Kind kind, const QByteArray &reply);

    // CW by the radio's keyer (TenTecRadioCW.cpp): "CK1" and then one "/"
    // command per character, "CK0" to stop, "CS" speed.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;
    void stopRadioCW() override;
    void setRadioCWSpeed(int wordsPerMinute) override;
    std::optional<CWSpeedRange> radioCWSpeedRange() const override;

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void sendVFO(char vfo) override;
    void modelChanged() override;
    Kind kind() const { return kindOf(radioType()); }

    bool pollBinary(Kind kind, const RadioCapabilities &can, RigReport &report);
    bool pollAscii(Kind kind, const RadioCapabilities &can, RigReport &report);
    bool pollRX320(const RadioCapabilities &can, RigReport &report);
    bool pollPegasus(const RadioCapabilities &can, RigReport &report);
    void readBinaryFrequency(RigReport &report);
    void applySoftwareSquelch(std::uint32_t sMeter);

    std::atomic<std::uint16_t> mRadioVolume{0};
    std::atomic<std::uint16_t> mRadioSquelch{0};
    // The RX-320's line output is open (the software squelch let it through).
    std::atomic<bool> mRadioSquelched{false};
};
