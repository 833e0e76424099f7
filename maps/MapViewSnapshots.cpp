// The 2D map's visible part saved as a picture or printed.

#include "maps/MapViewController.h"

#include "core/DateStamps.h"
#include "maps/MapViewHost.h"
#include "platform/DebugLog.h"
#include "platform/desktop/OpenFileWithApp.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

// Saves or prints the part of the map now visible. A snapshot goes from the folder check through
// get2dPngData to the file, and each failure ends with a beep and a status text. m_snapping is
// raised only around the rendering, because render calls paintEvent before it returns and
// paintEvent adds the stamp while the flag is set. Printing renders straight to the printer
// without that flag.
void MapViewController::snapShot2d(bool optionHeld)
{
    const QString folder = m_host.snapShotPath();
    if (folder.isEmpty()) {
        m_host.beep();
        debugLog(QStringLiteral("snapShot2d:no snapShotPath"));
        m_host.showSnapshotStatus(QStringLiteral("Map snapshot not saved: no snapshot folder"));
        return;
    }
    const QString path = QStringLiteral("%1/%2_2D.png").arg(folder, debugTimeStamp());
    m_snapping = true;
    const QByteArray data = get2dPngData(1.0);
    m_snapping = false;
    if (data.isEmpty()) {
        m_host.beep();
        debugLog(QStringLiteral("snapShot2d:no image"));
        m_host.showSnapshotStatus(QStringLiteral("Map snapshot not saved: the map is not on screen"));
        return;
    }
    m_host.playCameraShutterSound();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        debugLog(QStringLiteral("snapShot2d:write failed %1").arg(file.errorString()));
        m_host.beep();
        m_host.showSnapshotStatus(
            QStringLiteral("Map snapshot could not be saved to %1: %2").arg(path, file.errorString()));
        return;
    }
    file.close();
    // Said even when the picture opens: with Alt held, or without a viewer,
    // this is the only sign of where it went.
    m_host.showSnapshotStatus(QStringLiteral("Map snapshot saved to %1").arg(path));
    if (!optionHeld)
        openFileWithApp(path, QStringLiteral("Preview"), true);
}

// Returns an empty array both when nothing is visible and when encoding fails; snapShot2d treats
// the two alike.
QByteArray MapViewController::get2dPngData(double compressionFactor)
{
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty()) {
        debugLog(QStringLiteral("get2dPngData:no imageRep"));
        return {};
    }
    QImage image(visible.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(visible));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A factor of 1.0 gives 100, and anything outside 0 to 1 is clamped.
    writer.setQuality(std::clamp(int(compressionFactor * 100.0), 0, 100));
    if (!writer.write(image)) {
        debugLog(QStringLiteral("get2dPngData:no pngData"));
        return {};
    }
    return data;
}

void MapViewController::print()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    const QRect visible = visibleRegion().boundingRect();
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The smaller ratio fits both sides and keeps the proportions: a 3000 by 2000 page and a 1000
    // by 500 view give min(3, 4) = 3. The lower bound of 1 prevents division by zero when nothing
    // is visible.
    const double scale = std::min(page.width() / std::max(1, visible.width()),
                                  page.height() / std::max(1, visible.height()));
    painter.scale(scale, scale);
    render(&painter, QPoint(), QRegion(visible));
}
