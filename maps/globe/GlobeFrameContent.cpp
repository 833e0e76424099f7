#include "maps/globe/GlobeFrameContent.h"

#include "core/GridSquare.h"
#include "maps/NewestUniqueSpots.h"
#include "records/DXSpotObject.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {
struct ContentPlacedSpot
{
    double latitude;
    double longitude;
};

// The spots whose labels are placed so far, filed by cells as large as the
// overlap box, so a new spot is tested against the spots of the nine cells
// around it instead of against every placed one: thousands of spots every
// frame made the plain walk a good part of the frame's time. Places far out
// of range (bad input) are kept aside and walked, so the answer is always
// that of GlobeFrameContent::overlapping.
class PlacedSpots
{
public:
    explicit PlacedSpots(std::size_t expected) { m_cells.reserve(expected); }

    bool overlapsAny(double latitude, double longitude) const
    {
        const auto overlaps = [&](const ContentPlacedSpot &other) {
            return GlobeFrameContent::overlapping(other.latitude, other.longitude, latitude, longitude);
        };
        if (!filed(latitude, longitude))
            return std::any_of(m_all.begin(), m_all.end(), overlaps);
        const std::int64_t column = cellColumn(longitude);
        const std::int64_t row = cellRow(latitude);
        for (std::int64_t c = column - 1; c <= column + 1; ++c) {
            for (std::int64_t r = row - 1; r <= row + 1; ++r) {
                const auto cell = m_cells.find(cellKey(c, r));
                if (cell != m_cells.end() && std::any_of(cell->second.begin(), cell->second.end(), overlaps))
                    return true;
            }
        }
        return std::any_of(m_aside.begin(), m_aside.end(), overlaps);
    }

    void add(double latitude, double longitude)
    {
        m_all.push_back({latitude, longitude});
        if (filed(latitude, longitude))
            m_cells[cellKey(cellColumn(longitude), cellRow(latitude))].push_back({latitude, longitude});
        else
            m_aside.push_back({latitude, longitude});
    }

private:
    // A little larger than the overlap box, so rounding in the division
    // can never put two overlapping spots two cells apart.
    static constexpr double cellLongitude = 3.6;
    static constexpr double cellLatitude = 0.8;
    static constexpr double filedRange = 1000.0;

    // False for NaN too, which overlaps nothing.
    static bool filed(double latitude, double longitude)
    {
        return std::abs(latitude) <= filedRange && std::abs(longitude) <= filedRange;
    }
    static std::int64_t cellColumn(double longitude) { return std::int64_t(std::floor(longitude / cellLongitude)); }
    static std::int64_t cellRow(double latitude) { return std::int64_t(std::floor(latitude / cellLatitude)); }
    static std::int64_t cellKey(std::int64_t column, std::int64_t row) { return column * 100000 + row; }

    std::unordered_map<std::int64_t, std::vector<ContentPlacedSpot>> m_cells;
    std::vector<ContentPlacedSpot> m_all;
    std::vector<ContentPlacedSpot> m_aside;
};
} // namespace

GlobeFrameContent::GlobeFrameContent()
    : m_spots(maxSpots)
    , m_logSpots(maxLogSpots)
{
}

QByteArray GlobeFrameContent::slotCall(const QString &call)
{
    if (call.isEmpty())
        return QByteArrayLiteral("****");
    QByteArray bytes = call.toUtf8();
    if (bytes.size() <= maxCallBytes)
        return bytes;
    // Back off over continuation bytes so the cut falls between characters.
    qsizetype cut = maxCallBytes;
    while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

bool GlobeFrameContent::overlapping(double latitude1, double longitude1, double latitude2, double longitude2)
{
    return std::abs(longitude1 - longitude2) < 3.5 && std::abs(latitude1 - latitude2) < 0.75;
}

bool GlobeFrameContent::bandTest(const DXSpotObject &spot, const Inputs &inputs)
{
    if (inputs.propagationIndex == 1)
        return true;
    const bool titleMatches = inputs.propagationTitle == spot.band.toUpper();
    if (inputs.propagationIndex == 2)
        return spot.band == inputs.currentBand || titleMatches;
    return inputs.propagationIndex >= 3 && titleMatches;
}

int GlobeFrameContent::ageCode(const DXSpotObject &spot, qint64 nowSecs)
{
    if (!spot.timestamp.isValid())
        return 8;
    const qint64 age = nowSecs - spot.timestamp.toSecsSinceEpoch();
    if (age <= 300)
        return 6;
    return age <= 1800 ? 7 : 8;
}

void GlobeFrameContent::clearLabels()
{
    for (SpotSlot &slot : m_spots)
        slot.label = QImage();
    for (LogSlot &slot : m_logSpots)
        slot.label = QImage();
}

// Choosing thousands of spots and contacts again took about half of a frame
// that draws nothing; while the globe turns, what it chooses stays the same.
bool GlobeFrameContent::selectFrame(const std::shared_ptr<const QSOList> &log, const SpotsArray &spots,
                                    const std::shared_ptr<const DXSpotObject> &lastSpot, const Inputs &inputs)
{
    if (m_chosen.valid && m_chosen.inputs == inputs && m_chosen.log == log && m_chosen.lastSpot == lastSpot
        && m_chosen.spots == spots)
        return false;
    selectContacts(log.get(), inputs);
    selectSpots(&spots, lastSpot, inputs);
    m_chosen = {true, inputs, log, spots, lastSpot};
    return true;
}

double GlobeFrameContent::meanPropagationDistance() const
{
    return m_totalDistance > 0.0 && m_propSpots > 0 ? m_totalDistance / m_propSpots : 0.0;
}

// A contact known only by its grid is placed at its square's centre for
// this frame; the shared record is never written.
void GlobeFrameContent::selectContacts(const QSOList *log, const Inputs &inputs)
{
    m_numLogSpots = 0;
    const int wanted = std::clamp(inputs.logSpotsWanted, 0, maxLogSpots);
    if (!log || !(inputs.showLog || inputs.showLogLabels) || !inputs.logUsable || wanted == 0 || inputs.rotating)
        return;
    for (const QSORecord &qso : *log) {
        if (m_numLogSpots >= wanted)
            break;
        if (!qso)
            continue;
        double latitude = qso->latitude();
        double longitude = qso->longitude();
        if (latitude == 0.0 && longitude == 0.0 && !qso->grid().isEmpty()) {
            if (!Grid2LatLon(qso->grid().toUpper(), &longitude, &latitude))
                latitude = longitude = 0.0;
        }
        if (latitude == 0.0 && longitude == 0.0)
            continue;
        LogSlot &slot = m_logSpots[std::size_t(m_numLogSpots++)];
        slot.call = slotCall(qso->call());
        slot.latitude = latitude;
        slot.longitude = longitude;
    }
}

bool GlobeFrameContent::pathShown(const DXSpotObject &spot, const Inputs &inputs) const
{
    return spot.fromSpotSource() && inputs.propagationIndex != 0 && bandTest(spot, inputs);
}

void GlobeFrameContent::selectSpots(const SpotsArray *snapshot, const std::shared_ptr<const DXSpotObject> &lastSpot,
                                    const Inputs &inputs)
{
    m_totalDistance = 0.0;
    m_propSpots = 0;
    m_numSpots = 0;
    if (!inputs.showSpots && !inputs.showSpotLabels && inputs.propagationIndex == 0)
        return;
    const int wanted = std::clamp(inputs.spotsWanted, 0, maxSpots);
    if (!snapshot || wanted == 0)
        return;
    PlacedSpots placed{std::size_t(wanted)};
    if (lastSpot) {
        const QString reporter = lastSpot->dxde.toUpper();
        const bool path = pathShown(*lastSpot, inputs) && !reporter.isEmpty() && !inputs.stationCallSign.isEmpty()
                          && reporter != inputs.stationCallSign.toUpper();
        renderSpot(*lastSpot, m_numSpots++, path, true, inputs.nowSecs);
        placed.add(lastSpot->latitude, lastSpot->longitude);
    }
    NewestUniqueSpots chosen(*snapshot, inputs.showSkimmers);
    while (m_numSpots < wanted) {
        const DXSpotPtr spot = chosen.next();
        if (!spot)
            break;
        if (spot.get() == lastSpot.get())
            continue;
        const bool visible = !inputs.rotating && !placed.overlapsAny(spot->latitude, spot->longitude);
        if (visible)
            placed.add(spot->latitude, spot->longitude);
        renderSpot(*spot, m_numSpots++, pathShown(*spot, inputs), visible, inputs.nowSecs);
    }
}

void GlobeFrameContent::renderSpot(const DXSpotObject &spot, int index, bool showPropagation, bool labelVisible,
                                   qint64 nowSecs)
{
    SpotSlot &slot = m_spots[std::size_t(index)];
    slot.call = slotCall(spot.combinedCallsign);
    slot.latitude = spot.latitude;
    slot.longitude = spot.longitude;
    slot.callStatus = spot.callStatus;
    slot.labelVisible = labelVisible;
    slot.age = index == 0 ? 9 : ageCode(spot, nowSecs);
    slot.propagation = showPropagation;
    if (showPropagation) {
        m_totalDistance += spot.reportingDistance;
        ++m_propSpots;
        slot.dxde_latitude = spot.reportingLatitude;
        slot.dxde_longitude = spot.reportingLongitude;
    }
}
