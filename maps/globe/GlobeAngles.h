#pragma once

#include <numbers>

// A full turn in radians: the globe's spins and its sphere's seams wrap at it.
inline constexpr double twoPi = 2.0 * std::numbers::pi;
