#pragma once

#include "rig/serial/KenwoodModel.h"

#include <QByteArray>
#include <cstdint>

// The translation between the family's mode characters and the native mode
// numbers, both ways and per command set.
namespace KenwoodModes {

// The mode a status reply's mode character stands for; `current` when the
// character (or an Elecraft data sub-mode) has no entry. subMode is
// position 34 of the reply, dataMode whether a TS-590S is in data mode.
std::uint32_t modeOfStatus(const KenwoodModel &model, char modeCharacter, char subMode, bool dataMode,
                           std::uint32_t current);

// The command that sets a native mode; empty when the model's command set
// has none for it. vfo is the report's VFONumber; subReceiver the K3/K4
// second-receiver option.
QByteArray modeCommand(const KenwoodModel &model, int mode, char vfo, bool subReceiver);

} // namespace KenwoodModes
