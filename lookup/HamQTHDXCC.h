#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// An entity record of HamQTH's DXCC interface. Declared for completeness:
// no reply this program reads creates one.
class HamQTHDXCC : public XMLModelObject
{
public:
    // Element, property.
#define HAMQTHDXCC_FIELDS(X) \
    X(callsign, callsign) \
    X(name, name) \
    X(details, details) \
    X(continent, continent) \
    X(utc, utc) \
    X(waz, waz) \
    X(itu, itu) \
    X(lat, lat) \
    X(lng, lng) \
    X(adif, adif)

    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

#define HAMQTHDXCC_MEMBER(element, property) QString property;
    HAMQTHDXCC_FIELDS(HAMQTHDXCC_MEMBER)
#undef HAMQTHDXCC_MEMBER
};
