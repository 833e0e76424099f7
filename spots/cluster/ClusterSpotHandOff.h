#pragma once

#include "spots/cluster/ClusterLineHandler.h"

#include <QMutex>
#include <QString>

class ClusterControl;
class ClusterSpotIntake;
class QBClusterParser;

// The door of the node's spot lines into the spot intake: each "DX de" line
// the session reads is parsed, skimmer spots are refused while the intake is
// flooded, and a spot with a call gets its source, its window colour and its
// place on the intake's road. A line the parser refuses is shown but goes no
// further.
//
// Lines arrive on the telnet buffer queue; the node's call (the spots'
// source) is taken on the main thread when the session logs in and read here
// under a lock.
class ClusterSpotHandOff : public ClusterLineHandler
{
public:
    ClusterSpotHandOff(const QBClusterParser &parser, ClusterSpotIntake &intake, ClusterControl &session);

    bool handleSpotString(const QString &line, ClusterDisplayLine &display, bool &droppedSkimmer) override;
    void sessionLoggedIn() override;
    void sessionLoggedOut() override;
    void sessionStarted() override;
    void sampleSpotProcessing() override;

    // The node's call while the session is logged in to it, else "telnet".
    QString spotSource() const;

private:
    void setSpotSource(const QString &source);

    const QBClusterParser &m_parser;
    ClusterSpotIntake &m_intake;
    ClusterControl &m_session;
    mutable QMutex m_sourceLock;
    QString m_source;
};
