#pragma once

#include "records/QSOList.h"

#include <QString>

// What posting a spot needs of the application: whether the program is
// logged in to a DX cluster, the radio's split, the line's way to the
// cluster and the contact selected in the log. The delegate implements it;
// tests hand over a fake. Main thread.
class SpotPostingHost
{
public:
    virtual ~SpotPostingHost() = default;

    virtual bool loggedInToCluster() const = 0;
    // The radio's split in kHz; 0 without a radio.
    virtual double getSplitKhz() const = 0;
    // Hands the line to the cluster connection, which ends it with a newline.
    virtual void sendClusterSpot(const QString &line) = 0;
    // The first contact selected in the log; null when none is.
    virtual QSORecord returnFirstSelectedQSO() = 0;
};
