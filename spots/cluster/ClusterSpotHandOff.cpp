/*
 * Takes a spot line through parsing, the flood check, validation, colouring and queueing, in that
 * order. A false result means the line was not taken as a spot, and droppedSkimmer tells a flood
 * drop from the other refusals. The session's login and logout change the source name that later
 * spots carry, while its start and sampling calls pass straight to the intake.
 */
#include "spots/cluster/ClusterSpotHandOff.h"

#include "spots/cluster/ClusterControl.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/intake/QBClusterParser.h"

#include <QMutexLocker>

namespace {
const QString unnamedSource = QStringLiteral("telnet");
}

ClusterSpotHandOff::ClusterSpotHandOff(const QBClusterParser &parser, ClusterSpotIntake &intake,
                                       ClusterControl &session)
    : m_parser(parser)
    , m_intake(intake)
    , m_session(session)
    , m_source(unnamedSource)
{
}

bool ClusterSpotHandOff::handleSpotString(const QString &line, ClusterDisplayLine &display, bool &droppedSkimmer)
{
    const std::shared_ptr<DXSpotObject> spot = m_parser.parseLine(line, DXSpotObject::OriginTelnet);
    if (!spot)
        return false;
    // Checked before validation, so a dropped skimmer spot costs no call lookups.
    if (m_intake.floodDrops(*spot)) {
        droppedSkimmer = true;
        return false;
    }
    if (!m_intake.validateAndFillInSpot(*spot))
        return false;
    spot->source = spotSource();
    m_intake.countValidatedSpot(*spot);
    // The colour depends on dxccStatus, which countValidatedSpot has just filled in.
    if (!display.text.isEmpty())
        display.colour = m_intake.lineColour(*spot);
    // Queued last: from here on the worked-spot queue changes the same spot object, so this thread
    // must be done with it.
    m_intake.queueSpot(spot);
    return true;
}

void ClusterSpotHandOff::sessionLoggedIn()
{
    const QString node = m_session.telnetCallSign();
    setSpotSource(node.isEmpty() ? unnamedSource : node);
}

void ClusterSpotHandOff::sessionLoggedOut() { setSpotSource(unnamedSource); }

void ClusterSpotHandOff::sessionStarted() { m_intake.start(); }

void ClusterSpotHandOff::sampleSpotProcessing() { m_intake.sampleSpotProcessingBlock(); }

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
