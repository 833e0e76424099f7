#pragma once

#include "spots/cluster/ClusterLineHandler.h"

#include <QMutex>
#include <QString>
#include <functional>

class ClusterControl;
class QBClusterParser;
class SpotStoreControl;

// The first step of the cluster's spot intake: each "DX de" line the session
// reads is parsed into a spot and handed to the spot store, which keeps it,
// shows it on the maps and tells the watched-calls tracker. A line the parser
// refuses is shown but goes no further.
//
// Lines arrive on the telnet buffer queue; the node's call (the spots'
// source) is taken on the main thread when the session logs in and read here
// under a lock.
class ClusterSpotHandOff : public ClusterLineHandler
{
public:
    // The store is asked for at each spot: the program may replace it (a
    // test's fake, a log reopened) while the session runs; none drops the spot.
    using StoreFinder = std::function<SpotStoreControl *()>;

    ClusterSpotHandOff(const QBClusterParser &parser, StoreFinder store, ClusterControl &session);

    bool handleSpotString(const QString &line, ClusterDisplayLine &display, bool &droppedSkimmer) override;
    void sessionLoggedIn() override;

    // "telnet" until the session first logs in to a node, then that node's call.
    QString spotSource() const;

private:
    void setSpotSource(const QString &source);

    const QBClusterParser &m_parser;
    StoreFinder m_store;
    ClusterControl &m_session;
    mutable QMutex m_sourceLock;
    QString m_source;
};
