#pragma once

#include "rig/core/RadioCapabilities.h"

#include <QString>

// The identified model as the rig controller's radio queue sees it.
struct RigPollModel
{
    QString name;
    int portType = 0;
    RadioCapabilities capabilities;
    int radioType = -1;
    bool requiresIcomEcho = false;
};
