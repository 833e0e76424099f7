#pragma once

#include "spots/views/SpotTableHost.h"

#include <QPointer>
#include <memory>

class AppController;
class ClusterSpotsDataSource;
class MainTabs;
class SpotFilterPanel;

// The delegate's side of the spot table: its controller, made at start and
// kept for the run (the delegate sets it in ControllerSet::spotTable), with
// the filter controls on the DX Clusters page's "Spots" sub-tab; it answers
// the filters' questions from the store, the log, the radio and the feeds.
class AppSpotTable : public SpotTableHost
{
public:
    explicit AppSpotTable(AppController &app);
    ~AppSpotTable() override;

    ClusterSpotsDataSource &controller() const { return *m_controller; }
    SpotFilterPanel *filterPanel() const { return m_filterPanel; }
    // The filter controls go on the "Spots" sub-tab.
    void addToMainTabs(MainTabs &tabs);

    bool shuttingDown() const override;
    SpotStoreControl &spotStore() override;
    QSOList workedTodayArray() const override;
    bool radioConnected() const override;
    double currentRxMhz() const override;
    int frequencyToBandNumeric(double megahertz) const override;
    QString frequencyToBand(double megahertz) const override;
    void refreshWatchedCalls() override;
    void reloadPanadapterSpots() override;
    void beep() override;

private:
    AppController &m_app;
    std::unique_ptr<ClusterSpotsDataSource> m_controller;
    QPointer<SpotFilterPanel> m_filterPanel;
};
