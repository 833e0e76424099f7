#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// One station of a HamQTH lookup reply ("search"). Every field is the
// text of the child element of the same name, absent when the reply lacks it.
class HamQTHRecord : public XMLModelObject
{
public:
    // Element, property.
#define HAMQTHRECORD_FIELDS(X) \
    X(callsign, callsign) \
    X(nick, nick) \
    X(qth, qth) \
    X(country, country) \
    X(adif, adif) \
    X(itu, itu) \
    X(cq, cq) \
    X(grid, grid) \
    X(latitude, latitude) \
    X(longitude, longitude) \
    X(adr_name, adr_name) \
    X(adr_street1, adr_street1) \
    X(adr_street2, adr_street2) \
    X(adr_street3, adr_street3) \
    X(adr_city, adr_city) \
    X(adr_zip, adr_zip) \
    X(adr_country, adr_country) \
    X(adr_adif, adr_adif) \
    X(district, district) \
    X(us_state, us_state) \
    X(us_county, us_county) \
    X(oblast, oblast) \
    X(dok, dok) \
    X(iota, iota) \
    X(qsl_via, qsl_via) \
    X(lotw, lotw) \
    X(eqsl, eqsl) \
    X(qsl, qsl) \
    X(email, email) \
    X(jabber, jabber) \
    X(icq, icq) \
    X(msn, msn) \
    X(skype, skype) \
    X(birth_year, birth_year) \
    X(lic_year, lic_year) \
    X(web, web) \
    X(picture, picture) \
    X(lookups, lookups) \
    X(continent, continent) \
    X(utc_offset, utc_offset)

    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

#define HAMQTHRECORD_MEMBER(element, property) QString property;
    HAMQTHRECORD_FIELDS(HAMQTHRECORD_MEMBER)
#undef HAMQTHRECORD_MEMBER
};
