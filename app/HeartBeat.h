#pragma once

#include "platform/DispatchTimer.h"
#include "reference/StationEntity.h"

#include <QDateTime>
#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class AppController;

// The one-second heart beat: the controllers' one-second duties, the
// sub-periods of 5 s to 5 min, the preferences' station status, and the
// fan-out after the log changed. Ticks run on the heart-beat queue; their
// main-queue part on the main queue.
class HeartBeat : public QObject
{
    Q_OBJECT

public:
    explicit HeartBeat(AppController &app);

    void startHeartbeatTimer();
    void stopHeartbeatTimer();
    void resetSubPeriodStamps();
    void heartbeatTimer();
    void heartbeatMainJob(const QDateTime &tickDate);
    QString upTimeString() const;
    static QString upTimeText(qint64 seconds);
    void displayUptime();
    void displaySunTimes();
    void printUpTime();
    static QString timeToNextMidnightText(const QDateTime &moment);
    void startClusterController();
    void databaseChanged(const QString &caller);
    void updateStationDXCC();
    std::optional<StationEntity> stationDxcc() const;
    double stationLatitude() const { return m_stationLatitude.load(); }
    double stationLongitude() const { return m_stationLongitude.load(); }
    void setStationPosition(double latitude, double longitude);
    bool quenbrySDRRunning() const { return m_quenbrySDRRunning.load(); }
    void setQuenbrySDRRunning(bool running) { m_quenbrySDRRunning = running; }
    bool wsjtxRunning() const { return m_wsjtxRunning.load(); }
    bool bandMapCalculationRunning() const { return m_bandMapCalculationRunning.load(); }
    void setBandMapCalculationRunning(bool running) { m_bandMapCalculationRunning = running; }
    bool tryStartBandMapCalculation()
    {
        bool expected = false;
        return m_bandMapCalculationRunning.compare_exchange_strong(expected, true);
    }
    // The spot ageing counts from waking.
    // Written by the tick (main thread) and by the ageing job when it ends
    // (spot-store queue): milliseconds since the epoch, atomic.
    void setSpotAgeCheckStamp(const QDateTime &stamp) { *m_timeOfLastSpotAgeCheck = stamp.toMSecsSinceEpoch(); }
    QDateTime timeOfLastSpotAgeCheck() const;

private:
    void checkHelperProgramsRunning();
    void runSubPeriods(const QDateTime &tickDate);
    void checkWsjtSilence();
    void showPreferencesStatus(const QDateTime &tickDate);
    static bool periodElapsed(QDateTime &stamp, const QDateTime &tickDate, int seconds);
    static bool periodElapsed(std::atomic<qint64> &stampMs, const QDateTime &tickDate, int seconds);

    AppController &m_app;
    DispatchTimerPtr m_heartbeatTimer;
    QDateTime m_lastFiveSecondTimerFired;
    QDateTime m_lastTenSecondTimerFired;
    QDateTime m_lastThirtySecondTimerFired;
    QDateTime m_lastSixtySecondTimerFired;
    QDateTime m_lastFiveMinuteTimerFired;
    // Shared with the ageing job, which may end after the heart beat is gone.
    std::shared_ptr<std::atomic<qint64>> m_timeOfLastSpotAgeCheck = std::make_shared<std::atomic<qint64>>(0);
    std::atomic<bool> m_quenbrySDRRunning{false};
    std::atomic<bool> m_wsjtxRunning{false};
    std::atomic<bool> m_bandMapCalculationRunning{false};
    std::atomic<double> m_stationLatitude{0.0};
    std::atomic<double> m_stationLongitude{0.0};
    mutable std::mutex m_stationDxccMutex;
    std::optional<StationEntity> m_stationDxcc;
};
