#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// One station of a QRZ XML reply ("Callsign"), 47 elements kept as text, and
// how far its position may be trusted.
class QRZRecord : public XMLModelObject
{
public:
    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

    // 0 when the reply's position stands for nothing smaller than a large
    // entity or is missing; 1 (the user's own) to 6 (the entity) otherwise.
    qint32 checkGeolocValidity(const QString &call, qint32 spot_dxcc, bool geoloc_debug) const;
    // Where a rejected position would be reported while debugging; nothing yet.
    static void logGeolocError(const QString &call, const QString &geoloc, const QString &reason);

    // |lat| <= 90, |lon| <= 180, and not both 0.
    bool hasValidPosition() const;

    QString call, aliases, dxcc, nickname, fname, name, addr1, addr2, state, zip, country, ccode, lat, lon, grid,
        geoloc, county, fips, land, efdate, expdate, p_call, license_class, codes, qslmgr, email, url, views, bio,
        image, imageinfo, serial, moddate, msa, areaCode, timeZone, gmtOffset, dst, eqsl, mqsl, cqzone, ituzone,
        locref, born, user, lotw, iota;
    qint32 dxcc_id = 0;
};
