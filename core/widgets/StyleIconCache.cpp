#include "core/widgets/StyleIconCache.h"

#include <QList>
#include <QPointer>

namespace {

struct MadeIcon
{
    // Null once the style is gone: its icons go with it, and a new style
    // made at the same address is never taken for it.
    QPointer<QStyle> style;
    QStyle::StandardPixmap which;
    QIcon icon;
};

} // namespace

QIcon StyleIconCache::standardIcon(QStyle *style, QStyle::StandardPixmap which)
{
    static QList<MadeIcon> made;
    made.removeIf([](const MadeIcon &entry) { return entry.style.isNull(); });
    for (const MadeIcon &entry : std::as_const(made)) {
        if (entry.style == style && entry.which == which)
            return entry.icon;
    }
    QIcon icon = style->standardIcon(which);
    made.append({style, which, icon});
    return icon;
}
