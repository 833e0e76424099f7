#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The session part of a QRZCQ reply: the account's key, lookup count, expiry,
// server time, error, remark and interface version.
class QRZCQSession : public XMLModelObject
{
public:
    // Element, property.
#define QRZCQSESSION_FIELDS(X) \
    X(version, version) \
    X(Key, key) \
    X(Count, count) \
    X(SubExp, subexp) \
    X(GMTime, gmtime) \
    X(Error, error) \
    X(Remark, remark)

    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

#define QRZCQSESSION_MEMBER(element, property) QString property;
    QRZCQSESSION_FIELDS(QRZCQSESSION_MEMBER)
#undef QRZCQSESSION_MEMBER
};
