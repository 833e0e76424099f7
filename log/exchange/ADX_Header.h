#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The HEADER of an ADX document as the XML reader delivers it. Read, never
// used: the import takes the records only.
class ADX_Header : public XMLModelObject
{
public:
    QString adifVersion;
    QString programId;
    QString userDef;

    static const XMLModelClass &modelClassDescription();
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }
};
