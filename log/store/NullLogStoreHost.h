#pragma once

#include "log/store/LogStoreHost.h"

// The LogStoreHost of an application that answers nothing of its own: no
// notes folder, no station, notices dropped. Hosts derive from it and
// answer only what they know.
class NullLogStoreHost : public LogStoreHost
{
public:
    void showNotificationWithTitle(const QString &, const QString &) override {}
    QString notePath() const override { return {}; }
    QString stationGridSquare() const override { return {}; }
    double stationLatitude() const override { return 0; }
    double stationLongitude() const override { return 0; }
};
