#pragma once

#include "log/store/QSOLogNotifier.h"

#include <QString>

// What the log controller needs of the application: where the notes are, the
// own station, and notices for the user (from QSOLogNotifier). The
// application implements it and hands it to QSODataSource, which it must
// outlive; tests pass a fake.
//
// showNotificationWithTitle is called on the main queue only. The station
// values and the notes folder are read from whatever thread runs the job, so
// the implementation answers them without touching widgets.
class LogStoreHost : public QSOLogNotifier
{
public:
    virtual QString notePath() const = 0;
    virtual QString stationGridSquare() const = 0;
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;
};
