/*
 * Passes the delegate's calls on to the rig, rotor, spot, map, award and QSL controllers. Each
 * call looks its controller up in the controller set and uses a null object when none is set, so
 * nothing is cached here and callers need no null checks. A direct tune goes through tuneHertz:
 * port check, conversion to whole hertz, the model's own check, the rig, and last a map redraw on
 * the main queue. Other queued tunes are handed to the rig as they come. Several readers test the
 * port first and answer a neutral value, or the entry panel's, while it is closed.
 */
#include "app/AppRigFacade.h"

#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "awards/NullAwardsControl.h"
#include "core/GreatCircle.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/exchange/NullQslCardControl.h"
#include "log/store/QSODataSource.h"
#include "maps/NullMapsControl.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/NullRigControl.h"
#include "integration/NullListenersControl.h"
#include "rotor/NullRotorControl.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"

#include <cmath>

namespace {

// Radios tune well below this; anything larger is not a frequency, and
// converting it would overflow the hertz.
constexpr double maxHertz = 1.0e15;

// Returns a reference that is good for the current call; keeping it longer would miss a controller
// being set or cleared later.
RigControl &rigOf(AppController &app) { return orNull<NullRigControl>(app.controllers().rig); }
RotorControl &rotorOf(AppController &app) { return orNull<NullRotorControl>(app.controllers().rotor); }
AwardsControl &awardsOf(AppController &app) { return orNull<NullAwardsControl>(app.controllers().awards); }

} // namespace

AppRigFacade::AppRigFacade(AppController &app) : m_app(app) {}

std::optional<quint64> AppRigFacade::wholeHertz(double megahertz)
{
    const double hertz = megahertz * 1.0e6;
    // NaN compares false with both limits, so isfinite() has to reject it. The range is tested
    // before llround(), whose result is unspecified for a value that does not fit.
    if (!std::isfinite(hertz) || hertz < 0.0 || hertz > maxHertz)
        return std::nullopt;
    // For example 14.0740004 MHz is 14074000.4 Hz and becomes 14074000.
    return quint64(std::llround(hertz));
}

std::optional<qint64> AppRigFacade::wholeHertzOffset(double megahertz)
{
    const double hertz = megahertz * 1.0e6;
    // The limit applies to the size of the offset, so both directions are allowed: -0.0005 MHz
    // becomes -500 Hz.
    if (!std::isfinite(hertz) || std::fabs(hertz) > maxHertz)
        return std::nullopt;
    return qint64(std::llround(hertz));
}

// ---- Rig ----

void AppRigFacade::tuneHertz(double megahertz, bool queued, const char *caller)
{
    RigControl &rig = rigOf(m_app);
    // Tested before the conversion, so a bad frequency is not even logged while the port is
    // closed.
    if (!rig.portIsOpen())
        return;
    const std::optional<quint64> hertz = wholeHertz(megahertz);
    if (!hertz) {
        // The caller's name is used only in this message, to tell the direct and the queued entry
        // points apart.
        debugLog(QStringLiteral("%1:%2 MHz is not a frequency, nothing sent to the radio")
                     .arg(QLatin1String(caller), QString::number(megahertz)));
        return;
    }
    // The model is asked about the MHz value as given, while the rig receives the rounded hertz.
    if (!rig.canTune(megahertz))
        return;
    if (queued)
        rig.setHertzQueued(*hertz);
    else
        rig.setHertz(*hertz);
    // Reached only once the rig has been given the frequency; each early return above leaves the
    // maps alone.
    redrawMapsOnMainQueue();
}

void AppRigFacade::redrawMapsOnMainQueue()
{
    // The block may run after the AppController is gone. It therefore holds its own share of the
    // flags and tests them before it touches the raw app pointer.
    const std::shared_ptr<AppRunFlags> flags = m_app.runFlags();
    AppController *app = &m_app;
    DispatchQueue::main()->async([flags, app] {
        if (flags->gone)
            return;
        // Looked up when the block runs, not when it is queued, since the maps controller may have
        // been set or cleared in between.
        MapsControl &maps = orNull<NullMapsControl>(app->controllers().maps);
        maps.setNeedsDisplay(AppController::TwoDMap);
        maps.setNeedsDisplay(AppController::ThreeDMap);
    });
}

void AppRigFacade::setFrequencyMHz(double megahertz) { tuneHertz(megahertz, false, "setFrequencyMHz"); }
void AppRigFacade::setFrequencyMHzQueued(double megahertz) { tuneHertz(megahertz, true, "setFrequencyMHzQueued"); }
void AppRigFacade::setTxFrequencyMHzQueued(double megahertz) { rigOf(m_app).setTxFrequencyMHzQueued(megahertz); }
void AppRigFacade::queueFrequencyAndModeString(double megahertz, const QString &mode)
{
    rigOf(m_app).queueFrequencyAndModeString(megahertz, mode);
}

void AppRigFacade::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    // Tested before the report, so a spot without a frequency is not announced either.
    if (!spot || spot->megahertz <= 0.0)
        return;
    // Listeners hear where the radio goes before it is told, radio or not.
    m_app.broadcasts().reports().spotTuneReport(*spot);
    rigOf(m_app).queueTuneWithSpot(spot);
}

void AppRigFacade::queueTuneWithFrequency(double megahertz) { rigOf(m_app).queueTuneWithFrequency(megahertz); }

void AppRigFacade::queueSplitkHz(double kilohertz)
{
    RigControl &rig = rigOf(m_app);
    if (rig.portIsOpen())
        rig.queueSplitkHz(kilohertz);
}

void AppRigFacade::setModeWithString(const QString &mode, bool queued)
{
    RigControl &rig = rigOf(m_app);
    // An empty mode text is dropped here and never reaches the rig's text-to-number lookup.
    if (!rig.portIsOpen() || mode.isEmpty())
        return;
    // The rig sets modes by number, and the number comes from the rig itself, so the same text may
    // give different numbers on different rigs.
    const int number = rig.modeStringToNum(mode);
    if (queued)
        rig.setModeNumericQueued(number);
    else
        rig.setModeNumeric(number);
}

void AppRigFacade::setModeWithString(const QString &mode) { setModeWithString(mode, false); }
void AppRigFacade::setModeWithStringQueued(const QString &mode) { setModeWithString(mode, true); }
int AppRigFacade::modeStringToNum(const QString &mode) const { return rigOf(m_app).modeStringToNum(mode); }
bool AppRigFacade::canTune(double megahertz) const { return rigOf(m_app).canTune(megahertz); }
double AppRigFacade::getSplitKhz() const { return rigOf(m_app).getSplitKhz(); }
// Passes on what the rig control reports without looking at the port; currentRxMhz() and
// currentTxMhz() are the readers that answer 0.0 while it is closed.
double AppRigFacade::getRxFrequency() const { return rigOf(m_app).getRxFrequency(); }
double AppRigFacade::getTxFrequency() const { return rigOf(m_app).getTxFrequency(); }

QString AppRigFacade::currentFrequency() const
{
    const RigControl &rig = rigOf(m_app);
    // Five decimals of a MHz are steps of 10 Hz: 14.074056 is written as "14.07406". The closed
    // port's "0.0" has a single decimal, so a caller can tell it from a reading of zero,
    // "0.00000".
    return rig.portIsOpen() ? QString::asprintf("%0.5f", rig.getRxFrequency()) : QStringLiteral("0.0");
}

QString AppRigFacade::currentSplitKhz() const
{
    const RigControl &rig = rigOf(m_app);
    return rig.portIsOpen() ? rig.currentSplitKhz() : QStringLiteral("0.0");
}

QString AppRigFacade::currentMappedMode() const
{
    const RigControl &rig = rigOf(m_app);
    return rig.portIsOpen() ? rig.currentMappedMode() : QString();
}

double AppRigFacade::currentRxMhz() const
{
    const RigControl &rig = rigOf(m_app);
    return rig.portIsOpen() ? rig.getRxFrequency() : 0.0;
}

double AppRigFacade::currentTxMhz() const
{
    const RigControl &rig = rigOf(m_app);
    return rig.portIsOpen() ? rig.getTxFrequency() : 0.0;
}

// Connected means that the port is open and nothing more. The mode and band readers below choose
// between the rig and the entry panel by this test.
bool AppRigFacade::radioConnected() const { return rigOf(m_app).portIsOpen(); }

QString AppRigFacade::currentRadioMode() const
{
    if (radioConnected())
        return rigOf(m_app).currentRadioMode();
    return orNull<NullEntryPanelControl>(m_app.controllers().entryPanel).panelRadioMode();
}

QString AppRigFacade::currentBand() const
{
    if (radioConnected())
        return rigOf(m_app).getRxBand();
    return orNull<NullEntryPanelControl>(m_app.controllers().entryPanel).panelBand();
}

// Tuned means less than 1 kHz away on the receive frequency. With the radio on 14.074 MHz, asking
// for 14.0749 gives 900 Hz and yes, while 14.075 gives exactly 1000 Hz and no.
bool AppRigFacade::radioTunedToFrequency(double megahertz) const
{
    const RigControl &rig = rigOf(m_app);
    if (!rig.portIsOpen())
        return false;
    // Compared in whole hertz: in MHz, 14.0750 - 14.0740 comes out just
    // below 0.001 and would count as tuned.
    const std::optional<quint64> tuned = wholeHertz(rig.getRxFrequency());
    const std::optional<quint64> asked = wholeHertz(megahertz);
    // A reading or a request that does not convert to hertz counts as not tuned.
    if (!tuned || !asked)
        return false;
    // The smaller value is taken from the larger because the difference is unsigned and would
    // otherwise wrap round to a huge number.
    const quint64 apart = *tuned > *asked ? *tuned - *asked : *asked - *tuned;
    return apart < 1000;
}

bool AppRigFacade::radioTunedToBand(const QString &band) const
{
    const RigControl &rig = rigOf(m_app);
    if (!rig.portIsOpen() || band.isEmpty())
        return false;
    // The band follows the receive frequency, so in split operation the transmit side plays no
    // part. The names are compared exactly, so the caller's band must be spelled as
    // frequencyToBand() spells it.
    const QString tuned = m_app.frequencyToBand(rig.getRxFrequency());
    // "???" names no band: a spot outside the plan is not on the radio's band.
    return !tuned.isEmpty() && tuned != QStringLiteral("???") && tuned == band;
}

QString AppRigFacade::currentPower() const { return rigOf(m_app).currentPower(); }
double AppRigFacade::currentPowerMultiplier() const { return rigOf(m_app).currentPowerMultiplier(); }
QString AppRigFacade::currentDriverName() const { return rigOf(m_app).currentDriverName(); }
QString AppRigFacade::radioDriverName() const { return rigOf(m_app).radioDriverName(); }
QString AppRigFacade::mappedModeForString(const QString &mode) const { return rigOf(m_app).mappedModeForString(mode); }
QString AppRigFacade::mappedModeForNativeIndex(int index) const
{
    return rigOf(m_app).mappedModeForNativeIndex(index);
}
QString AppRigFacade::radioMappedUSBDMode() const { return rigOf(m_app).radioMappedUSBDMode(); }
QString AppRigFacade::radioMappedLSBDMode() const { return rigOf(m_app).radioMappedLSBDMode(); }
QDateTime AppRigFacade::lastBandChange() const { return rigOf(m_app).lastBandChange(); }
QDateTime AppRigFacade::lastFrequencyChange() const { return rigOf(m_app).lastFrequencyChange(); }
QDateTime AppRigFacade::radioLastTuned() const { return rigOf(m_app).radioLastTuned(); }
bool AppRigFacade::pollingDisabled() const { return rigOf(m_app).pollingDisabled(); }

void AppRigFacade::setPollingDisabled(bool disabled)
{
    RigControl &rig = rigOf(m_app);
    if (rig.pollingDisabled() != disabled)
        rig.setPollingDisabled(disabled);
}

QStringList AppRigFacade::getRadioModesArray() const { return rigOf(m_app).radioModes(); }
bool AppRigFacade::radioHasModeIndex(int index) const { return rigOf(m_app).radioHasModeIndex(index); }
// Looks in the rig's native modes by exact text, so a mapped mode name matches only if the radio
// has a mode of that same name.
bool AppRigFacade::radioHasModeString(const QString &mode) const { return rigOf(m_app).native_modes().contains(mode); }
bool AppRigFacade::radioDebug() const { return rigOf(m_app).debug(); }

void AppRigFacade::radioBump(double megahertzOffset)
{
    // Uses the signed conversion because a bump can go down as well as up: -0.0001 MHz is sent as
    // -100 Hz.
    const std::optional<qint64> hertz = wholeHertzOffset(megahertzOffset);
    if (!hertz) {
        debugLog(QStringLiteral("radioBump:%1 MHz is not an offset, nothing sent to the radio")
                     .arg(QString::number(megahertzOffset)));
        return;
    }
    rigOf(m_app).radioBump(*hertz);
}

QList<SignalStrengthReading> AppRigFacade::visualScanArray() const { return rigOf(m_app).visualScanArray(); }
bool AppRigFacade::scaleVisualScan() const { return rigOf(m_app).scaleVisualScan(); }
qint64 AppRigFacade::getStepCycles() const { return rigOf(m_app).stepCycles(); }
quint64 AppRigFacade::getSweepCycles() const { return rigOf(m_app).sweepCycles(); }
qint64 AppRigFacade::getVfoCenterScanCycles() const { return rigOf(m_app).vfoCenterScanCycles(); }
void AppRigFacade::radioDebugStateChanged(bool on)
{
    orNull<NullListenersControl>(m_app.controllers().listeners).setDXLabServerDebug(on);
}

// ---- Rotor and compass ----

void AppRigFacade::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    rotorOf(m_app).autoRotateToLatitude(latitude, longitude, band);
}

double AppRigFacade::rotorReadbackAzimuth() const
{
    return orNull<NullRotorControl>(m_app.controllers().rotor).rotorReadbackAzimuth();
}

void AppRigFacade::displayCompass(double azimuth, double elevation, double distance, const QString &callSign)
{
    rotorOf(m_app).displayHUDCompass(azimuth, elevation, distance, callSign);
}

void AppRigFacade::displayRotor(double azimuth, double elevation)
{
    rotorOf(m_app).displayHUDRotor(azimuth, elevation);
    // Showing the rotor also redraws both maps; showing the compass does not.
    redrawMapsOnMainQueue();
}

// The band goes along with the heading; it is the rig's, or the entry panel's while the port is
// closed.
void AppRigFacade::compassBeam(double heading) { rotorOf(m_app).gotoBeamHeading(heading, false, -1.0, currentBand()); }

void AppRigFacade::turnBeamToLoggedStation(bool longPath)
{
    const EntryPanelControl &panel = orNull<NullEntryPanelControl>(m_app.controllers().entryPanel);
    double bearing = 0.0;
    double distance = 0.0;
    // Fills bearing and distance, from the station to the position in the entry panel. Longitude
    // comes before latitude in both pairs, the reverse of autoRotateToLatitude(), so swapping them
    // would compile and turn the beam the wrong way.
    bearing_Distance(bearing, distance, m_app.stationLongitude(), m_app.stationLatitude(), panel.longitude_to_log(),
                     panel.latitude_to_log());
    // Both paths pass the same bearing and distance and differ only in the flag, so turning the
    // heading round for the long path is left to the rotor control.
    rotorOf(m_app).gotoBeamHeading(bearing, longPath, distance, currentBand());
}

void AppRigFacade::goToBeam() { turnBeamToLoggedStation(false); }
void AppRigFacade::goToReverse() { turnBeamToLoggedStation(true); }

// ---- Spot views and maps ----

void AppRigFacade::addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    if (!spot || m_app.shuttingDown())
        return;
    orNull<NullSpotStoreControl>(m_app.controllers().spotStore).addSpotToList(spot, display);
}

// Each view falls back to its null object separately, so one that is not set does not keep the
// others from refreshing.
void AppRigFacade::reloadTables()
{
    ControllerSet &k = m_app.controllers();
    orNull<NullSpotHistoryControl>(k.spotHistory).reloadHistoryData();
    orNull<NullSpotTableControl>(k.spotTable).reloadClusterSpotsData();
    orNull<NullBandsControl>(k.bands).setNeedsDisplay();
    orNull<NullMapsControl>(k.maps).spotsChanged(AppController::ThreeDMap);
}

void AppRigFacade::selectSpotByCall(const QString &call)
{
    orNull<NullSpotTableControl>(m_app.controllers().spotTable).selectSpotByCall(call);
}

bool AppRigFacade::geolocateSpotIota(DXSpotObject *spot)
{
    // No position, the country's centre or the best prefix match are too
    // coarse to place an island.
    if (!spot || spot->locator == 0 || spot->locator == 2 || spot->locator == 4)
        return false;
    // Exactly 0, 0 is taken as a position that was never filled in, so a spot really at that point
    // gets no island.
    if (spot->latitude == 0.0 && spot->longitude == 0.0)
        return false;
    // Longitude is the first argument here, then latitude.
    const std::optional<IotaAward> island = awardsOf(m_app).geolocate_iota(spot->longitude, spot->latitude);
    if (!island)
        return false;
    // Written only after a match, so a failed lookup keeps the reference the spot already had,
    // while a match replaces it.
    spot->iota = island->iota_id;
    return true;
}

// ---- Award data sources ----

quint32 AppRigFacade::fastDxccStatus(int dxcc) const { return awardsOf(m_app).getFastDxccStatus(dxcc); }
bool AppRigFacade::dxccValidForDate(int dxcc, const QDateTime &date) const
{
    return awardsOf(m_app).dxccValidForDate(dxcc, date);
}
QString AppRigFacade::getDXCCName(int dxcc) const { return awardsOf(m_app).getDXCCName(dxcc); }
bool AppRigFacade::validUSStateName(const QString &text) const { return awardsOf(m_app).validUSStateName(text); }
bool AppRigFacade::validUSStateAbbreviation(const QString &text) const
{
    return awardsOf(m_app).validUSStateAbbreviation(text);
}
QString AppRigFacade::stateNameToAbbreviation(const QString &name) const
{
    return awardsOf(m_app).stateNameToAbbreviation(name);
}

quint32 AppRigFacade::getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode,
                                    const QString &mode, bool bothAnd) const
{
    // With neither band nor mode to check, the award controller's quick lookup answers and the log
    // is not searched; band, mode and bothAnd are then ignored.
    if (!checkBand && !checkMode)
        return awardsOf(m_app).getFastDxccStatus(dxcc);
    const QSODataSource *log = m_app.qsoDataSource();
    // Without an open log the answer is 0, even if the award controller has a status for the
    // entity.
    return log ? log->getDxccStatus(dxcc, checkBand, band, checkMode, mode, bothAnd) : 0;
}

std::optional<CqZoneAward> AppRigFacade::findCQZone(int zone) const { return awardsOf(m_app).findCQZone(zone); }
QList<VuccAward> AppRigFacade::vucc_award_array() const { return awardsOf(m_app).vucc_award_array(); }
QHash<QString, quint32> AppRigFacade::vucc_award_dictionary() const { return awardsOf(m_app).vucc_award_dictionary(); }
bool AppRigFacade::vuccOnly() const { return awardsOf(m_app).vuccOnly(); }
quint32 AppRigFacade::fastIotaStatus(const QString &reference) const { return awardsOf(m_app).fastIotaStatus(reference); }
std::optional<IotaAward> AppRigFacade::getIota(const QString &reference) const
{
    return awardsOf(m_app).getIota(reference);
}
void AppRigFacade::loadIotaAwards() { awardsOf(m_app).loadIotaAwards(); }
void AppRigFacade::fillInIotaStats() { awardsOf(m_app).fillInIotaStats(); }

// ---- QSL designer ----

void AppRigFacade::drawQSL() { orNull<NullQslCardControl>(m_app.controllers().qslCard).drawQSL(); }

QWidget *AppRigFacade::qsl_image()
{
    QslCardControl &designer = orNull<NullQslCardControl>(m_app.controllers().qslCard);
    // Drawn before the view is fetched, so the caller receives a view whose card has just been
    // brought up to date.
    designer.drawQSL();
    return designer.qslImageView();
}
