/*
 * Turns a cluster line the operator selects, or one of the first two qualified spots, into a
 * look-up and a tune, all through the window host. selectionChanged filters the selection and
 * hands a spot line to takeSpotLine; lastSpot and previousSpot go through pickSpot. No state is
 * kept between calls.
 */
#include "spots/cluster/ClusterSpotPicker.h"

#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/ClusterWindowHost.h"
#include "spots/intake/QBClusterParser.h"

ClusterSpotPicker::ClusterSpotPicker(ClusterWindowHost &host)
    : m_host(host)
{
}

bool ClusterSpotPicker::selectionChanged(const QString &oldText, const QString &newText, bool suspended)
{
    if (newText.isEmpty())
        return false;
    // Dragging over a line changes the selection many times; the line acts once.
    if (!oldText.isEmpty() && oldText == newText)
        return false;
    // Both bounds are inclusive and count a line break still attached, since trimming comes later:
    // 74 characters are refused, 75 and 89 pass.
    if (suspended || newText.size() < shortestSpotLine || newText.size() > longestSpotLine)
        return false;
    if (!newText.startsWith(QLatin1String("DX de "), Qt::CaseInsensitive))
        return false;
    QString line = newText;
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    while (line.startsWith(QLatin1Char('\n')) || line.startsWith(QLatin1Char('\r')))
        line.remove(0, 1);
    debugLog(QStringLiteral("DXCluster spot selected:[%1]").arg(line));
    takeSpotLine(line);
    return true;
}

void ClusterSpotPicker::takeSpotLine(const QString &line)
{
    const std::shared_ptr<DXSpotObject> spot = m_host.clusterParser().parseLine(line, DXSpotObject::OriginLookup);
    if (!spot)
        return;
    spot->dxde = QStringLiteral("Lookup");
    m_host.lookupSpotNow(spot);
    // Zero stands for no frequency: the call is still looked up and passed on, but nothing is
    // tuned or announced.
    if (spot->megahertz != 0.0) {
        m_host.showMainStatus(QStringLiteral("DXCluster has tuned to %1").arg(spot->combinedCallsign));
        m_host.queueTuneWithSpot(spot);
    }
    m_host.clusterSpot(spot->combinedCallsign);
    // Only both at zero count as no position, so a spot on the equator still turns the rotator.
    if (spot->latitude != 0.0 || spot->longitude != 0.0)
        m_host.autoRotateToLatitude(spot->latitude, spot->longitude, spot->band);
}

void ClusterSpotPicker::lastSpot() { pickSpot(0); }

void ClusterSpotPicker::previousSpot() { pickSpot(1); }

void ClusterSpotPicker::pickSpot(int index)
{
    // The GUI thread never waits for the list: a list held elsewhere is
    // answered like an empty one.
    const std::optional<SpotsArray> spots = m_host.tryQualifiedSpots();
    if (!spots || spots->isEmpty()) {
        m_host.beep();
        return;
    }
    // A list of one spot has no index 1, so previousSpot then does nothing, without the beep.
    if (index >= spots->size())
        return;
    const std::shared_ptr<DXSpotObject> &spot = spots->at(index);
    m_host.lookupSpotNow(spot);
    m_host.queueTuneWithSpot(spot);
}
