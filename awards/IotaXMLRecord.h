#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// An island group as an XML IOTA list writes it: its reference, its name and
// its prefixes, with the element's attributes kept by the reader. Made by
// the XML-to-object reader for an element mapped to "IotaXMLRecord".
class IotaXMLRecord : public XMLModelObject
{
public:
    QString grpRef;
    QString grpName;
    QString prefixes;

    void setGrpRef(const QString &text) { grpRef = text; }
    void setGrpName(const QString &text) { grpName = text; }
    void setPrefixes(const QString &text) { prefixes = text; }

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};
