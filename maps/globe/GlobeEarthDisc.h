#pragma once

#include "maps/globe/SceneTypes.h"

#include <QPointF>
#include <QRectF>
#include <QVector3D>
#include <functional>
#include <optional>

// The earth as one frame's window shows it, for a camera outside the earth
// that looks at its centre. A window-space picture (a label) that lies wholly
// inside the disc at a depth beyond the disc's rim has the earth in front of
// it at every pixel: the depth test would drop all of it, so it needs no
// draw. Half the labels of a full globe are such, and on a software renderer
// their pixels cost as much as the shown ones. Pure geometry, no GL.
class GlobeEarthDisc
{
public:
    // World point to window pixels (from the pane's top left), depth as z;
    // none behind the camera.
    using ToWindow = std::function<std::optional<QVector3D>(const QVector3D &)>;

    GlobeEarthDisc(const SceneCameraData &camera, const ToWindow &toWindow);

    // Whether the earth hides every pixel of the picture (window pixels)
    // drawn at the depth of the world point anchor. False whenever in doubt.
    bool hides(const QVector3D &anchor, const QRectF &picture) const;

private:
    bool m_usable = false;
    QVector3D m_eye;
    QVector3D m_forward;
    float m_rimDepth = 0.0f; // along the view axis
    QPointF m_centre;
    double m_radius = 0.0; // pixels
};
