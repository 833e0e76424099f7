#pragma once

#include "log/entry/EntryPanelControl.h"

// The EntryPanelControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullEntryPanelControl : public EntryPanelControl
{
public:
    void cacheStatisticsTimer() override {}
    void checkTimeOn() override {}
    void savePrefs() override {}
    void setAllowLocalWeather(bool) override {}
    void setStackPopupTitles(const QStringList &) override {}
    void shutDown() override {}
};
