#pragma once

#include <functional>

// One command of a tune the rig controller runs on its radio queue;
// waitBefore: the split delay passes first.
struct RigTuneStep
{
    bool waitBefore = false;
    std::function<void()> send;
};
