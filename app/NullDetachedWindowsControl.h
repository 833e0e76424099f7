#pragma once

#include "app/DetachedWindowsControl.h"

// The DetachedWindowsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullDetachedWindowsControl : public DetachedWindowsControl
{
public:
    void saveDetachedWindowFrames() override {}
    void handleDetachedPanel(int, bool) override {}
};
