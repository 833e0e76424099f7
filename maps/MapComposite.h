#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

// The map picture turned by the projection's offset, the size of the view:
// drawn once moved right by the offset and, when the offset is not 0, once
// more moved left by the view's width, so what leaves the right edge comes
// back in at the left (the date-line wrap). Built off the GUI thread.
class MapComposite
{
public:
    // The x positions the picture is drawn at; empty (with the error logged
    // by the caller) for a negative offset or one beyond the width.
    static QList<double> drawPositions(double offsetPixels, double destinationWidth, QString *error = nullptr);

    // The composite, or a null image with the error's log lines in *error.
    static QImage build(const QImage &map, double offsetPixels, QSizeF destination, QString *error = nullptr);
};
