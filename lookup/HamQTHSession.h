#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The session part of a HamQTH reply: the session id, the error and the
// interface version (the root's "version" attribute, kept in rawAttributes
// as "HamQTH.version").
class HamQTHSession : public XMLModelObject
{
public:
    // Element, property.
#define HAMQTHSESSION_FIELDS(X) \
    X(version, version) \
    X(session_id, session_id) \
    X(error, error)

    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }

#define HAMQTHSESSION_MEMBER(element, property) QString property;
    HAMQTHSESSION_FIELDS(HAMQTHSESSION_MEMBER)
#undef HAMQTHSESSION_MEMBER
};
