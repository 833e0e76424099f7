#pragma once

#include "spots/intake/BandsWorkedMaps.h"
#include "spots/intake/BandsWorkedMapsHost.h"

class AppController;

// The delegate's side of the worked-band-map job: the log, the spot store,
// the continent counters and the shared calculation flag, and the spot views
// that redisplay afterwards.
class AppBandsWorkedMaps : public BandsWorkedMapsHost
{
public:
    explicit AppBandsWorkedMaps(AppController &app);

    BandsWorkedMaps &job() { return m_job; }

    bool shuttingDown() const override;
    DispatchQueuePtr databaseChangedQueue() const override;
    SpotStoreControl &spotStore() override;
    bool useFuzzyModes() const override;
    bool isLogBusyTimeout(double seconds) override;
    std::optional<QSOList> getFullLogSnapShot() override;
    QString getContinentForDXCC(qint32 number) override;
    void setContinentCounts(const WorkedMapsTally::ContinentCounts &counts) override;
    bool bandMapCalculationRunning() const override;
    bool tryStartBandMapCalculation() override;
    void finishBandMapCalculation() override;
    void displayBandMapChanges() override;

private:
    AppController &m_app;
    BandsWorkedMaps m_job;
};
