#pragma once

#include "core/Setting.h"

#include <array>
#include <memory>

// The rotor's stored choices. The pop-ups are kept by title (the port, the
// driver and the baud rate) or by index (port type, stop bits), as the
// preferences page shows them; the controller reads only these.
class RotorSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    static constexpr int bandCount = 14;
    // The bands of the boxes and offsets, in the order the page shows them.
    static const std::array<const char *, bandCount> &bandNames();

    Setting<int> portType{*this, "rotorport_type", 0};
    Setting<QString> portName{*this, "rotorport_name", QString()};
    Setting<QString> driverName{*this, "rotordriver_name", QString()};
    Setting<QString> baudName{*this, "rotorbaud_name", QString()};
    Setting<int> stopBits{*this, "rotorport_stopbits", 0};
    Setting<int> enabledState{*this, "rotor_enabled_state", 0};
    Setting<int> debugState{*this, "rotor_debug_state", 0};
    Setting<bool> autoRotate{*this, "auto_rotate", false};
    Setting<bool> autoRotateShortPath{*this, "auto_rotate_short_path", true};
    Setting<QString> url{*this, "rotctl_url", QString()};
    // Never written by the program: an operator's tweak for slow rotators.
    Setting<QString> commandDelay{*this, "rotor_command_delay", QString()};

    Setting<bool> &autoRotateBand(int band) { return *m_autoRotateBands.at(std::size_t(band)); }
    Setting<QString> &bandOffset(int band) { return *m_bandOffsets.at(std::size_t(band)); }
    // Degrees; 0 for an empty or unreadable offset.
    double bandOffsetDegrees(int band);
    // Milliseconds after each byte; 0 when absent or not a number.
    double commandDelayMilliseconds() const;

private:
    std::array<std::unique_ptr<Setting<bool>>, bandCount> m_autoRotateBands = makeBandBoxes();
    std::array<std::unique_ptr<Setting<QString>>, bandCount> m_bandOffsets = makeBandOffsets();

    std::array<std::unique_ptr<Setting<bool>>, bandCount> makeBandBoxes();
    std::array<std::unique_ptr<Setting<QString>>, bandCount> makeBandOffsets();
};
