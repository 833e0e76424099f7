/*
 * Builds the description that ties the names offset and localtime to setters storing the text
 * unconverted.
 */
#include "lookup/EarthtoolsRecord.h"

const XMLModelClass &EarthtoolsRecord::xmlClass()
{
    using Self = EarthtoolsRecord;
    // Initialised on the first call only, even when several threads arrive together; all callers
    // share it.
    static const XMLModelClass modelClass = [] {
        XMLModelClassBuilder<Self> builder(QStringLiteral("EarthtoolsRecord"));
        builder.field(QStringLiteral("offset"), QStringLiteral("setOffset"),
                      [](Self &o, const QString &text) { o.offset = text; });
        builder.field(QStringLiteral("localtime"), QStringLiteral("setLocaltime"),
                      [](Self &o, const QString &text) { o.localtime = text; });
        return builder.build();
    }();
    return modelClass;
}
