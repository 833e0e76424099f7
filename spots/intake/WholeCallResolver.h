#pragma once

#include "reference/dxcc.h"

#include <QString>

// What splitting a combined call needs of the delegate: the one whole-call
// DXCC resolution, the exception list's answer for a whole call, whether a
// part is a DXCC prefix, and the entry panel's zone-suggestion switches.
// Called on the caller's thread; every answer takes its own locks.
class WholeCallResolver
{
public:
    virtual ~WholeCallResolver() = default;

    // The entity of a whole call, with its prefix and suffix parts; none
    // when it resolves to none (no entity at sea or in the air).
    virtual DxccPtr getDXCCFromCombinedCall(const QString &call) = 0;
    // The exception list's record of the whole call as written, or none.
    virtual DxccPtr getDXCCException(const QString &call) = 0;
    // Not empty, not a mark without entity, and resolvable alone without
    // the exception list.
    virtual bool validDXCCPrefix(const QString &part) = 0;
    virtual bool suggestCqZone() const = 0;
    virtual bool suggestItuZone() const = 0;
};
