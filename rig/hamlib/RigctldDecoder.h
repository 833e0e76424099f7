#pragma once

#include "rig/hamlib/HamlibReport.h"
#include "rig/hamlib/RigctldState.h"

#include <QList>
#include <QStringList>

struct RigReport;

// What one decoding pass wants logged and shown.
struct RigctldDecoded
{
    QStringList lines;      // always logged ("rig:info:...")
    QStringList debugLines; // logged with the rig's debug switch on
    bool rigNameChanged = false;
};

// Decodes rigctld's reply blocks into the rig report and what the client
// knows of the daemon. A missing or malformed value leaves its field as it
// was. Runs on the radio queue inside the status poll.
class RigctldDecoder
{
public:
    static RigctldDecoded parseRigctlReports(const QList<HamlibReport> &reports, RigReport &report,
                                             RigctldState &state);
};
