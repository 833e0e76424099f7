#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The session part of a QRZ XML reply: the key, the account's counters, the
// service's version and its error text ("Not found", an expired session).
class QRZSession : public XMLModelObject
{
public:
    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

    QString version;
    QString key;
    QString count;
    QString subexp;
    QString gmtime;
    QString error;
    QString message;
};
