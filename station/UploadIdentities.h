#pragma once

#include <QString>

// The identities under which the entry panel uploads logged contacts: the
// LoTW station-location name, the eQSL user name and nickname, the QRZ
// Logbook upload key and the HRDLOG upload code.
struct UploadIdentities
{
    QString location_name;
    QString eqsl_username;
    QString eqsl_nickname;
    QString qrz_upload_key;
    QString hrdlog_upload_code;
};
