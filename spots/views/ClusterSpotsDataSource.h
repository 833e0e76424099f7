#pragma once

#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "spots/intake/FilteredSpotList.h"
#include "spots/views/SpotFilter.h"
#include "spots/views/SpotFilterState.h"
#include "spots/views/SpotTableControl.h"
#include "spots/views/SpotTableWindow.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class SpotFilterSettings;
class SpotTableCellHost;
class SpotTableHost;
class SpotTableSettings;

// The spot table's controller, its filter side: the filters the operator
// set, the one answer every part of the program asks of them
// (spotQualifiesForTable, any thread), and the filter job that rebuilds the
// table's list from the master list on the filter queue.
//
// The filters are written on the main thread and published whole after
// each change (SpotFilterState); every reader takes the latest picture and
// never a widget. The table's list (find_spots_array) is always the table's
// own: the filtered spots, or while every spot qualifies a copy of the
// master list, sorted in the table's order on the filter queue, so the
// store's newest-first order is never touched. Its count and the selected
// spot are read from any thread.
class ClusterSpotsDataSource : public QObject, public SpotTableControl, public FilteredSpotList
{
    Q_OBJECT

public:
    // The filter boxes that getFilterButtonStates reads.
    struct FilterButtons
    {
        std::array<bool, SpotFilterState::bandCount> bands{};
        bool phone = true;
        bool cw = true;
        bool data = true;
        bool local = false;
        bool worked = true;
        bool confirmed = true;
        bool ignoreBand = false;
    };
    // The order of the table: whether a sorts before b.
    using SortOrder = std::function<bool(const DXSpotObject &a, const DXSpotObject &b)>;

    ClusterSpotsDataSource(SpotTableHost &host, SpotFilterSettings &settings, DispatchQueuePtr mainQueue = nullptr,
                           QObject *parent = nullptr);
    ~ClusterSpotsDataSource() override;

    // ---- SpotTableControl ----
    void startClusterTable() override;
    void oneSecondTimer() override;
    void displayModifiedSpotsListOnMainQueue() override { reloadClusterSpotsData(); }
    void shutDown() override;
    void reloadClusterSpotsData() override;
    void selectSpotByCall(const QString &call) override;
    void unitsChanged() override;
    void selectedPanel() override;
    void findAction() override;
    void filterButtonsEnable(bool enabled) override;
    std::shared_ptr<DXSpotObject> selectedSpot() const override { return m_selectedSpot.load(); }
    bool spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &spot) override;
    bool clusterBandFiltersFollowRadio() const override;

    // The table's window, with the filter controls; the controller keeps a
    // guarded pointer and forwards the delegate's calls to it.
    SpotTableWindow *makeTableWindow(SpotTableCellHost &cellHost, SpotTableSettings &settings,
                                     QWidget *parent = nullptr);
    SpotTableWindow *tableWindow() const { return m_window; }

    // ---- FilteredSpotList ----
    bool dataFromFindArray() const override { return m_dataFromFindArray.load(); }
    std::optional<SpotsArray> findSpotsArraySnapShot(std::chrono::milliseconds deadline) override;
    qsizetype findSpotsArrayCount() const override { return m_rowCount.load(); }

    bool spotQualifiesForTable(const DXSpotObject &spot) const override;
    bool shouldDisplaySpotInTable(const DXSpotObject &spot) const;
    // The filters in force (main thread).
    const SpotFilterState &filterState() const { return m_state; }
    // The rows of the table, read without a lock; any thread.
    qsizetype numberOfRows() const { return m_rowCount.load(); }
    void setSelectedSpot(const std::shared_ptr<DXSpotObject> &spot) { m_selectedSpot.store(spot); }
    // While the operator pauses scrolling, routine refilters are dropped.
    void setScrollingPause(bool paused) { m_scrollingPause = paused; }
    NamedLock &findSpotsArrayLock() { return m_findLock; }

    // ---- Filter actions (main thread) ----
    // Reads the settings; the short cuts follow.
    void loadSpotFilterPrefs();
    void saveSpotFilterPrefs();
    // The band, mode, local and worked boxes changed; with the Command key
    // held on a band box, every band box takes the clicked box's state.
    void bandButtonsChanged(const FilterButtons &boxes, std::optional<int> clickedBand = std::nullopt,
                            bool commandHeld = false);
    void onlyCQSpotsButtonChanged(bool on);
    void rejectCallsChanged(bool on, const QString &text, bool onBandToday);
    void followBandButtonChanged(bool on);
    // The operator's local distance in the unit in force; clamped to 100 to
    // 10000 km with a beep.
    void localDistanceChanged(double distanceInUnit);
    void callSearchChanged(const QString &text);
    void setSearchCallCategory(int category);
    void setBandButtons(bool on);
    // The radio's band changed ("VLMR_RadioBandChanged": its number and name),
    // or with nothing the band of the radio's frequency is taken.
    void setFollowBandFilters(std::optional<std::pair<int, QString>> radioBand = std::nullopt);
    void radioBandChanged(int band, const QString &bandString) { setFollowBandFilters(std::pair(band, bandString)); }

    // ---- The filter job ----
    // Queues a refilter; showBusy marks one the operator asked for, which
    // always runs; others are thinned to one per 0.5 s.
    void filterAndSortSpots(bool showBusy);
    // Sorts the table's list again on the filter queue.
    void sortArrays();
    void setSortOrder(SortOrder order);
    // The local distance in the unit in force, as the field shows it.
    QString localDistanceText() const;
    QString unitLabel() const;
    QString localButtonToolTip() const;
    DispatchQueuePtr filterQueue() const { return m_filterQueue; }
    // Tests shorten the locks' deadline.
    void setLockDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    static constexpr std::chrono::milliseconds routineRefilterInterval{500};
    static constexpr double minLocalDistanceKm = 100.0;
    static constexpr double maxLocalDistanceKm = 10000.0;

signals:
    // The filters changed: the controls show filterState() again.
    void filtersChanged();
    // A refilter the operator asked for started or ended.
    void filterBusy(bool busy);
    // The table's list was rebuilt or resorted.
    void tableReloaded();
    void filterButtonsEnabled(bool enabled);

private:
    void publish();
    void takeFilterButtons(const FilterButtons &boxes);
    void saveAndRefilter();
    void runFilterJob(const std::shared_ptr<const SpotFilterState> &state, const std::shared_ptr<const SortOrder> &order,
                      bool showBusy);
    std::optional<SpotsArray> buildShownList(const SpotFilterState &state, const SortOrder &order,
                                             const SpotsArray &spots);
    void swapInShownList(SpotsArray spots, bool filtered);
    void filterJobFinished(bool showBusy);
    void onMain(std::function<void(ClusterSpotsDataSource &)> job);
    SpotFilter filterOf(const SpotFilterState &state) const;

    SpotTableHost &m_host;
    SpotFilterSettings &m_settings;
    DispatchQueuePtr m_mainQueue;
    DispatchQueuePtr m_filterQueue;
    SpotFilterState m_state;
    std::atomic<std::shared_ptr<const SpotFilterState>> m_published;
    NamedLock m_findLock;
    SpotsArray m_findSpots; // guarded by m_findLock
    std::atomic<bool> m_dataFromFindArray{false};
    std::atomic<qsizetype> m_rowCount{0};
    std::atomic<std::shared_ptr<DXSpotObject>> m_selectedSpot;
    std::shared_ptr<const SortOrder> m_sortOrder; // replaced whole on main; each job takes its own copy
    std::chrono::milliseconds m_deadline = NamedLock::defaultDeadline;
    qint64 m_lastFilterUpdate = 0;
    std::atomic<bool> m_scrollingPause{false};
    bool m_clusterTableStarted = false;
    std::atomic<bool> m_shuttingDown{false};
    std::shared_ptr<ClusterSpotsDataSource *> m_alive;
    QPointer<SpotTableWindow> m_window;
};
