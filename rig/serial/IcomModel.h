#pragma once

#include <cstdint>
#include <optional>

// Where the radios of the Icom CI-V family (the Icom transceivers and
// receivers, the CI-V Ten-Tec Omni VI models and the XieGu radios) differ:
// default address, frequency bytes, reply lengths, VFO and data-mode
// commands, meter scales and clock settings. One record per radio type;
// types outside the family get `known` false and nothing is sent for them.
struct IcomModel
{
    // How the VFO select command names the two VFOs.
    enum class VfoForm { ZeroOne, MainSub, B0Only };

    // A clock setting number as its two bytes (the 1A 05 sub-command).
    struct Setting
    {
        std::uint8_t upper = 0;
        std::uint8_t lower = 0;
    };

    // Radio types the rules name.
    static constexpr int ic703 = 27, ic905 = 29, ic735 = 34, ic775 = 45, ic775A = 46, ic7610 = 56, ic7760 = 58,
                         ic7850 = 60, ic7851 = 61, xieguG90 = 145, xieguX6100 = 146;

    bool known = false;
    int radioType = -1;
    std::uint8_t address = 0;
    // BCD bytes of the set-frequency frame; the IC-905 takes six above 10 GHz.
    int frequencyBytes = 5;
    int frequencyReply = 11;
    int modeReply = 8;
    VfoForm vfoForm = VfoForm::ZeroOne;
    bool split = true;
    // The data-mode sub-command (1A s) and how many data bytes it takes.
    std::uint8_t dataSubCommand = 0x06;
    int dataBytes = 1;
    int dataReply = 8;
    double sMeterFactor = 0.8;
    // The reading starts 46 steps up on these radios.
    bool sMeterOffset = false;
    double powerScaleWatts = 100.0;
    bool volumeAndSquelch = false;
    std::optional<Setting> clockTime;
    std::optional<Setting> clockDate;

    bool isXieGu() const { return radioType == xieguG90 || radioType == xieguX6100; }
    bool isIC905() const { return radioType == ic905; }
    bool isIC775() const { return radioType == ic775 || radioType == ic775A; }
    // The main/sub band query opens the poll on the dual-watch radios.
    bool asksMainBand() const
    {
        return radioType == ic7610 || radioType == ic7760 || radioType == ic7850 || radioType == ic7851;
    }
    bool hasSecondReceiver() const { return radioType == ic7610 || radioType == ic7760; }
    // The largest frequency the set-frequency frame can carry.
    std::uint64_t highestHertz() const;

    static IcomModel forType(int radioType);
};
