#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// One "current" element of an OpenWeather reply. The reader keeps the
// attributes of its children in rawAttributes ("temperature.value" in
// kelvin, "weather.value" the description); the parse copies them in.
class OpenWeather : public XMLModelObject
{
public:
    QString country;
    QString city;
    QString temperature;
    QString weather;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};
