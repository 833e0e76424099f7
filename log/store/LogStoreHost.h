#pragma once

#include "log/store/QSOLogNotifier.h"
#include "log/store/QSOSortDescriptor.h"

#include <QList>
#include <QString>

// What the log controller needs of the application and of the log window.
// The application implements it and hands it to QSODataSource, which it must
// outlive; tests pass a fake.
//
// showNotificationWithTitle (from QSOLogNotifier), databaseChanged and the
// window calls are made on the main queue only. The station values and the
// notes folder are read from whatever thread runs the job, so the
// implementation answers them without touching widgets.
class LogStoreHost : public QSOLogNotifier
{
public:
    // The log changed; reason names the job ("openDBThread", ...).
    virtual void databaseChanged(const QString &reason) = 0;

    virtual QString notePath() const = 0;
    virtual QString stationGridSquare() const = 0;
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;

    // The log table of the log window.
    virtual QList<QSOSortDescriptor> logTableSortDescriptors() const = 0;
    // Gives the table new sort keys; the table's own sort-change handling
    // then sorts the shown list and keeps the selection.
    virtual void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) = 0;
    virtual void reloadLogTable() = 0;
    virtual void setLogStatusText(const QString &text) = 0;
    virtual void setUniqueCallsText(const QString &text) = 0;
};
