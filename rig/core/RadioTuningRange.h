#pragma once

#include <cstdint>

// The frequencies each radio type can be tuned to, both limits inclusive.
// The tuning jobs refuse anything outside; the direct frequency setter does
// not ask.
namespace RadioTuningRange {

// Nothing below 3 kHz is ever sent to a radio.
constexpr double lowestMegahertz = 0.003;

// Whether the model of radioType can tune megahertz. The TCI radios report
// their own limits (hertz, from the rig report). debug logs a refusal.
bool canTune(int radioType, double megahertz, std::uint64_t vfoLimitLowHz = 0, std::uint64_t vfoLimitHighHz = 0,
             bool debug = false);

} // namespace RadioTuningRange
