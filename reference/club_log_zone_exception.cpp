/*
 * Builds, on first use, the table that fills a record's call, zone and period from text.
 */
#include "reference/club_log_zone_exception.h"

#include "core/DateTimeHelpers.h"

const XMLModelClass &club_log_zone_exception::xmlClass()
{
    using Self = club_log_zone_exception;
    // The zone stays text here, while club_log_entity turns its cqz into an integer, so comparing
    // the two needs a conversion first.
    static const XMLModelClass modelClass =
        XMLModelClassBuilder<Self>(QStringLiteral("club_log_zone_exception"))
            .field(QStringLiteral("call"), QStringLiteral("setCall"), [](Self &o, const QString &t) { o.call = t; })
            .field(QStringLiteral("zone"), QStringLiteral("setZone"), [](Self &o, const QString &t) { o.zone = t; })
            .field(QStringLiteral("start"), QStringLiteral("setStart_time"),
                   [](Self &o, const QString &t) { o.start_time = dateWithClubLogString(t); })
            .field(QStringLiteral("end"), QStringLiteral("setEnd_time"),
                   [](Self &o, const QString &t) { o.end_time = dateWithClubLogString(t); })
            .build();
    return modelClass;
}
