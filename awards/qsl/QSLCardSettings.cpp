/*
 * Finds the data box's colour, carrying an older setting of four separate parts over to the single
 * stored colour.
 */
#include "awards/qsl/QSLCardSettings.h"

#include "platform/Preferences.h"

#include <algorithm>

QColor QSLCardSettings::loadBoxColor()
{
    if (const std::optional<QColor> stored = boxColor.value())
        return *stored;
    Preferences preferences;
    const QStringList older{QStringLiteral("qsl_box_red"), QStringLiteral("qsl_box_green"),
                            QStringLiteral("qsl_box_blue"), QStringLiteral("qsl_box_alpha")};
    // An incomplete set is ignored, so no colour is mixed from stored parts and defaults.
    if (!std::all_of(older.cbegin(), older.cend(), [&](const QString &key) { return preferences.contains(key); }))
        return QColor(Qt::white);
    auto component = [&](const QString &key) { return std::clamp(preferences.doubleValue(key, 1.0), 0.0, 1.0); };
    const QColor migrated = QColor::fromRgbF(float(component(older[0])), float(component(older[1])),
                                             float(component(older[2])), float(component(older[3])));
    // Once stored, later calls return at the top and skip the older keys.
    boxColor.set(migrated);
    return migrated;
}
