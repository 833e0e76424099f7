#pragma once

#include "core/GridSquare.h"
#include "integration/wsjtx/WsjtIntakeHost.h"
#include "records/QSOObject.h"

#include <QStringList>
#include <mutex>

// Records what the listener hands the delegate. A call is valid when it holds
// a letter and a digit, has three characters or more and is not a grid, which
// is near enough to the reference data's test for these messages.
class FakeWsjtIntakeHost : public WsjtIntakeHost
{
public:
    void processExternalClusterSpot(const QVariantMap &spot) override
    {
        std::lock_guard lock(mutex);
        spots.append(spot);
    }
    bool validDXCCCallSign(const QString &call) override
    {
        if (call.size() < 3 || (call.size() == 4 && validateShortGrid(call)))
            return false;
        bool letter = false;
        bool digit = false;
        for (const QChar c : call) {
            letter |= c.isLetter();
            digit |= c.isDigit();
        }
        return letter && digit;
    }
    QString stationCallSign() override { return stationCall; }
    QString stationGridSquare() override { return stationGrid; }
    QString dataCachePath() override { return cacheFolder; }
    std::optional<Entity> getDXCCidFromPrefix(const QString &call) override
    {
        if (call.startsWith(QLatin1Char('K')))
            return Entity{291, QStringLiteral("United States")};
        return std::nullopt;
    }
    QString frequencyToBand(double megahertz) override
    {
        return megahertz >= 14.0 && megahertz <= 14.35 ? QStringLiteral("20M") : QString();
    }
    bool logWSJTQSO(const QSORecord &qso) override
    {
        std::lock_guard lock(mutex);
        loggedQsos.append(qso);
        return true;
    }
    bool importWSJTADIFRecord(const QString &adif) override
    {
        std::lock_guard lock(mutex);
        adifRecords.append(adif);
        return true;
    }

    QList<QVariantMap> spotsNow()
    {
        std::lock_guard lock(mutex);
        return spots;
    }

    std::mutex mutex;
    QList<QVariantMap> spots;
    QList<QSORecord> loggedQsos;
    QStringList adifRecords;
    QString stationCall = QStringLiteral("W1AW");
    QString stationGrid = QStringLiteral("FN31");
    QString cacheFolder;
};
