#pragma once

#include "platform/DispatchQueue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

struct ControllerSet;
class QComboBox;
class QTabWidget;
class QWidget;

// The main window's tab views and what a change of their pages starts or
// stops. The page numbers are fixed: the rest of the program selects pages
// and asks what is on screen by them. Main thread.
class MainTabs : public QObject
{
    Q_OBJECT

public:
    enum Page {
        LogPage,
        MapPage,
        BandsPage,
        DXClustersPage,
        SchedulesPage,
        AwardsPage,
        MemoriesPage,
        QSLPage,
        HistoryPage,
        LabelsPage,
        PageCount
    };
    enum MapKind { TwoDMap, ThreeDMap, WebMap, MapKindCount };
    enum ClusterPage { ClusterConsolePage, SpotTablePage };
    enum AwardPage { DXCCAward, WASAward, CQZonesAward, IOTAAward, VUCCAward, AwardPageCount };

    // What the tabs read of the rest of the program.
    struct Services
    {
        ControllerSet *controllers = nullptr;
        std::function<bool()> controllersStarted;
        std::function<bool()> detachedLogActive;
        std::function<bool()> detachedMapsActive;
        // The detached band-map window is on screen.
        std::function<bool()> detachedBandsVisible;
        // The log window takes the selection focus.
        std::function<void()> logSelectedPanel;
        // The queue of the award recounts.
        std::function<DispatchQueuePtr()> awardsQueue;
        // How long a shown panel waits before it takes the keyboard focus.
        int firstResponderDelayMs = 100;
    };

    MainTabs(QTabWidget *mainTabView, Services services, QObject *parent = nullptr);
    ~MainTabs() override;

    // The toolbar pop-up's title of each page.
    static QString toolbarTitle(int page);

    QTabWidget *mainTabView() const { return m_mainTabView; }
    QTabWidget *TwoDThreeDTabView() const { return m_mapKindTabView; }
    QTabWidget *DXClusterTabView() const { return m_clusterTabView; }
    QTabWidget *awardsTabView() const { return m_awardsTabView; }
    // The radio and rotor panels' tab view; shown once a panel joins it.
    QTabWidget *vfoRotatorTabView() const { return m_vfoRotatorTabView; }
    // Adds a panel (the rotor's, the band plan's) to that tab view and shows
    // it; at 0 it comes first and is the page shown.
    void addRadioRotorPanel(QWidget *panel, const QString &title, int at = -1);
    QComboBox *toolBarViewsPopup() const { return m_toolBarViewsPopup; }
    // The view a page shows its panel in (the place keeper stands in it
    // while the panel is detached).
    QWidget *pageContentView(int page) const;
    // The panel of a detachable page: the log window, the maps' tab view
    // with its fields, the band map.
    QWidget *panelView(int page) const;
    // The log window becomes the log page's panel.
    void setLogPanelView(QWidget *logPanel);

    // ---- Queries ----
    int getMainTabIndex() const;
    int tabViewSelected() const { return getMainTabIndex(); }
    int getMapTabIndex() const;
    bool logPanelActive() const;
    bool mapPanelActive(int map) const;
    bool bandsPanelActive() const;
    bool dxclusterPanelActive(int page) const;
    bool clusterTabSelected() const;

    // ---- Commands ----
    void setMainTab(int index);
    void setRadioRotorTab(int index);
    // Menu items carry the page number plus one.
    void mainTabChaneRequested(int tag);
    void radioRotorTabChaneRequested(int tag);
    // The log's selection changed: the label sheet and the QSL count follow.
    void logTableSelectionChanged();

signals:
    // After every tab change: the enter-full-screen map item is enabled only
    // when the change showed the 2D map or the globe.
    void enterFullScreenMapAllowed(bool allowed);
    // The map kind changed while the maps are detached: the detached window
    // follows the mouse for the 2D map and the globe, not the web map.
    void detachedMapMouseEventsWanted(bool wanted);

private:
    void buildPages();
    QWidget *addPage(int page, const QString &label);
    void mainTabChanged(int page);
    void mapKindTabChanged(int kind);
    void clusterTabChanged(int page);
    void awardsTabChanged(int page);
    void logTabChange(QTabWidget *tabView, int index) const;
    void showMapKind(int kind);
    void showSpotTableOrConsole(int page);
    void recomputeAward(int page);
    void afterDelay(std::function<void()> job);

    QTabWidget *m_mainTabView;
    Services m_services;
    QTabWidget *m_mapKindTabView = nullptr;
    QTabWidget *m_clusterTabView = nullptr;
    QTabWidget *m_awardsTabView = nullptr;
    QTabWidget *m_vfoRotatorTabView = nullptr;
    QComboBox *m_toolBarViewsPopup = nullptr;
    std::array<QWidget *, PageCount> m_contentViews{};
    // Guarded: the log's panel goes with the log commands, before the tabs.
    std::array<QPointer<QWidget>, PageCount> m_panelViews{};
    // An award recount is queued or running for the page; a second one is
    // not queued until it ends, even before the source marks itself busy.
    std::shared_ptr<std::array<std::atomic<bool>, AwardPageCount>> m_awardRuns;
};
