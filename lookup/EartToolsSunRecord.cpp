/*
 * Builds the description that ties the names sunrise and sunset to setters storing the text
 * unconverted.
 */
#include "lookup/EartToolsSunRecord.h"

const XMLModelClass &EartToolsSunRecord::xmlClass()
{
    using Self = EartToolsSunRecord;
    // Initialised on the first call only, even when several threads arrive together; all callers
    // share it.
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<Self> builder(QStringLiteral("EartToolsSunRecord"));
        builder.field(QStringLiteral("sunrise"), QStringLiteral("setSunrise"),
                      [](Self &o, const QString &text) { o.sunrise = text; });
        builder.field(QStringLiteral("sunset"), QStringLiteral("setSunset"),
                      [](Self &o, const QString &text) { o.sunset = text; });
        return builder.build();
    }();
    return modelClass;
}
