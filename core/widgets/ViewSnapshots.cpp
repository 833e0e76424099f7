/*
 * Takes pictures of a widget along several drawing paths: a grab, a direct render into an image,
 * or a recording that is played back. The paths share one entry check, readyToDraw, which also
 * settles pending layouts, so it has to run before the size is read or anything is drawn.
 * screenShotExperimental gets that check through screenShot.
 */
#include "core/widgets/ViewSnapshots.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QWidget>

namespace {

// PNG loses nothing at any quality; the number only affects how hard the data is compressed.
constexpr int pngQuality = 80;

// A view shown a moment ago has its layout still waiting in the event queue;
// a picture taken before it runs shows the children piled up at no size.
bool readyToDraw(QWidget *view)
{
    if (!view)
        return false;
    view->ensurePolished();
    // A null receiver delivers the waiting layout requests of all objects in this thread, so child
    // layouts are settled too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return view->width() > 0 && view->height() > 0;
}

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    return image;
}

QPicture vectorDrawing(QWidget *view)
{
    QPicture picture;
    QPainter painter(&picture);
    // DrawChildren alone leaves out the window background, so areas that no widget paints stay
    // transparent.
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The recording is complete only once the painter has ended, so this comes before the return.
    painter.end();
    return picture;
}

} // namespace

QImage ViewSnapshots::prefsScreenShot(QWidget *view)
{
    if (!readyToDraw(view))
        return QImage();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !view->grab().save(&buffer, "PNG", pngQuality) || png.isEmpty())
        return QImage();
    return QImage::fromData(png, "PNG");
}

QImage ViewSnapshots::imageRepresentation(QWidget *view)
{
    if (!readyToDraw(view))
        return QImage();
    return view->grab().toImage();
}

QImage ViewSnapshots::imageDrawn(QWidget *view)
{
    if (!readyToDraw(view))
        return QImage();
    QImage image = transparentImage(view->size());
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage ViewSnapshots::screenShot(QWidget *view)
{
    if (!readyToDraw(view))
        return QImage();
    const QPicture picture = vectorDrawing(view);
    QImage image = transparentImage(view->size());
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    return image;
}

QImage ViewSnapshots::screenShotExperimental(QWidget *view)
{
    const QImage drawing = screenShot(view);
    // Also covers a null view, which must not reach the size call below.
    if (drawing.isNull())
        return QImage();
    QImage image = transparentImage(view->size());
    QPainter painter(&image);
    painter.drawImage(QRect(QPoint(), view->size()), drawing);
    return image;
}

QImage ViewSnapshots::screenshotOfWindow(QWidget *view)
{
    if (!readyToDraw(view))
        return QImage();
    const QImage window = view->window()->grab().toImage();
    if (window.isNull())
        return QImage();
    // The grab is in device pixels: at a ratio of 2, a view of 300 by 200 gives 600 by 400.
    return window.scaled(view->size() * window.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
