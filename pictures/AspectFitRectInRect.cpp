/*
 * Scales the inner size to the outer width, or to its height when that overflows: 200x100 in
 * 100x40 becomes 80x40.
 */
#include "pictures/AspectFitRectInRect.h"

QRectF AspectFitRectInRect(const QRectF &inner, const QRectF &outer)
{
    if (inner.width() <= 0 || inner.height() <= 0)
        return QRectF(outer.center(), QSizeF());
    double scale = outer.width() / inner.width();
    if (inner.height() * scale > outer.height())
        scale = outer.height() / inner.height();
    QRectF fitted(QPointF(), inner.size() * scale);
    fitted.moveCenter(outer.center());
    return fitted;
}
