/*
 * Maps the text fields of one entity record to typed members and tests a date against the period
 * those members hold. Each entry in the table pairs a key with a small function that converts the
 * text and stores it, so numbers, flags and dates are ready values before validForDate reads
 * start_time and end_time. Names, prefix and continent are stored as they come.
 */
#include "reference/club_log_entity.h"

#include "core/DateTimeHelpers.h"
#include "reference/TextNumberValues.h"

bool club_log_entity::validForDate(const QDateTime &date) const
{
    // Only the entity's own period decides; the whitelist flag and the whitelist dates play no
    // part in the answer.
    return dateIsInRange(date, start_time, end_time);
}

const XMLModelClass &club_log_entity::xmlClass()
{
    using Self = club_log_entity;
    // Built once, on the first call; C++ makes that first run thread-safe, and the reference
    // returned stays valid until the program ends. The first string of a field need not match its
    // member: the text for "long" goes to longitude and "lat" to latitude, so renaming a member
    // must leave these strings alone.
    static const XMLModelClass modelClass =
        XMLModelClassBuilder<Self>(QStringLiteral("club_log_entity"))
            .field(QStringLiteral("adif"), QStringLiteral("setAdif"),
                   [](Self &o, const QString &t) { o.adif = TextNumberValues::intValue(t); })
            .field(QStringLiteral("name"), QStringLiteral("setName"), [](Self &o, const QString &t) { o.name = t; })
            .field(QStringLiteral("prefix"), QStringLiteral("setPrefix"),
                   [](Self &o, const QString &t) { o.prefix = t; })
            .field(QStringLiteral("deleted"), QStringLiteral("setDeleted"),
                   [](Self &o, const QString &t) { o.deleted = TextNumberValues::boolValue(t); })
            .field(QStringLiteral("cqz"), QStringLiteral("setCqz"),
                   [](Self &o, const QString &t) { o.cqz = TextNumberValues::intValue(t); })
            .field(QStringLiteral("cont"), QStringLiteral("setCont"), [](Self &o, const QString &t) { o.cont = t; })
            .field(QStringLiteral("long"), QStringLiteral("setLongitude"),
                   [](Self &o, const QString &t) { o.longitude = TextNumberValues::doubleValue(t); })
            .field(QStringLiteral("lat"), QStringLiteral("setLatitude"),
                   [](Self &o, const QString &t) { o.latitude = TextNumberValues::doubleValue(t); })
            .field(QStringLiteral("start"), QStringLiteral("setStart_time"),
                   [](Self &o, const QString &t) { o.start_time = dateWithClubLogString(t); })
            .field(QStringLiteral("end"), QStringLiteral("setEnd_time"),
                   [](Self &o, const QString &t) { o.end_time = dateWithClubLogString(t); })
            .field(QStringLiteral("whitelist"), QStringLiteral("setWhitelist"),
                   [](Self &o, const QString &t) { o.whitelist = TextNumberValues::boolValue(t); })
            .field(QStringLiteral("whitelist_start"), QStringLiteral("setWhitelist_start"),
                   [](Self &o, const QString &t) { o.whitelist_start = dateWithClubLogString(t); })
            .field(QStringLiteral("whitelist_end"), QStringLiteral("setWhitelist_end"),
                   [](Self &o, const QString &t) { o.whitelist_end = dateWithClubLogString(t); })
            .build();
    return modelClass;
}
