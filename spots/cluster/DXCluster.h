#pragma once

#include <QString>

// One node of the node list: the first word of its line, and where it listens.
struct DXCluster
{
    QString callSign;
    QString hostName;
    int portNumber = 0;
};
