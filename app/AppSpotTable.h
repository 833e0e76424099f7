#pragma once

#include "spots/views/SpotTableCellHost.h"
#include "spots/views/SpotTableHost.h"
#include "spots/views/SpotTableActionHost.h"

#include <QPointer>
#include <memory>

class AppController;
class ClusterSpotsDataSource;
class MainTabs;
class SpotFilterPanel;
class SpotTableWindow;

// The delegate's side of the spot table: its controller, made at start and
// kept for the run (the delegate sets it in ControllerSet::spotTable), with
// the table's window (filter controls, table, counts, lamps) on the DX
// Clusters page's "Spots" sub-tab; it answers the filters' and the cells'
// questions from the store, the log, the radio, the cluster and the feeds.
class AppSpotTable : public SpotTableHost, public SpotTableCellHost, public SpotTableActionHost
{
public:
    explicit AppSpotTable(AppController &app);
    ~AppSpotTable() override;

    ClusterSpotsDataSource &controller() const { return *m_controller; }
    SpotFilterPanel *filterPanel() const;
    SpotTableWindow *window() const { return m_window; }
    // The table's window goes on the "Spots" sub-tab.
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

    // ---- SpotTableCellHost ----
    SpotTableColours colours() const override;
    QImage thumbnailImageForSpot(const DXSpotObject &spot) const override;
    bool noteFileExists(const QString &call) const override;
    bool hasDXCCException(const QString &call) const override;
    QString mappedModeForString(const QString &mode) const override;
    QString mappedModeForNativeIndex(int index) const override;
    bool radioTunedToFrequency(double megahertz) const override;
    bool radioTunedToBand(const QString &band) const override;
    QString distanceString(double kilometres) const override;
    bool suggestCqZone() const override;
    QString suggestCqZoneForCall(const QString &call) override;
    QString stationCall() const override;
    void reverseGeolocateStateSynchronous(DXSpotObject &spot) override;
    void requestLookup(const std::shared_ptr<DXSpotObject> &spot) override;
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    void clusterSpot(const QString &call) override;
    void autoRotateToLatitude(double latitude, double longitude, const QString &band) override;
    void setMainStatusText(const QString &text) override;
    double spotsPerSecond() const override;
    int spotsQueued() const override;
    int spotsPerMinute() const override;
    bool darkWindows() const override;
    QString lampFolder() const override;
    qint64 lastFrequencyChangeMSecs() const override;

    // ---- SpotTableActionHost ----
    void wsjtxReply(const std::shared_ptr<DXSpotObject> &spot) override;
    void callProfile(const QString &call) override;
    void dxccProfile(int dxcc) override;
    void lookupWWW(const QString &call) override;
    QString primaryLookupServiceName() const override;
    QImage fullImageForSpot(const DXSpotObject &spot) override;
    bool openPictureWindow(const QImage &image, const QString &title) override;
    void openNoteForCallSign(const QString &baseCall, const QString &note) override;
    void countAlarms() override;
    int modeStringToNum(const QString &mode) const override;
    void copyToClipboard(const QString &text) override;

private:
    AppController &m_app;
    std::unique_ptr<ClusterSpotsDataSource> m_controller;
    QPointer<SpotTableWindow> m_window;
};
