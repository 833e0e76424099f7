// The globe saved as a picture, read back from its framebuffer.

#include "maps/globe/Quesa3DView.h"

#include "core/DateStamps.h"
#include "maps/MapViewHost.h"
#include "platform/DebugLog.h"
#include "platform/desktop/OpenFileWithApp.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>

// Gets the folder and the finished PNG before it touches any file, so a failure in either ends
// with a beep, a log line and a status message and leaves nothing on disk. Success is reported
// only after the commit.
void Quesa3DView::snapShot3d(bool optionHeld)
{
    const QString folder = m_host.snapShotPath();
    if (folder.isEmpty()) {
        m_host.beep();
        debugLog(QStringLiteral("snapShot3d:no snapShotPath"));
        m_host.showSnapshotStatus(QStringLiteral("3D map snapshot not saved: no snapshot folder"));
        return;
    }
    const QString path = QStringLiteral("%1/%2_3D.png").arg(folder, debugTimeStamp());
    const QByteArray data = get3dPngData(1.0);
    if (data.isEmpty()) {
        m_host.beep();
        debugLog(QStringLiteral("snapShot3d:no png data"));
        m_host.showSnapshotStatus(QStringLiteral("3D map snapshot not saved: the globe is not drawn"));
        return;
    }
    m_host.playCameraShutterSound();
    QSaveFile file(path);
    // The calls run in order and stop at the first failure; a short write counts as one. QSaveFile
    // holds the data in a temporary file until commit, so a failed save leaves no half picture
    // under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        debugLog(QStringLiteral("snapShot3d:write failed %1").arg(file.errorString()));
        m_host.beep();
        m_host.showSnapshotStatus(
            QStringLiteral("3D map snapshot could not be saved to %1: %2").arg(path, file.errorString()));
        return;
    }
    m_host.showSnapshotStatus(QStringLiteral("3D map snapshot saved to %1").arg(path));
    if (!optionHeld)
        openFileWithApp(path, QStringLiteral("Preview"), true);
}

// The framebuffer in device pixels as RGB, upright; nothing without a
// GL surface that draws.
QByteArray Quesa3DView::get3dPngData(double compressionFactor)
{
    if (!m_surface || !glReady()) {
        debugLog(QStringLiteral("get3dPngData:no imageRep 1"));
        return {};
    }
    const QImage frame = m_surface->grabFramebuffer();
    if (frame.isNull()) {
        debugLog(QStringLiteral("get3dPngData:no imageRep 2"));
        return {};
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // 1.0 becomes 100, and factors outside 0 to 1 are held to the ends. PNG loses no pixels at any
    // quality; the number only affects compression.
    writer.setQuality(std::clamp(int(compressionFactor * 100.0), 0, 100));
    // RGB888 has no alpha channel, so the picture is opaque whatever alpha the framebuffer holds.
    if (!writer.write(frame.convertToFormat(QImage::Format_RGB888))) {
        debugLog(QStringLiteral("get3dPngData:no pngData"));
        return {};
    }
    return data;
}
