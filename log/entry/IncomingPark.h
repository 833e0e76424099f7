#pragma once

#include "reference/Park.h"

#include <QString>
#include <functional>

class QSOObject;

// The park that a contact logged in another program names in its comments
// ("POTA_REF:K-1234", any case): the reference goes to the contact's park
// field, upper-cased, and a park the reference data knows with a valid
// position gives the contact its grid, its state and its name in the
// comments. A contact naming only the operator's own park ("MY_POTA_REF:")
// is left alone.
class IncomingPark
{
public:
    using ParkLookup = std::function<ParkPtr(const QString &reference)>;

    // True when the contact changed.
    static bool complete(QSOObject &qso, const ParkLookup &getPark);
};
