#pragma once

#include <QString>

#include <memory>

// A city's position, found by its name, state and DXCC country name (all
// three upper case).
class city
{
public:
    QString cityname;
    QString state;
    QString country;
    double latitude = 0;
    double longitude = 0;
};

using CityPtr = std::shared_ptr<const city>;
