#pragma once

#include <functional>

// What a controller wants done when its window becomes key, resigns key or
// is about to close; any entry may be empty.
struct WindowActions
{
    std::function<void()> becameKey;
    std::function<void()> resignedKey;
    std::function<void()> willClose;
};
