#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The sun record of the retired EarthTools service; no request asks for one.
class EartToolsSunRecord : public XMLModelObject
{
public:
    QString sunrise;
    QString sunset;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};
