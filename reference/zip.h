#pragma once

#include <QString>

#include <memory>

// A US ZIP code's position.
class zip
{
public:
    QString zipcode;
    float latitude = 0;
    float longitude = 0;
};

using ZipPtr = std::shared_ptr<const zip>;
