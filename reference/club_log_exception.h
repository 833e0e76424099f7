#pragma once

#include "reference/ClubLogCallFields.h"

#include <memory>

// One <exception> element of the Club Log country file: a full call that does
// not belong where its prefix says, during its period.
class club_log_exception : public XMLModelObject, public ClubLogCallFields
{
public:
    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};

using club_log_exception_ptr = std::shared_ptr<const club_log_exception>;
