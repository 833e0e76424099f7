#pragma once

class QSOObject;

// Tells the programs on the network about a logged contact: the UDP "Log
// Report" text and, when the contest-logger broadcasts are on, the contactinfo
// document; each goes out only when its own switch allows. Main thread.
class LogReportBroadcaster
{
public:
    virtual ~LogReportBroadcaster() = default;
    virtual void udpLogReport(const QSOObject &qso) = 0;
};
