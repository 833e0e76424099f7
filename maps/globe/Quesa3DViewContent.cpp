// What the globe draws over the earth: the spots and contacts of the frame,
// their paths and labels, the station's path and rotor beam, the grid, the
// country boundaries and the day's edge.

#include "maps/globe/Quesa3DView.h"

#include "core/GreatCircle.h"
#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "maps/NewestUniqueSpots.h"
#include "maps/globe/GlobeEarthDisc.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/GlobeShapes.h"
#include "maps/globe/GlobeSunPosition.h"
#include "maps/globe/GlobeTextLabel.h"
#include "maps/globe/SceneRenderer.h"
#include "maps/globe/SceneView.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

constexpr int contentMaxBoundaries = 256;

// The label's look by the slot's age code.
struct ContentLabelStyle
{
    double factor;
    bool bold;
    double height;
};

ContentLabelStyle contentLabelStyle(int age)
{
    switch (age) {
    case GlobeColours::ageFresh:
        return {1.0, true, 1.05};
    case GlobeColours::ageRecent:
        return {0.9, false, 1.04};
    case GlobeColours::ageOld:
        return {0.75, false, 1.03};
    default:
        return {1.0, false, 1.05};
    }
}

// Pixels a smoothed line reaches either side of its middle, with room to
// spare.
constexpr double lineFringePixels = 2.0;
// Pixels past the pane's edge a small circle's outline may still reach into
// it: half the line width and its smoothing, with room to spare.
constexpr double offPaneMarginPixels = 4.0;

// World units a pixel spans at the earth's far side, the farthest a line on
// it lies from the camera (the field of view spans the pane's shorter side).
float worldPerPixel(const SceneCameraData &camera, const QSize &pane)
{
    const double farthest = double(camera.location.length()) + 1.0;
    return float(2.0 * farthest * std::tan(double(camera.fieldOfView) / 2.0)
                 / std::max(1, std::min(pane.width(), pane.height())));
}

} // namespace

void Quesa3DView::setTrackColors()
{
    m_colours.setTrackColors(m_host.spotAge1Color(), m_host.spotAge5Color(), m_host.spotAge30Color(),
                             m_host.spotLogColor());
}

// Boundaries come from the file the delegate read at start; they are built
// again only when it hands over another set.
void Quesa3DView::createBoundaries()
{
    const std::shared_ptr<const QList<QPolygonF>> source = m_host.countryBoundaries();
    if (source == m_boundarySource)
        return;
    m_boundarySource = source;
    m_polyLines.clear();
    m_polyLineReach.clear();
    if (!source)
        return;
    debugLog(QStringLiteral("Quesa3DView:createBoundaries:polys:%1").arg(source->size()));
    auto vertexColour = std::make_shared<SceneAttributeSet>();
    vertexColour->diffuseColour = QVector3D(0.25f, 0.25f, 0.4f);
    for (const QPolygonF &boundary : *source) {
        if (int(m_polyLines.size()) >= contentMaxBoundaries)
            break;
        std::vector<ScenePolylineVertex> vertices;
        vertices.reserve(std::size_t(boundary.size()));
        for (const QPointF &point : boundary)
            vertices.push_back({GlobeShapes::surfacePoint(point.y(), point.x()), vertexColour});
        QVector3D middle;
        for (const ScenePolylineVertex &vertex : vertices)
            middle += vertex.point;
        middle /= float(std::max<std::size_t>(1, vertices.size()));
        float reach = 0.0f;
        for (const ScenePolylineVertex &vertex : vertices)
            reach = std::max(reach, (vertex.point - middle).length());
        m_polyLineReach.emplace_back(middle, reach);
        m_polyLines.push_back(std::move(vertices));
    }
}

// The spots a frame chooses from, newest first, one per call and square,
// among those the table's filters let through: chosen again once a second at
// most (a busy node changes the spots ten times a second, and choosing asks
// about every spot held), or at once when the skimmer choice changes.
const SpotsArray &Quesa3DView::frameSpots(bool skimmers)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_frameSpotsChosen || now - *m_frameSpotsChosen >= spotRepick || skimmers != m_frameSpotsSkimmers) {
        NewestUniqueSpots chosen(m_host.allMapSpots(), skimmers,
                                 [this](const DXSpotObject &spot) { return m_host.mapSpotQualifies(spot); });
        m_frameSpots = chosen.rest();
        m_frameSpotsChosen = now;
        m_frameSpotsSkimmers = skimmers;
    }
    return m_frameSpots;
}

void Quesa3DView::prepareFrameContent()
{
    const double jd = GlobeSunPosition::julianDate(Clock::nowMSecsSinceEpoch());
    m_sunRotation = GlobeSunPosition::sunRotation(jd);
    createBoundaries();

    GlobeFrameContent::Inputs &in = m_inputs;
    in.spotsWanted = m_mapSettings.numberOfSpots.value();
    in.logSpotsWanted = m_mapSettings.numberOfLogSpots.value();
    in.showSpots = m_mapSettings.showSpots.value();
    in.showSpotLabels = m_mapSettings.showSpotLabels.value();
    in.showLog = m_mapSettings.showLog.value();
    in.showLogLabels = m_mapSettings.showLogLabels.value();
    in.showSkimmers = m_mapSettings.showSkimmers.value();
    in.propagationIndex = std::max(0, m_mapSettings.propagationSelection());
    in.propagationTitle = m_mapSettings.propagationTitle();
    in.currentBand = m_host.currentBand();
    in.stationCallSign = m_host.stationCallSign();
    in.rotating = m_rotation.rotatingToSpot();
    in.logUsable = !m_host.dataBaseBusy();
    in.nowSecs = Clock::nowMSecsSinceEpoch() / 1000;

    m_content->selectFrame(m_host.shownLog(), frameSpots(in.showSkimmers), m_lastSpot, in);

    if (QLabel *distance = m_controls.propagationDistanceTextField) {
        if (in.propagationIndex == 0)
            distance->clear();
        else if (m_content->meanPropagationDistance() > 0.0)
            distance->setText(m_host.distanceString(m_content->meanPropagationDistance()));
    }
}

// Labels are made once per slot and kept, text and place, until cleared.
void Quesa3DView::makeLabels()
{
    const double distance = cameraDistance() > 0.0 ? cameraDistance() : 1.0;
    const double fontSize = m_settings.fontSize.value();
    const double scale = getScalingFactor();
    if (m_inputs.showLogLabels) {
        for (int i = 0; i < m_content->numLogSpots(); ++i) {
            GlobeFrameContent::LogSlot &slot = m_content->logSpot(i);
            if (!slot.label.isNull())
                continue;
            slot.label = GlobeTextLabel::textToPixMap(fontSize * 0.8 * 3.5 / distance, scale,
                                                      QString::fromUtf8(slot.call), m_host.spotLogColor(), false);
            slot.labelPosition = GlobeShapes::surfacePoint(slot.latitude, slot.longitude, 1.05);
        }
    }
    if (!m_inputs.showSpotLabels)
        return;
    for (int i = 0; i < m_content->numSpots(); ++i) {
        GlobeFrameContent::SpotSlot &slot = m_content->spot(i);
        if (!slot.label.isNull())
            continue;
        const ContentLabelStyle style = contentLabelStyle(slot.age);
        const QColor colour = slot.age == GlobeColours::ageFresh    ? m_host.spotAge5Color()
                              : slot.age == GlobeColours::ageRecent ? m_host.spotAge30Color()
                              : slot.age == GlobeColours::ageOld    ? palette().color(QPalette::PlaceholderText)
                                                                    : QColor(Qt::transparent);
        slot.label = GlobeTextLabel::textToPixMap(fontSize * style.factor * 3.5 / distance, scale,
                                                  QString::fromUtf8(slot.call), colour, style.bold);
        slot.labelPosition = GlobeShapes::surfacePoint(slot.latitude, slot.longitude, style.height);
    }
}

const SceneEllipseData &Quesa3DView::placedCircle(std::vector<PlacedCircle> &circles, int slot, double latitude,
                                                  double longitude)
{
    if (circles.size() <= std::size_t(slot))
        circles.resize(std::size_t(slot) + 1);
    PlacedCircle &placed = circles[std::size_t(slot)];
    if (!placed.made || placed.latitude != latitude || placed.longitude != longitude) {
        placed.circle = GlobeShapes::smallCircle(latitude, longitude, GlobeShapes::spotCircleRadius);
        placed.latitude = latitude;
        placed.longitude = longitude;
        placed.made = true;
    }
    return placed.circle;
}

// The unlit shapes in their order; a shape goes only while everything before
// it went, the switches of line width, shader and subdivision regardless.
SceneStatus Quesa3DView::submitContent(SceneStatus status)
{
    if (status != sceneSuccess)
        return status;
    SceneView &view = *m_sceneView;
    const auto shape = [&](const SceneEllipseData &ellipse, const SceneAttributeSetPtr &colour) {
        if (status != sceneSuccess)
            return;
        SceneEllipseData coloured = ellipse;
        coloured.attributes = colour;
        status = view.submitEllipse(coloured);
    };

    view.submitIllumination(SceneIllumination::none);
    setSubdivisionWorld();
    SceneCameraData camera;
    const bool cameraKnown = view.getCamera(&camera) == sceneSuccess;
    // The back halves of the grid, the day's edge and the paths lie behind
    // the earth: a software renderer would still set up and rasterize their
    // segments, every pixel to be dropped by the depth test.
    if (cameraKnown) {
        const float fringe = float(lineFringePixels) * worldPerPixel(camera, paneSize());
        m_renderer->setHiddenSegmentTest([eye = camera.location, fringe](const QVector3D &from, const QVector3D &to) {
            return GlobeShapes::hiddenByEarth((from + to) / 2.0f, (to - from).length() / 2.0f + fringe, eye);
        });
    }
    // The grid never moves on the sphere: its circles are worked out once.
    // It is drawn on every frame, since a frame starts from a cleared surface
    // and a grid sent only after a texture load would show for one frame.
    static const std::vector<SceneEllipseData> latitudes = GlobeShapes::latitudeCircles();
    static const std::vector<SceneEllipseData> meridians = GlobeShapes::meridianCircles();
    for (const SceneEllipseData &circle : latitudes)
        shape(circle, m_colours.attributeSetGrey);
    for (const SceneEllipseData &circle : meridians)
        shape(circle, m_colours.attributeSetGrey);
    // Shapes on the far side of the earth, which hides them, are not sent
    // (their lines cost the most of a frame on a software renderer).
    if (m_showCountryBoundaries) {
        for (std::size_t i = 0; i < m_polyLines.size(); ++i) {
            const auto &[middle, reach] = m_polyLineReach[i];
            if (cameraKnown
                && (GlobeShapes::hiddenByEarth(middle, reach, camera.location)
                    || m_renderer->outsidePane(middle, reach, float(offPaneMarginPixels))))
                continue;
            if (status == sceneSuccess)
                status = view.submitPolyline(m_polyLines[i]);
        }
    }
    shape(GlobeShapes::sunBoundary(m_sunRotation, 0.0), m_colours.attributeSetGreyLine);
    shape(GlobeShapes::sunBoundary(m_sunRotation, 12.0), m_colours.attributeSetCorridor);

    const bool showPropagation = m_inputs.propagationIndex != 0;
    if (showPropagation) {
        setFineLineWidth();
        for (int i = 0; i < m_content->numSpots(); ++i) {
            const GlobeFrameContent::SpotSlot &slot = m_content->spot(i);
            if (slot.propagation)
                shape(GlobeShapes::reporterPath(slot.latitude, slot.longitude, slot.dxde_latitude, slot.dxde_longitude),
                      m_colours.forAge(slot.age));
        }
        setNormalLineWidth();
    }

    const double stationLatitude = m_host.stationLatitude();
    const double stationLongitude = m_host.stationLongitude();
    const double centreLatitude = m_rotation.centreLatiRads() * 57.29577951308232;
    const double centreLongitude = m_rotation.centreLongiRads() * 57.29577951308232;
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, stationLongitude, stationLatitude, centreLongitude, centreLatitude);
    shape(GlobeShapes::stationPath(stationLatitude, stationLongitude, centreLatitude, centreLongitude, bearing),
          m_colours.forStationBearing(bearing));
    const double rotor = m_host.rotorReadbackAzimuth();
    if (rotor != double(GlobeShapes::noRotor))
        shape(GlobeShapes::rotorBeam(stationLatitude, stationLongitude, int(rotor)), m_colours.attributeSetGreen);

    // Thousands of spot and contact circles, most of the lines. Those beyond
    // the pane's edges (a globe larger than the pane, or zoomed in) touch no
    // pixel, but a software renderer would still set up their segments.
    const auto markerCircle = [&](const SceneEllipseData &circle, const SceneAttributeSetPtr &colour) {
        const float reach = float(GlobeShapes::spotCircleRadius) * 1.5f;
        if (cameraKnown
            && (GlobeShapes::hiddenByEarth(circle.origin, reach, camera.location)
                || m_renderer->outsidePane(circle.origin, reach, float(offPaneMarginPixels))))
            return;
        shape(circle, colour);
    };

    const SceneSubdivision markers{SceneSubdivisionMethod::constant, 16.0f, 32.0f};
    view.submitSubdivisionStyle(markers);
    view.submitIllumination(SceneIllumination::none);
    view.submitSubdivisionStyle(markers);
    setFineLineWidth();
    shape(GlobeShapes::smallCircle(stationLatitude, stationLongitude, GlobeShapes::siteCircleRadius),
          m_colours.attributeSetBlue);
    shape(GlobeShapes::smallCircle(centreLatitude, centreLongitude, GlobeShapes::siteCircleRadius),
          m_colours.attributeSetRed);
    if (m_inputs.showLog) {
        for (int i = 0; i < m_content->numLogSpots(); ++i) {
            const GlobeFrameContent::LogSlot &slot = m_content->logSpot(i);
            markerCircle(placedCircle(m_logCircles, i, slot.latitude, slot.longitude), m_colours.attributeSetLogSpot);
        }
    }
    if (m_inputs.showSpots) {
        for (int i = 0; i < m_content->numSpots(); ++i) {
            const GlobeFrameContent::SpotSlot &slot = m_content->spot(i);
            markerCircle(placedCircle(m_spotCircles, i, slot.latitude, slot.longitude), m_colours.forAge(slot.age));
        }
    }
    const QVector3D sunPoint = m_sunRotation.map(QVector3D(0.0f, 0.0f, 1.0f));
    const double sunLatitude = std::asin(std::clamp(double(sunPoint.y()), -1.0, 1.0)) * 57.29577951308232;
    const double sunLongitude = std::atan2(-sunPoint.x(), -sunPoint.z()) * 57.29577951308232;
    shape(GlobeShapes::smallCircle(sunLatitude, sunLongitude, GlobeShapes::siteCircleRadius),
          m_colours.attributeSetYellow);
    setNormalLineWidth();
    setSubdivisionWorld();

    // Labels behind the earth, wholly inside its disc, are not sent either:
    // the depth test would drop every pixel of theirs.
    const int labelXOffset = 3;
    const int labelYOffset = 5;
    const GlobeEarthDisc earthDisc(camera, [&](const QVector3D &point) { return m_renderer->windowPoint(point); });
    const auto label = [&](const QImage &picture, const QVector3D &position) {
        if (status != sceneSuccess || picture.isNull())
            return;
        if (cameraKnown) {
            if (const std::optional<QVector3D> anchor = m_renderer->windowPoint(position)) {
                const QRectF place(std::floor(anchor->x()) + labelXOffset, std::floor(anchor->y()) + labelYOffset,
                                   picture.width(), picture.height());
                if (earthDisc.hides(position, place))
                    return;
            }
        }
        ScenePixmapMarkerData marker;
        marker.position = position;
        marker.xOffset = labelXOffset;
        marker.yOffset = labelYOffset;
        marker.pixmap = picture;
        status = view.submitPixmapMarker(marker);
    };
    if (m_inputs.showLogLabels) {
        for (int i = 0; i < m_content->numLogSpots(); ++i)
            label(m_content->logSpot(i).label, m_content->logSpot(i).labelPosition);
    }
    if (m_inputs.showSpotLabels) {
        // Slot 0's label goes last, on top.
        for (int i = m_content->numSpots() - 1; i >= 0; --i) {
            const GlobeFrameContent::SpotSlot &slot = m_content->spot(i);
            if (slot.labelVisible)
                label(slot.label, slot.labelPosition);
        }
    }
    return status;
}
