#pragma once

#include <QString>

// Readers of the fixed text shapes of DX-cluster traffic.
class ClusterParsers
{
public:
    static constexpr int telnetPort = 23;

    // The UTC time stamp ("HHMMZ") at the end of a spot line, whose time
    // column starts at position 70. Answers false and leaves the outputs alone
    // when there is none or it is no time of day (hour 0-23, minute 0-59).
    static bool clusterZulu(const QString &line, int *hour, int *minute);

    // A node entry "NAME HOST[:PORT] [anything]"; the port defaults to telnet's.
    // Answers false and leaves the outputs alone when the entry has no blank.
    static bool decomposeClusterName(const QString &entry, QString *name, QString *host, int *port);
};
