/*
 * Builds, once on the first call, the description that ties each field name of an island group to
 * the setter storing its text; later calls return the same object.
 */
#include "awards/IotaXMLRecord.h"

const XMLModelClass &IotaXMLRecord::xmlClass()
{
    using Self = IotaXMLRecord;
    static const XMLModelClass modelClass =
        XMLModelClassBuilder<Self>(QStringLiteral("IotaXMLRecord"))
            .field(QStringLiteral("grpRef"), QStringLiteral("setGrpRef"),
                   [](Self &o, const QString &t) { o.setGrpRef(t); })
            .field(QStringLiteral("grpName"), QStringLiteral("setGrpName"),
                   [](Self &o, const QString &t) { o.setGrpName(t); })
            .field(QStringLiteral("prefixes"), QStringLiteral("setPrefixes"),
                   [](Self &o, const QString &t) { o.setPrefixes(t); })
            .build();
    return modelClass;
}
