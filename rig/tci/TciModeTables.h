#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The TCI "modulation" names and the rig controller's native mode numbers.
namespace TciModeTables {

// The radio type of ANAN Thetis, which names the CW sidebands and FM itself.
constexpr int ananThetisType = 154;

// The mode a received name means; nothing for a name not listed.
std::optional<int> modeForName(const QString &name);

// The name sent for a mode on the radio type. Modes without a TCI name go
// out as "cw".
QString nameForMode(int mode, int radioType);

} // namespace TciModeTables

namespace TciModeTables {

// The native modes a TCI radio offers, bit n - 1 for mode n.
std::uint64_t supportedModes();

} // namespace TciModeTables
