#pragma once

#include <QImage>

class QWidget;

// Pictures of a view as it is drawn. Each answers a null image when the view
// is missing or has no area. Only prefsScreenShot has callers (the debug-log
// mail attaches the radio preferences page with it); the others are the same
// picture taken along different drawing paths.
class ViewSnapshots
{
public:
    // The view rendered and passed through PNG, as the mail attaches it.
    static QImage prefsScreenShot(QWidget *view);
    // The view rendered as it would show, even while hidden.
    static QImage imageRepresentation(QWidget *view);
    // The view drawn into a bitmap with alpha of its own size.
    static QImage imageDrawn(QWidget *view);
    // The view's vector drawing, played into an image.
    static QImage screenShot(QWidget *view);
    // The vector drawing scaled into an image of the view's size.
    static QImage screenShotExperimental(QWidget *view);
    // The contents of the view's window (no frame), at the view's size.
    static QImage screenshotOfWindow(QWidget *view);
};
