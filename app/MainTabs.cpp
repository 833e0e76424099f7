/*
 * Builds the main tab pages with their sub-tabs and, when a tab comes forward, has the controller
 * behind it refresh its view. Tab index, page number, popup row and name table share one
 * numbering, so a tab's position decides which controller is called. A page change goes from
 * setMainTab or a click through Qt's currentChanged signal to mainTabChanged, which for maps,
 * clusters and awards also looks at the sub-tab showing. Award recounts run as jobs on the awards
 * queue, with one running flag per award page.
 */
#include "app/MainTabs.h"

#include "app/ControllerSet.h"
#include "awards/NullAwardsControl.h"
#include "log/exchange/NullQslCardControl.h"
#include "maps/NullMapsControl.h"
#include "platform/DebugLog.h"
#include "schedules/NullSchedulesControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct MainTabPageNames
{
    const char *label;
    const char *toolbarTitle;
};

// Indexed by page number, so the rows must stand in page order. The label goes on the tab, the
// toolbar title in the popup; only the cluster page spells the two differently.
const MainTabPageNames mainTabPageNames[MainTabs::PageCount] = {
    {"Log", "Log"},           {"Map", "Map"}, {"Bands", "Bands"}, {"DX Clusters", "DXClusters"},
    {"Schedules", "Schedules"}, {"Awards", "Awards"}, {"Memories", "Memories"}, {"QSL", "QSL"},
    {"History", "History"},   {"Labels", "Labels"},
};

QWidget *mainTabsViewWithLayout(QWidget *parent, const QString &name)
{
    auto *view = new QWidget(parent);
    view->setObjectName(name);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    return view;
}

// The panel must already have a layout. The order of the labels fixes the tab indexes that the
// page and map kind constants are compared with.
QTabWidget *mainTabsSubTabView(QWidget *panel, const QString &name, std::initializer_list<const char *> labels)
{
    auto *tabs = new QTabWidget(panel);
    tabs->setObjectName(name);
    for (const char *label : labels)
        tabs->addTab(new QWidget(tabs), QString::fromLatin1(label));
    panel->layout()->addWidget(tabs);
    return tabs;
}

} // namespace

MainTabs::MainTabs(QTabWidget *mainTabView, Services services, QObject *parent)
    : QObject(parent)
    , m_mainTabView(mainTabView)
    , m_services(std::move(services))
    , m_awardRuns(std::make_shared<std::array<std::atomic<bool>, AwardPageCount>>())
{
    // Pages come before the connections: Qt reports currentChanged when the first tab goes into an
    // empty tab view, and the handlers need sub-tab views that do not exist yet at that moment.
    buildPages();
    connect(m_mainTabView, &QTabWidget::currentChanged, this, &MainTabs::mainTabChanged);
    connect(m_mapKindTabView, &QTabWidget::currentChanged, this, &MainTabs::mapKindTabChanged);
    connect(m_clusterTabView, &QTabWidget::currentChanged, this, &MainTabs::clusterTabChanged);
    connect(m_awardsTabView, &QTabWidget::currentChanged, this, &MainTabs::awardsTabChanged);
    // activated is sent only when the user picks an item, so mainTabChanged can set the popup's
    // index without coming back here.
    connect(m_toolBarViewsPopup, &QComboBox::activated, this, &MainTabs::setMainTab);
}

MainTabs::~MainTabs() = default;

QString MainTabs::toolbarTitle(int page)
{
    return page >= 0 && page < PageCount ? QString::fromLatin1(mainTabPageNames[page].toolbarTitle) : QString();
}

void MainTabs::buildPages()
{
    static const char *const contentNames[PageCount] = {
        "logTabContentView",       "mapTabContentView",    "bandsTabContentView", "dxClusterTabContentView",
        "schedulesTabContentView", "awardsTabContentView", "memoriesTabContentView", "qslTabContentView",
        "historyTabContentView",   "labelsTabContentView"};
    m_toolBarViewsPopup = new QComboBox(m_mainTabView);
    m_toolBarViewsPopup->setObjectName(QStringLiteral("toolBarViewsPopup"));
    // Page and popup item are added in the same pass, so a popup row is a page number and can go
    // straight to setMainTab.
    for (int page = 0; page < PageCount; ++page) {
        QWidget *content = addPage(page, QString::fromLatin1(mainTabPageNames[page].label));
        content->setObjectName(QString::fromLatin1(contentNames[page]));
        m_contentViews[page] = content;
        m_toolBarViewsPopup->addItem(toolbarTitle(page));
    }
    // Map and Bands get a panel view inside their content view, and panelView() gives out that
    // inner widget; the cluster and award sub-tabs sit directly in their content views.
    m_panelViews[MapPage] = mainTabsViewWithLayout(m_contentViews[MapPage], QStringLiteral("mapsPanelView"));
    m_contentViews[MapPage]->layout()->addWidget(m_panelViews[MapPage]);
    m_mapKindTabView =
        mainTabsSubTabView(m_panelViews[MapPage], QStringLiteral("2d3d_tab_view"), {"2D Map", "3D Globe", "Web Map"});
    m_panelViews[BandsPage] = mainTabsViewWithLayout(m_contentViews[BandsPage], QStringLiteral("bandsPanelView"));
    m_contentViews[BandsPage]->layout()->addWidget(m_panelViews[BandsPage]);
    m_clusterTabView =
        mainTabsSubTabView(m_contentViews[DXClustersPage], QStringLiteral("dxcluster_tab_view"), {"Cluster", "Spots"});
    m_awardsTabView = mainTabsSubTabView(m_contentViews[AwardsPage], QStringLiteral("awards_tab_view"),
                                 {"DXCC", "WAS", "CQ Zones", "IOTA", "VUCC"});
    m_vfoRotatorTabView = new QTabWidget(m_mainTabView);
    m_vfoRotatorTabView->setObjectName(QStringLiteral("vfo_rotator_tab_view"));
    m_vfoRotatorTabView->hide();
}

void MainTabs::addRadioRotorPanel(QWidget *panel, const QString &title, int at)
{
    const int index = m_vfoRotatorTabView->insertTab(at, panel, title);
    // Qt keeps the shown tab in front when another is inserted before it. A panel asked for at 1
    // in the empty view lands at 0 and is shown; one then inserted at 0 pushes it to 1 and needs
    // this call to come forward.
    if (at == 0)
        m_vfoRotatorTabView->setCurrentIndex(index);
    m_vfoRotatorTabView->show();
}

QWidget *MainTabs::addPage(int page, const QString &label)
{
    QWidget *content = mainTabsViewWithLayout(m_mainTabView, QString());
    const int index = m_mainTabView->insertTab(page, content, label);
    // insertTab appends when the position is past the end, so the index can differ from the page
    // asked for, while the rest of the class takes the index for the page number.
    if (index != page)
        debugLog(QStringLiteral("MainTabs:page %1 placed at %2").arg(page).arg(index));
    return content;
}

QWidget *MainTabs::pageContentView(int page) const
{
    return page >= 0 && page < PageCount ? m_contentViews[page] : nullptr;
}

QWidget *MainTabs::panelView(int page) const
{
    return page >= 0 && page < PageCount ? m_panelViews[page] : nullptr;
}

void MainTabs::setLogPanelView(QWidget *logPanel)
{
    m_panelViews[LogPage] = logPanel;
    if (logPanel)
        m_contentViews[LogPage]->layout()->addWidget(logPanel);
}

// ---- Queries ----

int MainTabs::getMainTabIndex() const { return m_mainTabView->currentIndex(); }

int MainTabs::getMapTabIndex() const { return m_mapKindTabView->currentIndex(); }

bool MainTabs::logPanelActive() const
{
    // The detached callbacks are optional, so each is tested before it is called; without one, the
    // main tab alone decides.
    return getMainTabIndex() == LogPage || (m_services.detachedLogActive && m_services.detachedLogActive());
}

bool MainTabs::mapPanelActive(int map) const
{
    // The map kind must match in either case. With the maps detached and the globe tab chosen,
    // ThreeDMap is active whatever main tab is in front, and TwoDMap is not.
    if (getMapTabIndex() != map)
        return false;
    return getMainTabIndex() == MapPage || (m_services.detachedMapsActive && m_services.detachedMapsActive());
}

bool MainTabs::bandsPanelActive() const
{
    return getMainTabIndex() == BandsPage || (m_services.detachedBandsVisible && m_services.detachedBandsVisible());
}

bool MainTabs::dxclusterPanelActive(int page) const
{
    return getMainTabIndex() == DXClustersPage && m_clusterTabView->currentIndex() == page;
}

bool MainTabs::clusterTabSelected() const { return dxclusterPanelActive(ClusterConsolePage); }

// ---- Commands ----

void MainTabs::setMainTab(int index)
{
    debugLog(QStringLiteral("setMainTab:row_index:%1").arg(index));
    if (index < 0 || index >= m_mainTabView->count()) {
        debugLog(QStringLiteral("setMainTab:no page %1 of %2").arg(index).arg(m_mainTabView->count()));
        return;
    }
    // Qt signals only a real change, so asking for the page already shown refreshes nothing.
    m_mainTabView->setCurrentIndex(index);
}

void MainTabs::setRadioRotorTab(int index)
{
    debugLog(QStringLiteral("setRadioRotorTab:row_index:%1").arg(index));
    if (index < 0 || index >= m_vfoRotatorTabView->count()) {
        debugLog(QStringLiteral("setRadioRotorTab:no page %1 of %2").arg(index).arg(m_vfoRotatorTabView->count()));
        return;
    }
    m_vfoRotatorTabView->setCurrentIndex(index);
}

// Tags count from 1: tag 1 is page 0, and tag 0 becomes -1, which setMainTab logs and refuses.
void MainTabs::mainTabChaneRequested(int tag) { setMainTab(tag - 1); }

void MainTabs::radioRotorTabChaneRequested(int tag) { setRadioRotorTab(tag - 1); }

void MainTabs::logTableSelectionChanged()
{
    // Of the Labels and QSL pages only the one in front is refreshed; the other catches up in
    // mainTabChanged, which makes the same call when it is opened.
    QslCardControl &qsl = orNull<NullQslCardControl>(m_services.controllers->qslCard);
    if (getMainTabIndex() == LabelsPage)
        qsl.reloadLabelsData();
    if (getMainTabIndex() == QSLPage)
        qsl.showSelectedCount();
}

// ---- Tab changes ----

void MainTabs::logTabChange(QTabWidget *tabView, int index) const
{
    const bool started = m_services.controllersStarted && m_services.controllersStarted();
    debugLog(QStringLiteral("tabView:label:[%1] controllersStarted:%2")
                 .arg(tabView->tabText(index), started ? QStringLiteral("YES") : QStringLiteral("NO")));
}

void MainTabs::mainTabChanged(int page)
{
    if (page < 0)
        return;
    logTabChange(m_mainTabView, page);
    const ControllerSet &k = *m_services.controllers;
    // Becomes true only for the 2D and 3D maps and is sent on every page change, so leaving the
    // map page withdraws it.
    bool fullScreenMapAllowed = false;
    switch (page) {
    case LogPage:
        if (m_services.logSelectedPanel)
            m_services.logSelectedPanel();
        break;
    case MapPage: {
        const int kind = getMapTabIndex();
        showMapKind(kind);
        fullScreenMapAllowed = kind == TwoDMap || kind == ThreeDMap;
        break;
    }
    case BandsPage:
        orNull<NullBandsControl>(k.bands).setNeedsDisplay();
        afterDelay([this] { orNull<NullBandsControl>(m_services.controllers->bands).makeBandsFirstResponder(); });
        break;
    case DXClustersPage:
        showSpotTableOrConsole(m_clusterTabView->currentIndex());
        break;
    case SchedulesPage: {
        SchedulesControl &schedules = orNull<NullSchedulesControl>(k.schedules);
        schedules.refreshSchedules();
        schedules.scrollToNow(false);
        break;
    }
    case AwardsPage:
        recomputeAward(m_awardsTabView->currentIndex());
        break;
    case QSLPage:
        orNull<NullQslCardControl>(k.qslCard).drawQSL();
        orNull<NullQslCardControl>(k.qslCard).showSelectedCount();
        break;
    case HistoryPage:
        orNull<NullSpotHistoryControl>(k.spotHistory).reloadHistoryData();
        break;
    case LabelsPage:
        orNull<NullQslCardControl>(k.qslCard).reloadLabelsData();
        break;
    default:
        break;
    }
    m_toolBarViewsPopup->setCurrentIndex(page < PageCount ? page : -1);
    emit enterFullScreenMapAllowed(fullScreenMapAllowed);
}

// The map page comes forward showing this kind of map.
void MainTabs::showMapKind(int kind)
{
    if (kind < 0 || kind >= MapKindCount)
        return;
    // Unlike mapKindTabChanged, this leaves setMapActive alone, since the page came forward but
    // the kind of map did not change. Here spotsChanged goes to the globe only.
    MapsControl &maps = orNull<NullMapsControl>(m_services.controllers->maps);
    maps.setSnapshotMenuItemsEnabled(kind == TwoDMap, kind == ThreeDMap);
    maps.setPropagationDistanceFieldVisible(kind != WebMap);
    maps.showLastSpot(kind);
    if (kind == ThreeDMap)
        maps.spotsChanged(ThreeDMap);
    afterDelay([this, kind] { orNull<NullMapsControl>(m_services.controllers->maps).makeMapFirstResponder(kind); });
}

void MainTabs::mapKindTabChanged(int kind)
{
    if (kind < 0)
        return;
    logTabChange(m_mapKindTabView, kind);
    if (kind < MapKindCount) {
        MapsControl &maps = orNull<NullMapsControl>(m_services.controllers->maps);
        maps.setSnapshotMenuItemsEnabled(kind == TwoDMap, kind == ThreeDMap);
        maps.setPropagationDistanceFieldVisible(kind != WebMap);
        afterDelay(
            [this, kind] { orNull<NullMapsControl>(m_services.controllers->maps).makeMapFirstResponder(kind); });
        // Every map is told, so the one left behind goes inactive and the chosen one is active
        // before showLastSpot and spotsChanged reach it.
        for (int map = 0; map < MapKindCount; ++map)
            maps.setMapActive(map, map == kind);
        maps.showLastSpot(kind);
        maps.spotsChanged(kind);
        if (m_services.detachedMapsActive && m_services.detachedMapsActive())
            afterDelay([this, kind] { emit detachedMapMouseEventsWanted(kind != WebMap); });
    }
    emit enterFullScreenMapAllowed(kind == TwoDMap || kind == ThreeDMap);
}

void MainTabs::clusterTabChanged(int page)
{
    if (page < 0)
        return;
    logTabChange(m_clusterTabView, page);
    showSpotTableOrConsole(page);
    emit enterFullScreenMapAllowed(false);
}

void MainTabs::showSpotTableOrConsole(int page)
{
    SpotTableControl &spotTable = orNull<NullSpotTableControl>(m_services.controllers->spotTable);
    if (page == SpotTablePage) {
        spotTable.reloadClusterSpotsData();
        spotTable.selectedPanel();
    } else {
        orNull<NullClusterControl>(m_services.controllers->cluster).selectedPanel();
    }
    // Both branches end here, so the filter buttons go off when the console is shown.
    spotTable.filterButtonsEnable(page == SpotTablePage);
}

void MainTabs::awardsTabChanged(int page)
{
    if (page < 0)
        return;
    logTabChange(m_awardsTabView, page);
    recomputeAward(page);
    emit enterFullScreenMapAllowed(false);
}

// Only once the controllers have started, and only when the page's source
// is idle and no recount of it is already on its way.
void MainTabs::recomputeAward(int page)
{
    if (!m_services.controllersStarted || !m_services.controllersStarted())
        return;
    // The queued job keeps this bare pointer, so the awards controller must live until the job has
    // run. A missing controller or queue ends the call below.
    AwardsControl *awards = m_services.controllers->awards;
    const DispatchQueuePtr queue = m_services.awardsQueue ? m_services.awardsQueue() : nullptr;
    if (!awards || !queue || page < 0 || page >= AwardPageCount)
        return;
    std::atomic<bool> &running = (*m_awardRuns)[page];
    // The order matters. exchange sets the flag and returns its old value, so the first call gets
    // false and goes on, and a second before the job ends gets true and stops. Were the flag taken
    // before the idle check, a busy source would leave it set with no job to clear it, and this
    // award would not be recounted again.
    if (!awards->dataSourceIdle(page) || running.exchange(true)) {
        debugLog(QStringLiteral("tabView:award %1 busy, no second run").arg(page));
        return;
    }
    // The job shares ownership of the flags and does not use this, so it can end after MainTabs is
    // gone. Clearing the flag comes last, which keeps a second recount out until the figures are
    // filled in.
    queue->async([awards, page, runs = m_awardRuns] {
        switch (page) {
        case DXCCAward:
            awards->fillInDXCCStats();
            break;
        case WASAward:
            awards->fillInStateStats();
            break;
        case CQZonesAward:
            awards->fillInCQZONEStats();
            break;
        case IOTAAward:
            awards->fillInIotaStats();
            break;
        case VUCCAward:
            awards->fillInVUCCStats();
            break;
        default:
            break;
        }
        (*runs)[page] = false;
    });
}

void MainTabs::afterDelay(std::function<void()> job)
{
    // With this as the context object, Qt drops the job if MainTabs is destroyed first, which the
    // lambdas capturing this depend on. Even a delay of 0 runs it from the event loop, after the
    // current handler has returned.
    QTimer::singleShot(m_services.firstResponderDelayMs, this, std::move(job));
}
