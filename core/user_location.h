#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <optional>

// One station profile: the call, position and address used at one place, and
// the identities under which contacts made there are uploaded. Archived as the
// class "user_location" with each field under its own name; a field missing
// from an archive reads as empty (0.0 for the two doubles).
class user_location
{
public:
    static constexpr auto archiveClassName = "user_location";

    QString call_sign;
    QString grid;
    double latitude = 0.0;
    double longitude = 0.0;
    QString city;
    QString county;
    QString state;
    QString country;
    QString location_name;
    QString eqsl_username;
    QString eqsl_nickname;
    QString qrz_upload_key;
    QString hrdlog_upload_code;
    // A stable name of the profile under which its upload keys are kept in
    // the keychain; the file holds this name, never the keys.
    QString keychain_id;

    QCborMap encodeWithCoder() const;
    // Nothing when the value is not an archived profile or a field holds a
    // value of the wrong kind.
    static std::optional<user_location> initWithCoder(const QCborValue &archived);

    friend bool operator==(const user_location &, const user_location &) = default;
};
