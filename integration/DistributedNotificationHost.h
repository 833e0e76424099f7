#pragma once

#include "records/QSOList.h"

#include <QString>
#include <QVariantMap>

// What the notifications other programs post ask of the delegate. Main thread.
class DistributedNotificationHost
{
public:
    virtual ~DistributedNotificationHost() = default;

    // quenbrySDR asks for its spot feed.
    virtual void qbsdrRequestedUpdate() = 0;
    virtual void lookupThisCall(const QString &call) = 0;
    virtual void setLogFrequency(const QString &megahertz) = 0;
    virtual void setLogMode(const QString &mode) = 0;
    virtual void queueSplitkHz(double kilohertz) = 0;
    // The cluster controller's external intake, the dictionary unchanged.
    virtual void processExternalClusterSpot(const QVariantMap &spot) = 0;
    virtual void processExternalClusterLine(const QVariantMap &line) = 0;
    // The log controller's import of one ADIF record; the added contact or none.
    virtual QSORecord importADIFRecordToLog(const QString &record, bool sortAndReload, bool withAddress) = 0;
    // The delegate's completion of a contact logged by another program.
    virtual void processIncomingLoggedQSO(const QSORecord &qso) = 0;
};
