#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// One station of a Tarnlic reply, made by the XML-to-object reader for each
// "data" element; its child elements fill the fields (the longitude comes in
// "long"). Every attribute met while it is current is kept in rawAttributes.
class TarnlicDatabase : public XMLModelObject
{
public:
    QString call;
    QString first_name;
    QString last_name;
    QString name;
    QString street1;
    QString street2;
    QString city;
    QString state;
    QString country;
    QString zip;
    QString grid;
    QString lat;
    QString lon;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};
