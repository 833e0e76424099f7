/*
 * Converts a station profile to and from a keyed CBOR map. Both directions walk the table from
 * textFields(), which ties each archive key to a member, and treat the two coordinates separately
 * because they are doubles. Decoding accepts missing values but rejects the whole archive when one
 * has the wrong kind.
 */
#include "core/user_location.h"

#include "platform/KeyedArchive.h"

#include <array>
#include <utility>

namespace {

using TextMember = QString user_location::*;

// The text fields with their archive keys, in declaration order.
const std::array<std::pair<const char *, TextMember>, 12> &textFields()
{
    // One entry here serves both writing and reading. The keys are the stored format: after a
    // renamed key, existing archives would read that field as empty.
    static const std::array<std::pair<const char *, TextMember>, 12> fields{{
        {"call_sign", &user_location::call_sign},
        {"grid", &user_location::grid},
        {"city", &user_location::city},
        {"county", &user_location::county},
        {"state", &user_location::state},
        {"country", &user_location::country},
        {"location_name", &user_location::location_name},
        {"eqsl_username", &user_location::eqsl_username},
        {"eqsl_nickname", &user_location::eqsl_nickname},
        {"qrz_upload_key", &user_location::qrz_upload_key},
        {"hrdlog_upload_code", &user_location::hrdlog_upload_code},
        {"keychain_id", &user_location::keychain_id},
    }};
    return fields;
}

const QString profileLatitudeKey = QStringLiteral("latitude");
const QString profileLongitudeKey = QStringLiteral("longitude");

// False means a value of the wrong kind. A missing or null value counts as success and leaves
// *number alone, so the caller's default stands.
bool readDouble(const QCborMap &archive, const QString &key, double *number)
{
    const QCborValue value = archive.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    // Integers are accepted as well, so a latitude stored as 52 reads as 52.0.
    if (!value.isDouble() && !value.isInteger())
        return false;
    *number = value.toDouble();
    return true;
}

} // namespace

QCborMap user_location::encodeWithCoder() const
{
    QCborMap archive = KeyedArchive::newObject(QString::fromLatin1(archiveClassName));
    // Empty strings are written too, so a new archive holds every key in the table.
    for (const auto &[key, member] : textFields())
        archive.insert(QLatin1String(key), this->*member);
    archive.insert(profileLatitudeKey, latitude);
    archive.insert(profileLongitudeKey, longitude);
    return archive;
}

std::optional<user_location> user_location::initWithCoder(const QCborValue &archived)
{
    if (!archived.isMap() || KeyedArchive::className(archived) != QLatin1String(archiveClassName))
        return std::nullopt;
    const QCborMap archive = archived.toMap();
    // Filled locally and returned only at the end, so a failure halfway never hands out a partly
    // read profile.
    user_location profile;
    for (const auto &[key, member] : textFields()) {
        const QCborValue value = archive.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            return std::nullopt;
        profile.*member = value.toString();
    }
    if (!readDouble(archive, profileLatitudeKey, &profile.latitude)
        || !readDouble(archive, profileLongitudeKey, &profile.longitude))
        return std::nullopt;
    return profile;
}
