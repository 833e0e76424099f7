#pragma once

#include <QString>

// A park or summit of the reference lists as the entry panel uses it: its
// name, its state (parks), its grid and, when usable, its position.
struct ReferencePlace
{
    QString name;
    QString state;
    QString grid;
    double latitude = 0.0;
    double longitude = 0.0;
    bool validGeo = false;
};
