#pragma once

#include <QString>

class MacroFieldProvider;

// Replaces a macro's tokens by the station's, the contact's and the clock's
// values, each token everywhere it occurs, in a fixed order.
class MacroExpander
{
public:
    explicit MacroExpander(const MacroFieldProvider &fields) : m_fields(fields) {}

    // useCutNumbers: the sent serial number goes out with 9 as N and 0 as T.
    QString expand(const QString &macro, bool useCutNumbers) const;

private:
    const MacroFieldProvider &m_fields;
};
