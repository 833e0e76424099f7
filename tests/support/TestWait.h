#pragma once

#include <chrono>
#include <functional>
#include "tests/support/TestWait.h"

// How tests wait. A test waits for the event it expects, never for a fixed
// time, and gives up only after a limit that a loaded two-core machine running
// the sanitizer builds stays far inside: a passing test never comes near it,
// only a failing one waits it out.
namespace TestWait {

inline constexpr std::chrono::milliseconds limit = std::chrono::minutes(2);
// The same in milliseconds, for Qt's waitFor… calls.
inline constexpr int limitMs = int(limit.count());

// Looks at condition until it holds or limit has passed, and says whether it
// held. On the main thread the Qt events and the main dispatch queue keep
// running meanwhile, so replies and queued jobs arrive.
bool until(const std::function<bool()> &condition, std::chrono::milliseconds limit = TestWait::limit);

} // namespace TestWait
