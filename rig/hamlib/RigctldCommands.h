#pragma once

#include "rig/hamlib/RigctldState.h"

#include <QStringList>
#include <cstdint>

// The command lines of the client, without their "+\" or "\" prefix.
namespace RigctldCommands {

// The start-up probe, all extended, in the order sent.
QStringList probe();
// One poll batch, all extended; vfoNumber is the rig report's '0' or '1'.
QStringList pollBatch(const RigctldState &state, char vfoNumber);
// Split by offsetKHz around rxHertz (plain); an offset of 0 ends split.
QStringList split(const RigctldState &state, double offsetKHz, std::uint64_t rxHertz, unsigned currentMode);
// The transmit frequency of a split: halves of a hertz away from zero.
std::uint64_t splitTransmitHertz(std::uint64_t rxHertz, double offsetKHz);

} // namespace RigctldCommands
