#pragma once

// What the delegate asks of the schedules.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullSchedulesControl answers in its place.
class SchedulesControl
{
public:
    virtual ~SchedulesControl() = default;

    // Starts the schedules and scrolls them to now.
    virtual void startSchedulesController() = 0;
    // Once a second, on the main thread.
    virtual void checkSchedule() = 0;
    // Reloads the schedules; scrolls them to the current time.
    virtual void refreshSchedules() = 0;
    virtual void scrollToNow(bool animated) = 0;
};
