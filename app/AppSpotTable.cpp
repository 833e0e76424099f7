/*
 * Connects the spot table to the program: questions from its filters, cells and menu actions
 * arrive through three host interfaces and are passed on to AppController or to a controller
 * registered in its ControllerSet. The data source is built with this object, but the window comes
 * later, in addToMainTabs(), so window() and filterPanel() give null until then. Answers are
 * fetched anew on each call and nothing is cached here. Where a registered controller is reached
 * through orNull, the result is a reference, so the call is made without a pointer test.
 */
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
#include "spots/views/SpotTableWindow.h"
#include "app/MainWindow.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/ClusterControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/SpotStore.h"

#include "lookup/LookupControl.h"
#include "lookup/NullLookupControl.h"
#include "pictures/PictureWindows.h"
#include "pictures/QSL_WindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QVBoxLayout>

// Members are built in declaration order, so m_app is already set when the data source receives
// *this. m_window is declared after m_controller and does not exist yet, so the data source's
// constructor must not call back into anything that reads it.
AppSpotTable::AppSpotTable(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<ClusterSpotsDataSource>(*this, app.settings().spotFilters))
{
}

// Deleting in the destructor body takes the window down before m_controller, which made it and is
// destroyed afterwards with the other members. If the page has already destroyed the window as its
// child, the QPointer is null and the delete does nothing.
AppSpotTable::~AppSpotTable()
{
    // The window lives on in the main window a little longer.
    delete m_window.data();
}

// Call once, after the tabs are built: every successful call makes another window, and m_window
// follows only the newest. Without the tab view or its spot page the method returns early and
// m_window stays null.
void AppSpotTable::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.DXClusterTabView() ? tabs.DXClusterTabView()->widget(MainTabs::SpotTablePage) : nullptr;
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_window = m_controller->makeTableWindow(*this, m_app.settings().spotTable, page);
    // The cast is unchecked, so a layout that was already on the page has to be a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // Index 0 puts the window above anything else on the page, and stretch 1 lets it take the
    // spare height from neighbours with stretch 0.
    layout->insertWidget(0, m_window, 1);
    m_window->enableActions(*this);
}

SpotFilterPanel *AppSpotTable::filterPanel() const { return m_window ? m_window->filterPanel() : nullptr; }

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
    // Shutdown is tested again between the feeds, so one that begins while a feed is reloading
    // keeps the next feed from starting.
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
    // Unlike the two feeds above, this one is reset first and only then sent its list.
    if (sdrSpots.sunSDROpenForSpots() && spots.sunSdrSpots.value()) {
        sdrSpots.resetSunSDRSpots();
        sdrSpots.reloadSunSDRSpots();
    }
}

void AppSpotTable::beep() { QApplication::beep(); }

// ---- The cells' questions ----

SpotTableColours AppSpotTable::colours() const
{
    // Filled from the controller on each call and returned by value, so a caller that keeps the
    // set must ask again once the program's colours change.
    SpotTableColours colours;
    colours.confirmed = m_app.confirmedColor();
    colours.worked = m_app.workedColor();
    colours.unConfirmed = m_app.unConfirmedColor();
    colours.links = m_app.linksColor();
    colours.defaultText = m_app.defaultTableTextColor();
    colours.brown = m_app.tableBrown();
    colours.brownSelected = m_app.tableBrownSelected();
    colours.grey = m_app.tableGrey();
    colours.greySelected = m_app.tableGreySelected();
    colours.red = m_app.tableRed();
    colours.redSelected = m_app.tableRedSelected();
    colours.green = m_app.tableGreen();
    colours.greenSelected = m_app.tableGreenSelected();
    colours.yellow = m_app.tableYellow();
    colours.yellowSelected = m_app.tableYellowSelected();
    return colours;
}

QImage AppSpotTable::thumbnailImageForSpot(const DXSpotObject &spot) const { return m_app.thumbnailImageForSpot(spot); }
bool AppSpotTable::noteFileExists(const QString &call) const { return m_app.noteFileExists(call); }
bool AppSpotTable::hasDXCCException(const QString &call) const { return m_app.getDXCCException(call) != nullptr; }
QString AppSpotTable::mappedModeForString(const QString &mode) const { return m_app.mappedModeForString(mode); }
QString AppSpotTable::mappedModeForNativeIndex(int index) const { return m_app.mappedModeForNativeIndex(index); }
bool AppSpotTable::radioTunedToFrequency(double megahertz) const { return m_app.radioTunedToFrequency(megahertz); }
bool AppSpotTable::radioTunedToBand(const QString &band) const { return m_app.radioTunedToBand(band); }
QString AppSpotTable::distanceString(double kilometres) const { return m_app.distanceString(kilometres); }
bool AppSpotTable::suggestCqZone() const { return m_app.suggestCqZone(); }
QString AppSpotTable::suggestCqZoneForCall(const QString &call) { return m_app.suggestCqZoneForCall(call); }

QString AppSpotTable::stationCall() const
{
    // The result is an empty string as long as there is no station spot.
    const auto station = m_app.stationSpot();
    return station ? station->combinedCallsign : QString();
}

void AppSpotTable::requestLookup(const std::shared_ptr<DXSpotObject> &spot) { m_app.requestLookup(spot, false, false); }
void AppSpotTable::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) { m_app.queueTuneWithSpot(spot); }
void AppSpotTable::clusterSpot(const QString &call) { m_app.clusterSpot(call); }

void AppSpotTable::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    m_app.autoRotateToLatitude(latitude, longitude, band);
}

void AppSpotTable::setMainStatusText(const QString &text)
{
    // With no main window the text is dropped, not kept for later.
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

double AppSpotTable::spotsPerSecond() const
{
    return orNull<NullClusterControl>(m_app.controllers().cluster).spots_per_second();
}

int AppSpotTable::spotsQueued() const { return orNull<NullClusterControl>(m_app.controllers().cluster).spots_queued(); }

int AppSpotTable::spotsPerMinute() const
{
    // The rate is read from the concrete SpotStore, hence the cast. A null pointer or another
    // implementation of the control makes the cast yield null, and the rate is then reported as 0.
    const auto *store = dynamic_cast<const SpotStore *>(m_app.controllers().spotStore);
    return store ? store->spots_per_minute() : 0;
}

void AppSpotTable::reverseGeolocateStateSynchronous(DXSpotObject &spot) { m_app.reverseGeolocateStateSynchronous(spot); }

bool AppSpotTable::darkWindows() const { return m_app.darkWindows(); }
QString AppSpotTable::lampFolder() const { return m_app.shippedDataFilesPath() + QStringLiteral("/lamps"); }

qint64 AppSpotTable::lastFrequencyChangeMSecs() const
{
    // Milliseconds since 1970 UTC, so a change two seconds into 1970 would give 2000. An invalid
    // time gives 0, which a caller measuring the time elapsed sees as a change very long ago.
    const QDateTime changed = m_app.lastFrequencyChange();
    return changed.isValid() ? changed.toMSecsSinceEpoch() : 0;
}

// ---- The double click's and the context menu's services ----

void AppSpotTable::wsjtxReply(const std::shared_ptr<DXSpotObject> &spot) { m_app.wsjtxReply(spot); }
void AppSpotTable::callProfile(const QString &call) { m_app.callProfile(call); }
void AppSpotTable::dxccProfile(int dxcc) { m_app.dxccProfile(dxcc); }
void AppSpotTable::lookupWWW(const QString &call) { orNull<NullLookupControl>(m_app.controllers().lookup).lookupWWW(call); }

QString AppSpotTable::primaryLookupServiceName() const
{
    return orNull<NullLookupControl>(m_app.controllers().lookup).primaryLookupServiceName();
}

QImage AppSpotTable::fullImageForSpot(const DXSpotObject &spot) { return m_app.fullImageForSpot(spot); }

bool AppSpotTable::openPictureWindow(const QImage &image, const QString &title)
{
    // The window is held by a local unique_ptr at first and would be destroyed on return, so
    // ownership moves to picWindows(). A null result means that no window was made; false tells
    // the caller so, and nothing is added.
    std::unique_ptr<QSL_WindowController> window = QSL_WindowController::initWithQslImage(image, title);
    if (!window)
        return false;
    m_app.picWindows().add(std::move(window));
    return true;
}

void AppSpotTable::openNoteForCallSign(const QString &baseCall, const QString &note)
{
    m_app.openNoteForCallSign(baseCall, note);
}

void AppSpotTable::countAlarms() { m_app.countAlarms(); }
int AppSpotTable::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }

void AppSpotTable::copyToClipboard(const QString &text)
{
    // Both calls use the default clipboard mode, so on X11 the mouse selection is left as it was.
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
