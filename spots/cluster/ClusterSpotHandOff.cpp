#include "spots/cluster/ClusterSpotHandOff.h"

#include "spots/cluster/ClusterControl.h"
#include "spots/intake/QBClusterParser.h"
#include "spots/intake/SpotStoreControl.h"

#include <QMutexLocker>

namespace {
const QString unnamedSource = QStringLiteral("telnet");
}

ClusterSpotHandOff::ClusterSpotHandOff(const QBClusterParser &parser, StoreFinder store, ClusterControl &session)
    : m_parser(parser)
    , m_store(std::move(store))
    , m_session(session)
    , m_source(unnamedSource)
{
}

bool ClusterSpotHandOff::handleSpotString(const QString &line, ClusterDisplayLine &display, bool &droppedSkimmer)
{
    Q_UNUSED(display);
    droppedSkimmer = false;
    const std::shared_ptr<DXSpotObject> spot = m_parser.parseLine(line, DXSpotObject::OriginTelnet);
    if (!spot)
        return false;
    spot->source = spotSource();
    m_session.flashClusterActivityBulb();
    if (SpotStoreControl *store = m_store ? m_store() : nullptr)
        store->addSpotToList(spot, true);
    return true;
}

void ClusterSpotHandOff::sessionLoggedIn()
{
    const QString node = m_session.telnetCallSign();
    setSpotSource(node.isEmpty() ? unnamedSource : node);
}

QString ClusterSpotHandOff::spotSource() const
{
    QMutexLocker locker(&m_sourceLock);
    return m_source;
}

void ClusterSpotHandOff::setSpotSource(const QString &source)
{
    QMutexLocker locker(&m_sourceLock);
    m_source = source;
}
