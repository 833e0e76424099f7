#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// One station of a QRZCQ lookup reply ("Callsign"). Every field is the text
// of the child element of the same name ("class" fills license), absent when
// the reply lacks it.
class QRZCQRecord : public XMLModelObject
{
public:
    // Element, property.
#define QRZCQRECORD_FIELDS(X) \
    X(call, call) \
    X(dxcc, dxcc) \
    X(name, name) \
    X(qth, qth) \
    X(city, city) \
    X(address, address) \
    X(state, state) \
    X(zip, zip) \
    X(country, country) \
    X(latitude, latitude) \
    X(longitude, longitude) \
    X(locator, locator) \
    X(county, county) \
    X(continent, continent) \
    X(class, license) \
    X(manager, manager) \
    X(bmanager, bmanager) \
    X(website, website) \
    X(email, email) \
    X(eqsl, eqsl) \
    X(bqsl, bqsl) \
    X(mqsl, mqsl) \
    X(itu, itu) \
    X(cq, cq) \
    X(lotw, lotw) \
    X(iota, iota) \
    X(plot, plot) \
    X(dok, dok) \
    X(utf8, utf8) \
    X(qslpic, qslpic)

    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

#define QRZCQRECORD_MEMBER(element, property) QString property;
    QRZCQRECORD_FIELDS(QRZCQRECORD_MEMBER)
#undef QRZCQRECORD_MEMBER
};
