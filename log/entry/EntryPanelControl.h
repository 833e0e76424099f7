#pragma once

#include <QStringList>

// What the delegate asks of the entry panel.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullEntryPanelControl answers in its place.
class EntryPanelControl
{
public:
    virtual ~EntryPanelControl() = default;

    // Five-second duties.
    virtual void cacheStatisticsTimer() = 0;
    virtual void checkTimeOn() = 0;
    virtual void savePrefs() = 0;
    // The feature switch; main thread, before the start.
    virtual void setAllowLocalWeather(bool allowed) = 0;
    // The frequency-stack pop-up's titles.
    virtual void setStackPopupTitles(const QStringList &titles) = 0;
    virtual void shutDown() = 0;
};
