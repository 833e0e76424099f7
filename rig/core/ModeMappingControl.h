#pragma once

#include <QString>

// What the delegate asks of the log mode mapping: loading it at start, saving
// it at the end, and setting one entry for the entry panel, scripts and links.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullModeMappingControl answers in its place.
class ModeMappingControl
{
public:
    virtual ~ModeMappingControl() = default;

    virtual void startupModeMapping() = 0;
    virtual void shutDown() = 0;
    // Maps one radio mode name to the mode written into the log.
    virtual void setModeMappingCommand(const QString &radioMode, const QString &logMode) = 0;
};
