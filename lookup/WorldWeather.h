/*
 * Holds one weather reading as plain text, with no conversion to numbers; a member that is never
 * set stays empty.
 */
#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// One "current_condition" element of a WorldWeatherOnline reply.
class WorldWeather : public XMLModelObject
{
public:
    QString observation_time;
    QString weatherDesc;
    QString temp_C;
    QString temp_F;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};
