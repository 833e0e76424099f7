#pragma once

#include "schedules/SchedulesControl.h"

// The SchedulesControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullSchedulesControl : public SchedulesControl
{
public:
    void startSchedulesController() override {}
    void checkSchedule() override {}
    void refreshSchedules() override {}
    void scrollToNow(bool) override {}
};
