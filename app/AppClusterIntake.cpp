#include "app/AppClusterIntake.h"

#include "app/AppBandOpenings.h"
#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/store/QSODataSource.h"
#include "maps/NullMapsControl.h"
#include "reference/QBDXCCController.h"
#include "spots/cluster/BandOpeningAlarms.h"
#include "spots/intake/CombinedCallSplit.h"
#include "spots/views/NullSpotTableControl.h"

namespace {

// With no entry panel the answer is false, so the island, SIG name and CWop options count as off
// until the panel exists.
bool entryPanelSwitch(const AppController &app, EntryPanelSettings::Switch which)
{
    const AppEntryPanel *panel = app.entryPanel();
    return panel && panel->settings().isOn(which);
}

} // namespace

// The session is only handed on to the band opening part; this class keeps no reference of its own
// to it.
AppClusterIntake::AppClusterIntake(AppController &app, DXClusterController &session)
    : m_app(app)
    , m_bandOpenings(std::make_unique<AppBandOpenings>(app, session))
{
}

// Defined here because the header only forward-declares AppBandOpenings, and the unique_ptr needs
// the complete type to delete it.
AppClusterIntake::~AppClusterIntake() = default;

bool AppClusterIntake::shuttingDown() const { return m_app.shuttingDown(); }

bool AppClusterIntake::autoLookUpAndAutoTuneDisabled() const { return m_app.autoLookUpAndAutoTuneDisabled(); }

bool AppClusterIntake::updatingFiles() const { return m_app.updatingFiles(); }

DxccPtr AppClusterIntake::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    return m_app.splitCallAndGetDXCC(spot, call);
}

// As splitCallAndGetDXCC answers through the entry panel, which resolves
// nothing before it exists.
DxccPtr AppClusterIntake::entityOfCall(const QString &call)
{
    // A null result has to be expected by callers, since it is also the answer while there is no
    // panel.
    AppEntryPanel *panel = m_app.entryPanel();
    return panel ? CombinedCallSplit::entityOfCall(call, *panel) : nullptr;
}

void AppClusterIntake::prefetchCall(const QString &call)
{
    // Without a DXCC controller the prefetch is dropped silently; the caller gets no sign of it.
    if (QBDXCCController *service = m_app.dxccController())
        service->prefetchCall(call);
}

bool AppClusterIntake::validDXCCCallSign(const QString &call) { return m_app.validDXCCCallSign(call); }

quint32 AppClusterIntake::fastDxccStatus(int dxcc) const { return m_app.fastDxccStatus(dxcc); }

quint32 AppClusterIntake::fastContinentStatus(const DXSpotObject &spot) const
{
    return m_app.fastContinentStatus(spot);
}

void AppClusterIntake::processSpotBandMapsAndStatusOnQueue(DXSpotObject &spot)
{
    // With no log store the call does nothing, and the spot keeps the status it came with.
    if (QSODataSource *log = m_app.qsoDataSource())
        log->processSpotBandMapsAndStatusOnQueue(&spot);
}

QColor AppClusterIntake::confirmedColor() const { return m_app.confirmedColor(); }

QColor AppClusterIntake::unConfirmedColor() const { return m_app.unConfirmedColor(); }

QColor AppClusterIntake::workedColor() const { return m_app.workedColor(); }

bool AppClusterIntake::spotQualifiesForTable(const SpotPtr &spot)
{
    // The table's pointer in the controller set is cleared during shut-down, so the null control
    // has to stand in for it here.
    return orNull<NullSpotTableControl>(m_app.controllers().spotTable).spotQualifiesForTable(spot);
}

void AppClusterIntake::cacheOnlyLookupFromSpot(const SpotPtr &spot, const QString &baseCallSign, double ageDays)
{
    // The last three arguments are fixed, so the intake can choose only the spot, the base call
    // and the age.
    m_app.cacheOnlyLookupFromSpot(spot, baseCallSign, ageDays, false, 0, nullptr);
}

void AppClusterIntake::fastGeoLocateSpot(const SpotPtr &spot)
{
    m_app.fastGeoLocateSpot(spot, QString(), QString(), QString(), QString());
}

bool AppClusterIntake::geolocateSpotIota(DXSpotObject &spot) { return m_app.geolocateSpotIota(&spot); }

std::optional<QString> AppClusterIntake::iotaName(const QString &reference) const
{
    // Only the name is taken from the award record. An unknown reference gives nullopt, which
    // stays distinct from a known island whose name is empty.
    const std::optional<IotaAward> island = m_app.getIota(reference);
    return island ? std::optional<QString>(island->iota_name) : std::nullopt;
}

qint16 AppClusterIntake::cacheOnlyTimeLookup(const DXSpotObject &spot) { return m_app.cacheOnlyTimeLookup(spot); }

// Reduces the controller's number to a yes or no: 0.0 gives false, and any other value, such as
// 0.5, gives true.
bool AppClusterIntake::autoLookupTime() const { return m_app.autoLookupTime() != 0.0; }

std::optional<QString> AppClusterIntake::skccNumber(const QString &call)
{
    // Two cases end in nullopt: no member is found for the call, or the member's record holds no
    // number.
    const SkccPtr member = m_app.getSkcc(call);
    return member ? member->skccnr : std::nullopt;
}

quint64 AppClusterIntake::getCWop(const QString &baseCall) { return m_app.getCWop(baseCall); }

bool AppClusterIntake::doesLotw(const QString &call) { return m_app.doesLotw(call); }

bool AppClusterIntake::isEqslAg(const QString &call) { return m_app.isEqslAg(call); }

bool AppClusterIntake::suggestCqZone() const { return m_app.suggestCqZone(); }

QString AppClusterIntake::suggestCqZoneForCall(const QString &call) { return m_app.suggestCqZoneForCall(call); }

bool AppClusterIntake::suggestIota() const
{
    return entryPanelSwitch(m_app, EntryPanelSettings::Switch::suggestIotaButton);
}

bool AppClusterIntake::includeSigNames() const
{
    return entryPanelSwitch(m_app, EntryPanelSettings::Switch::includeSigNamesButton);
}

bool AppClusterIntake::includeCwop() const
{
    return entryPanelSwitch(m_app, EntryPanelSettings::Switch::includeCwopButton);
}

std::shared_ptr<const QSet<QString>> AppClusterIntake::registeredUsersSet() const
{
    return m_app.registeredUsersSet();
}

void AppClusterIntake::lookUpReporter(const SpotPtr &spot) { m_app.lookUpReporter(spot); }

ParkPtr AppClusterIntake::getPark(const QString &reference) { return m_app.getPark(reference); }

QString AppClusterIntake::stationGridSquare() const { return m_app.stationGridSquare(); }

double AppClusterIntake::stationLatitude() const { return m_app.stationLatitude(); }

double AppClusterIntake::stationLongitude() const { return m_app.stationLongitude(); }

// Nothing is preset here, unlike in getBandLimits, so the caller's strings keep their old content
// wherever the controller writes nothing.
void AppClusterIntake::frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
{
    m_app.frequencyToBandAndMode(megahertz, band, mode);
}

// Both limits are zeroed first, so a band for which the controller writes nothing comes back as
// 0.0 to 0.0 and not as the caller's old values. The pointers are written without a test and must
// not be null.
void AppClusterIntake::getBandLimits(const QString &band, double *lower, double *upper) const
{
    *lower = *upper = 0.0;
    m_app.getBandLimits(band, lower, upper);
}

int AppClusterIntake::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }

void AppClusterIntake::checkSpotAlarms(const SpotPtr &spot) { m_app.checkSpotAlarms(spot); }

// Goes to the part owned here, which exists from construction on, and not through the application
// controller as checkSpotAlarms does.
void AppClusterIntake::calculateBandOpeningAlarms(const SpotPtr &spot)
{
    m_bandOpenings->alarms().calculateBandOpeningAlarms(spot);
}

// The two frequencies come from the caller, while the other values are read from the spot. Receive
// stands before transmit, and as both are doubles the compiler would not notice a swap.
void AppClusterIntake::udpSpotReport(double rxMHz, double txMHz, const DXSpotObject &spot)
{
    m_app.broadcasts().reports().udpSpotReport(rxMHz, txMHz, spot.band, spot.mode, spot.combinedCallsign, spot.dxde,
                                               spot.dxcc_country, spot.comments, spot.timestamp);
}

void AppClusterIntake::requestLookup(const SpotPtr &spot, bool allowCache, bool delayed)
{
    m_app.requestLookup(spot, allowCache, delayed);
}

void AppClusterIntake::addSpotToList(const SpotPtr &spot, bool display) { m_app.addSpotToList(spot, display); }

bool AppClusterIntake::followSpots() const { return orNull<NullMapsControl>(m_app.controllers().maps).followSpots(); }

void AppClusterIntake::queueTuneWithSpot(const SpotPtr &spot) { m_app.queueTuneWithSpot(spot); }

void AppClusterIntake::showMainStatus(const QString &text)
{
    // A text that arrives while there is no main window is dropped, not kept for later.
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}
