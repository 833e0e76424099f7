/*
 * Hosts the band map: makes its controller, puts it on the Bands page and answers its questions.
 * Most answers pass straight through to the application controller. Those that need the band plan,
 * the radio or the main window look it up at each call and return an empty value or do nothing
 * while it is missing. The worked-band calculation goes to a separate job object, and delayed or
 * repeated work runs on the main queue.
 */
#include "app/AppBands.h"

#include "app/AppBandsWorkedMaps.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "bandplan/BandPlanController.h"
#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"
#include "rig/core/RigControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/BandsController.h"

#include <QApplication>
#include <QLayout>
#include <QVBoxLayout>

// The controller is made without a parent and gets one when addToMainTabs puts it into a page's
// layout. Until then the destructor alone frees it.
AppBands::AppBands(AppController &app)
    : m_app(app)
    , m_controller(new BandsController(*this, m_settings))
    , m_workedMaps(std::make_unique<AppBandsWorkedMaps>(app))
{
}

// m_controller is a QPointer, so if the page was destroyed first and took the controller along, it
// is null here and the delete does nothing. Deleting in the body also keeps m_workedMaps alive
// until the controller is gone.
AppBands::~AppBands()
{
    // The page may still hold it; it answers to this host, so it goes first.
    delete m_controller.data();
}

void AppBands::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.panelView(MainTabs::BandsPage);
    // With no Bands page the controller stays without a parent and is not shown.
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(m_controller);
}

SpotStoreControl &AppBands::spotStore() { return orNull<NullSpotStoreControl>(m_app.controllers().spotStore); }

QColor AppBands::spotAgeColor(int which) const
{
    // Any value other than 0 and 1 gets the last colour, so an index out of range still gives a
    // valid one.
    switch (which) {
    case 0:
        return m_app.spotAge1Color();
    case 1:
        return m_app.spotAge5Color();
    default:
        return m_app.spotAge30Color();
    }
}

bool AppBands::darkWindows() const { return m_app.darkWindows(); }
double AppBands::bandLowerLimit(const QString &band) const { return m_app.getBandLowerLimit(band); }
double AppBands::bandUpperLimit(const QString &band) const { return m_app.getBandUpperLimit(band); }

SubBandEdges AppBands::subBandEdges(const QString &band) const
{
    const BandPlanController *plan = m_app.entryPanel() ? m_app.entryPanel()->bandPlan() : nullptr;
    if (!plan)
        return {};
    // The values are matched by position: lower then upper edge, for CW, RTTY and FM in turn.
    // Changing the order of the fields in SubBandEdges would mix them up without a compiler error,
    // as they come from like calls.
    return {plan->getBandCWLowerBoundary(band),   plan->getBandCWUpperBoundary(band),
            plan->getBandRTTYLowerBoundary(band), plan->getBandRTTYUpperBoundary(band),
            plan->getBandFMLowerBoundary(band),   plan->getBandFMUpperBoundary(band)};
}

QString AppBands::frequencyToBand(double megahertz) const { return m_app.frequencyToBand(megahertz); }
int AppBands::frequencyToBandNumeric(double megahertz) const { return m_app.frequencyToBandNumeric(megahertz); }
bool AppBands::radioConnected() const { return m_app.radioConnected(); }
double AppBands::getRxFrequency() const { return m_app.getRxFrequency(); }
bool AppBands::canTune(double megahertz) const { return m_app.canTune(megahertz); }
void AppBands::setPollingDisabled(bool disabled) { m_app.setPollingDisabled(disabled); }
void AppBands::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) { m_app.queueTuneWithSpot(spot); }
void AppBands::queueTuneWithFrequency(double megahertz) { m_app.queueTuneWithFrequency(megahertz); }

// The readings are a copy the sweep goes on without.
VisualScanState AppBands::visualScan() const
{
    const RigControl *rig = m_app.controllers().rig;
    // With no radio controller the state is default-constructed.
    if (!rig)
        return {};
    return {rig->visualScanArray(), rig->sweepCycles(), rig->stepCycles(), rig->vfoCenterScanCycles(),
            rig->scaleVisualScan()};
}

void AppBands::emptyVisualScanReadings()
{
    if (RigControl *rig = m_app.controllers().rig)
        rig->emptyVisualScanReadings();
}

// Both extra switches of the application's lookup are passed as false for a request from the band
// map.
void AppBands::requestLookup(const std::shared_ptr<DXSpotObject> &spot) { m_app.requestLookup(spot, false, false); }
void AppBands::clusterSpot(const QString &call) { m_app.clusterSpot(call); }

void AppBands::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    m_app.autoRotateToLatitude(latitude, longitude, band);
}

void AppBands::showMainStatus(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

void AppBands::beep() { QApplication::beep(); }
bool AppBands::bandMapShowing() const { return m_app.mainTabs().bandsPanelActive(); }
bool AppBands::detachedBandsActive() const { return m_app.detachedBandsActive(); }

void AppBands::calculateAllBandsWorkedMaps(const QString &caller)
{
    m_workedMaps->job().calculateAllBandsWorkedMaps(caller);
}

void AppBands::runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    // The work runs on the main queue, so it may touch widgets; whatever it captures has to be
    // alive when the delay is over.
    DispatchQueue::main()->after(delay, std::move(work));
}

std::function<void()> AppBands::startRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick)
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(interval);
    // The second argument is a tenth of the interval. An interval of 100 ms gives 100,000,000 and
    // 10,000,000 nanoseconds.
    DispatchTimerPtr timer = DispatchTimer::start(std::uint64_t(nanoseconds.count()),
                                                  std::uint64_t(nanoseconds.count() / 10), DispatchQueue::main(),
                                                  std::move(tick));
    // The caller gets a function that stops the timer and carries the timer pointer with it. The
    // timer is not stored in this object, so the caller must keep the function to be able to
    // cancel.
    return [timer] {
        if (timer)
            timer->cancel();
    };
}
