#pragma once

#include "records/QSOList.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// What the listener's spots and logged contacts ask of the delegate. Called on
// the listener's queues, so every answer must be safe off the main thread.
class WsjtIntakeHost
{
public:
    virtual ~WsjtIntakeHost() = default;

    struct Entity
    {
        qint32 dxccId = 0;
        QString country;
    };

    // The spot intake's entry for spots from other programs (spot queue).
    virtual void processExternalClusterSpot(const QVariantMap &spot) = 0;
    virtual bool validDXCCCallSign(const QString &call) = 0;
    virtual QString stationCallSign() = 0;
    virtual QString stationGridSquare() = 0;
    // The folder of the call-to-grid cache file.
    virtual QString dataCachePath() = 0;

    // The entity of a call (no suffix, exceptions searched); none when unknown.
    virtual std::optional<Entity> getDXCCidFromPrefix(const QString &call) = 0;
    virtual QString frequencyToBand(double megahertz) = 0;

    // A contact built from a QSO Logged message: added to the log and
    // completed like one from another program. True when one was given.
    virtual bool logWSJTQSO(const QSORecord &qso) = 0;
    // One ADIF record: imported and completed; false when it was refused.
    virtual bool importWSJTADIFRecord(const QString &adif) = 0;
};
