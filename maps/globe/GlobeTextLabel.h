#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The globe's text labels: a call drawn once into an ARGB32 picture that
// the scene shows unscaled as a pixmap marker. The text is drawn at the
// backing scale and sampled back to points, so a label has the same size
// on any screen.
class GlobeTextLabel
{
public:
    // A null picture, logged, for an empty text or a font that gives
    // nothing.
    static QImage textToPixMap(double size, double scale, const QString &text, const QColor &colour, bool bold);
};
