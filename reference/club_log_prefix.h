#pragma once

#include "reference/ClubLogCallFields.h"

#include <memory>

// One <prefix> element of the Club Log country file: a call prefix and its
// entity, zone and period of validity.
class club_log_prefix : public XMLModelObject, public ClubLogCallFields
{
public:
    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};

using club_log_prefix_ptr = std::shared_ptr<const club_log_prefix>;
