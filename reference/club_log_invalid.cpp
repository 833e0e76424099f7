/*
 * Builds, on first use, the table that fills a record's call and period from text.
 */
#include "reference/club_log_invalid.h"

#include "core/DateTimeHelpers.h"

const XMLModelClass &club_log_invalid::xmlClass()
{
    using Self = club_log_invalid;
    // The call is stored exactly as given, with no trimming or change of case, so a comparison has
    // to match the file's spelling.
    static const XMLModelClass modelClass =
        XMLModelClassBuilder<Self>(QStringLiteral("club_log_invalid"))
            .field(QStringLiteral("call"), QStringLiteral("setCall"), [](Self &o, const QString &t) { o.call = t; })
            .field(QStringLiteral("start"), QStringLiteral("setStart_time"),
                   [](Self &o, const QString &t) { o.start_time = dateWithClubLogString(t); })
            .field(QStringLiteral("end"), QStringLiteral("setEnd_time"),
                   [](Self &o, const QString &t) { o.end_time = dateWithClubLogString(t); })
            .build();
    return modelClass;
}
