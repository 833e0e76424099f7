#pragma once

#include <chrono>

// Milliseconds since a steady-clock reading, with fractions: the store's
// debug log times its opens and saves with it.
inline double elapsedMilliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
