#include "app/AppSpotTable.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterPanel.h"

#include <QApplication>
#include <QTabWidget>
#include <QVBoxLayout>

AppSpotTable::AppSpotTable(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<ClusterSpotsDataSource>(*this, app.settings().spotFilters))
{
}

AppSpotTable::~AppSpotTable()
{
    // The panel lives on in the main window a little longer.
    delete m_filterPanel.data();
}

void AppSpotTable::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.DXClusterTabView() ? tabs.DXClusterTabView()->widget(MainTabs::SpotTablePage) : nullptr;
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_filterPanel = new SpotFilterPanel(*m_controller, page);
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    layout->insertWidget(0, m_filterPanel);
    layout->addStretch();
}

bool AppSpotTable::shuttingDown() const { return m_app.shuttingDown(); }

SpotStoreControl &AppSpotTable::spotStore() { return orNull<NullSpotStoreControl>(m_app.controllers().spotStore); }

QSOList AppSpotTable::workedTodayArray() const { return m_app.workedTodayArray(); }
bool AppSpotTable::radioConnected() const { return m_app.radioConnected(); }
double AppSpotTable::currentRxMhz() const { return m_app.currentRxMhz(); }
int AppSpotTable::frequencyToBandNumeric(double megahertz) const { return m_app.frequencyToBandNumeric(megahertz); }
QString AppSpotTable::frequencyToBand(double megahertz) const { return m_app.frequencyToBand(megahertz); }
void AppSpotTable::refreshWatchedCalls() { m_app.refreshWatchedCalls(); }

// Each feed that is on and whose radio is open for spots gets its list again.
void AppSpotTable::reloadPanadapterSpots()
{
    const SpotSettings &spots = m_app.settings().spots;
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(m_app.controllers().sdrSpots);
    if (m_app.quenbrySDRRunning() && spots.quenbrySdrSpots.value())
        sdrSpots.reloadqbsdrSpots();
    if (shuttingDown())
        return;
    if (sdrSpots.flexOpenForSpots() && spots.smartSdrSpots.value())
        sdrSpots.reloadSmartSDRSpots();
    if (shuttingDown())
        return;
    if (sdrSpots.sunSDROpenForSpots() && spots.sunSdrSpots.value()) {
        sdrSpots.resetSunSDRSpots();
        sdrSpots.reloadSunSDRSpots();
    }
}

void AppSpotTable::beep() { QApplication::beep(); }
