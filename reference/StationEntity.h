#pragma once

#include <QString>

// The station call's DXCC entity as the station settings show it.
struct StationEntity
{
    QString code;
    QString entity;
};
