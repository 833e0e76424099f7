#pragma once

#include "lookup/LookupControl.h"

// The LookupControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullLookupControl : public LookupControl
{
public:
    void startLookupController() override {}
    QString primaryLookupServiceName() const override { return QStringLiteral("None"); }
    QString secondaryLookupServiceName() const override { return QString(); }
};
