#pragma once

#include "lookup/StationLocalTime.h"
#include "lookup/StationTimeHost.h"

#include <memory>

class AppController;
class LookupController;

// The shown station's local time, sun times and weather in the running
// program: answers the lookups' questions from the entry panel's choice and
// secrets, the delegate's cache folders and preferences. Made by
// AppEntryPanel after the panel woke; main thread.
class AppStationTime : public StationTimeHost
{
public:
    AppStationTime(AppController &app, LookupController &controller);
    ~AppStationTime() override;

    StationLocalTime &localTime() { return *m_localTime; }

    QString timeZoneChoice() const override;
    bool allowLocalWeather() const override;
    void showLocalTime(const QString &text) override;
    bool metricTemperatures() const override;
    bool kmDistance() const override;
    void setLastWeatherService(int service) override;
    QString cacheFilePath(qint64 service, const QString &call) const override;
    QString placemarkPath(const QString &call) const override;
    QString serviceAddress(qint64 service) const override;
    QString serviceKey(qint64 service) const override;

private:
    AppController &m_app;
    LookupController &m_controller;
    std::unique_ptr<StationLocalTime> m_localTime;
};
