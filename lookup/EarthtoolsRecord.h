#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The reply record of the retired EarthTools time-zone service: kept so its
// cached replies stay readable; no request asks for one any more.
class EarthtoolsRecord : public XMLModelObject
{
public:
    QString offset;
    QString localtime;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};
