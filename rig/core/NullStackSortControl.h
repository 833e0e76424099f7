#pragma once

#include "rig/core/StackSortControl.h"

// The editor while the rig subsystem has none: never shown, so nothing is
// handed to it.
class NullStackSortControl : public StackSortControl
{
public:
    void setWindowAppearance(bool) override {}
    void setDeleteButtonImage(const QString &) override {}
    void startEditing() override {}
    void addStringToObjectStack(const QString &) override {}
    bool windowVisible() const override { return false; }
};
