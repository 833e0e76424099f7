#pragma once

// The program's update checks as start-up schedules them.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullUpdateChecksControl answers in its place.
class UpdateChecksControl
{
public:
    virtual ~UpdateChecksControl() = default;

    // The version check, then the silent data-file run; on the update queue.
    virtual void startupUpdateCheck() = 0;
    // The nightly update.
    virtual void scheduleMidnightAction() = 0;
};
