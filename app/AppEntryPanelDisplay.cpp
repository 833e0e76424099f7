/*
 * Answers the questions of the panel and the station display, and carries out their side effects
 * such as alarms, sounds and notifications. Preferences about lookup and duplicates come from the
 * lookup controller, while colours, references and paths come from the delegate. Several helpers,
 * such as the pictures, the online logbooks, the spot alarms and the set-up operations, may be
 * absent at the time of a call, so their pointers are tested first and a neutral answer is given
 * instead. Alarm checks work on a shared copy of the spot and then carry the result back to the
 * stored one.
 */
#include "app/AppEntryPanel.h"

#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "app/AppLogHost.h"
#include "app/AppOnlineLogbooks.h"
#include "app/AppSetUpOperations.h"
#include "app/AppSpotAlarms.h"
#include "app/PreferencesController.h"
#include "app/Waking.h"
#include "awards/NullAwardsControl.h"
#include "core/CallSign.h"
#include "core/widgets/DesktopQueries.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/GoogleEarthSender.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupPages.h"
#include "log/entry/StationPictures.h"
#include "log/online/EqslClient.h"
#include "log/online/LotwClient.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "rig/core/NullModeMappingControl.h"
#include "spots/intake/CombinedCallSplit.h"
#include "spots/intake/LookupStatusAlarms.h"
#include "spots/intake/SpotAlarmChecks.h"
#include "spots/intake/SpotAlarms.h"

#include <QApplication>
#include <QFileInfo>

// The panel's and the station display's questions, answered from the
// delegate: lookup services, colours, awards, references, sounds and the log's
// paths.

QString AppEntryPanel::primaryLookupServiceName() const
{
    return m_controller->prefs().primaryLookupServiceName();
}

QString AppEntryPanel::secondaryLookupServiceName() const
{
    return m_controller->prefs().secondaryLookupServiceName();
}

bool AppEntryPanel::fastGeoLocateSpot(const SpotRecord &spot, const QString &zip, const QString &city,
                                      const QString &state, const QString &dxccCountry)
{
    // The record is a handle that may be empty. It is tested before being dereferenced, so an
    // empty one answers false and the controller is not asked.
    return spot && m_controller->fastGeoLocateSpot(*spot, zip, city, state, dxccCountry);
}

bool AppEntryPanel::darkWindows() const
{
    return m_app.darkWindows();
}

QString AppEntryPanel::stationCallSign() const
{
    return m_app.preferences()->station().callSign;
}

QColor AppEntryPanel::linksColor() const
{
    return m_app.preferences()->color(PreferencesController::Links);
}

QColor AppEntryPanel::unConfirmedColor() const
{
    return m_app.preferences()->color(PreferencesController::UnConfirmed);
}

QColor AppEntryPanel::workedColor() const
{
    return m_app.preferences()->color(PreferencesController::Worked);
}

QColor AppEntryPanel::confirmedColor() const
{
    return m_app.preferences()->color(PreferencesController::Confirmed);
}

QColor AppEntryPanel::tableBlack() const
{
    // Despite the name this is not a fixed black but whatever text colour the delegate currently
    // gives for tables.
    return m_app.defaultTableTextColor();
}

bool AppEntryPanel::vuccOnly() const
{
    return m_app.vuccOnly();
}

// The return value says whether the question was answered, not whether the square was found. False
// means the lock was busy: the entry is left untouched and the caller may ask again. True with an
// empty entry means there is no award for the square, or that the locks have not been made yet.
bool AppEntryPanel::tryVuccSquare(const QString &square, std::optional<VuccSquareAward> *entry)
{
    // Before the delegate has woken there is no table to read.
    if (!m_app.waking().locksMade()) {
        entry->reset();
        return true;
    }
    NamedLock &lock = m_app.vuccLock();
    // Trying instead of waiting keeps the caller from blocking while another holder works on the
    // awards.
    if (!lock.tryLock())
        return false;
    // The award is copied into a local while the lock is held, so the lock can be released before
    // the entry is filled. The release is by hand: a return added between here and the unlock
    // would leave the lock held.
    const std::optional<VuccGridAward> award = orNull<NullAwardsControl>(m_app.controllers().awards).vuccSquare(square);
    lock.unlock();
    if (award)
        *entry = VuccSquareAward{award->worked, award->received, award->bands_worked, award->bands_confirmed};
    else
        entry->reset();
    return true;
}

std::optional<QString> AppEntryPanel::summitName(const QString &code)
{
    const SummitPtr summit = m_app.getSummit(code);
    // An unknown code gives no value, which differs from a known summit with an empty name.
    if (!summit)
        return std::nullopt;
    return summit->summitName;
}

std::optional<ParkAnswer> AppEntryPanel::park(const QString &reference)
{
    const ParkPtr found = m_app.getPark(reference);
    if (!found)
        return std::nullopt;
    // The values are matched by position, so their order must follow the answer's fields. A park
    // without a state gets an empty string there.
    return ParkAnswer{found->name, found->state().value_or(QString()), found->grid, found->validGeo()};
}

QString AppEntryPanel::distanceString(double kilometres) const
{
    return m_app.distanceString(kilometres);
}

void AppEntryPanel::composeLookupReport(const DXSpotObject &spot) { m_app.composeLookupReport(spot); }

void AppEntryPanel::googleEarth(const DXSpotObject &spot)
{
    // The sender is made at the first use and kept for later ones. Its folder is therefore read
    // once: a cache path that changes afterwards is not picked up by an existing sender.
    if (!m_googleEarth) {
        GoogleEarthSender::Services services;
        services.folder = m_app.dataCachePath();
        // The status text goes back through the panel's controller, so the sender needs no
        // knowledge of the panel itself.
        services.showStatus = [this](const QString &text) { m_controller->setMainStatus(text); };
        services.beep = [] { QApplication::beep(); };
        m_googleEarth = std::make_unique<GoogleEarthSender>(std::move(services));
    }
    m_googleEarth->send(spot);
}
void AppEntryPanel::udpLookupReport(const DXSpotObject &spot) { m_app.broadcasts().udpLookupReport(spot); }

QString AppEntryPanel::mappedModeForString(const QString &mode) const
{
    return m_app.mappedModeForString(mode);
}

DxccPtr AppEntryPanel::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    // The panel passes itself as the source of the country answers the split needs. The spot is a
    // non-const reference, so the split can write its findings into the caller's object.
    return CombinedCallSplit::splitCallAndGetDXCC(spot, call, *this);
}

bool AppEntryPanel::spotQualifiesForTable(const DXSpotObject &spot)
{
    return m_app.spotQualifiesForTable(spot);
}

void AppEntryPanel::checkSpotAlarms(const DXSpotObject &spot)
{
    // The caller's spot is const and the check takes a shared one, so a copy is made for it.
    // Alarms set on that copy would be lost with it; hence the step after the check, which carries
    // them to the stored spot. The copying must stay second, as before the check there is nothing
    // new to carry.
    const auto shown = std::make_shared<DXSpotObject>(spot);
    m_app.checkSpotAlarms(shown);
    if (AppSpotAlarms *spotAlarms = m_app.spotAlarms())
        spotAlarms->alarms().copyAlarmsToStoredSpot(*shown);
}

void AppEntryPanel::checkSpotAlarms(const SpotRecord &spot)
{
    // A record is already shared, so this overload passes it straight to the checks, with no copy
    // and nothing to carry back. Without the spot alarms it does nothing.
    if (AppSpotAlarms *spotAlarms = m_app.spotAlarms())
        spotAlarms->checks().checkSpotAlarms(spot);
}

void AppEntryPanel::checkAlarmsAfterLookupSpot(const DXSpotObject &spot, const LookupController::StationStatus &status)
{
    AppSpotAlarms *spotAlarms = m_app.spotAlarms();
    // Leaving here avoids copying the spot when there is nobody to check it.
    if (!spotAlarms)
        return;
    LookupStatusAlarms::Statuses statuses;
    // The lookup's statuses are moved over one by one into the alarm code's own type. A status
    // added to either type reaches the alarms only if a line is added here too.
    statuses.call = status.call;
    statuses.dxcc = status.dxcc;
    statuses.cqZone = status.cqzone;
    statuses.state = status.state;
    statuses.iota = status.iota;
    statuses.sota = status.sota;
    statuses.itu = status.itu;
    statuses.grid = status.grid;
    statuses.band = status.band;
    statuses.mode = status.mode;
    const auto shown = std::make_shared<DXSpotObject>(spot);
    spotAlarms->lookupStatusAlarms().checkAlarmsAfterLookupSpot(shown, statuses);
    // As in the plain spot check, the alarms set on the copy are carried to the stored spot, and
    // this has to follow the check.
    spotAlarms->alarms().copyAlarmsToStoredSpot(*shown);
}

void AppEntryPanel::showQslPicForCall(const QString &baseCall, const QString &combinedCall, const QString &caption,
                                      const QString &imageUrl, const QString &country, bool allowCache)
{
    // A display still queued when the panel goes finds the pictures gone.
    if (m_pictures && m_pictures->lookupImages())
        m_pictures->showQslPicForCall(baseCall, combinedCall, caption, imageUrl, country, allowCache);
}

DxccPtr AppEntryPanel::getDXCCException(const QString &call)
{
    return m_app.getDXCCException(call);
}

bool AppEntryPanel::validDXCCPrefix(const QString &part)
{
    return m_app.validDXCCPrefix(part);
}

bool AppEntryPanel::suggestCqZone() const
{
    return m_controller->suggestCqZone();
}

bool AppEntryPanel::suggestItuZone() const
{
    return m_controller->suggestItuZone();
}

void AppEntryPanel::gridEdited(const QString &grid)
{
    m_controller->gridEdited(grid, 8);
}

std::optional<ReferencePlace> AppEntryPanel::parkPlace(const QString &reference)
{
    const ParkPtr found = m_app.getPark(reference);
    if (!found)
        return std::nullopt;
    // A fuller answer than park() gives: the coordinates are added as doubles, and the validity
    // flag goes with them so that the caller can tell whether they are usable.
    return ReferencePlace{found->name,       found->state().value_or(QString()), found->grid,
                          found->latitude.toDouble(), found->longitude.toDouble(), found->validGeo()};
}

std::optional<ReferencePlace> AppEntryPanel::summitPlace(const QString &code)
{
    const SummitPtr found = m_app.getSummit(code);
    if (!found)
        return std::nullopt;
    // The place type is shared with parks, and a summit brings no state, so an empty string holds
    // that position. Leaving it out would shift the grid and the coordinates into the wrong
    // fields.
    return ReferencePlace{found->summitName,          QString(), found->grid, found->latitude.toDouble(),
                          found->longitude.toDouble(), found->validGeo()};
}

void AppEntryPanel::updateMainWindowTitle()
{
    m_app.updateMainWindowTitle();
}

void AppEntryPanel::openUrlWithString(const QString &address)
{
    DesktopQueries::openUrlWithString(address);
}

void AppEntryPanel::databaseChanged(const QString &caller)
{
    m_app.databaseChanged(caller);
}

QString AppEntryPanel::currentRadioMode() const
{
    return m_controller->currentRadioMode();
}

void AppEntryPanel::setModeMappingCommand(const QString &radioMode, const QString &loggedMode)
{
    orNull<NullModeMappingControl>(m_app.controllers().modeMapping).setModeMappingCommand(radioMode, loggedMode);
}

void AppEntryPanel::beep()
{
    QApplication::beep();
}

void AppEntryPanel::playLogSound()
{
    playSound(QStringLiteral("log"));
}

void AppEntryPanel::playLookupSound()
{
    playSound(QStringLiteral("lookup"));
}

// The program's one sound service plays the panel's sounds too; it lives
// with the set-up operations, which come after the panel and go before it.
bool AppEntryPanel::hasSound(const QString &name) const
{
    AppSetUpOperations *setUp = m_app.setUpOperations();
    // Before the set-up operations exist, or after they have gone, each sound counts as missing.
    return setUp && setUp->sounds().hasSound(name);
}

void AppEntryPanel::playSound(const QString &name)
{
    // A sound asked for without the set-up operations is dropped silently, unlike a system sound,
    // which falls back to a beep.
    if (AppSetUpOperations *setUp = m_app.setUpOperations())
        setUp->sounds().playSound(name);
}

int AppEntryPanel::systemSoundIndex(const QString &title) const
{
    AppSetUpOperations *setUp = m_app.setUpOperations();
    // -1 stands for "no such index" while the alert sounds are unavailable; valid answers come
    // from the alert sounds themselves.
    return setUp ? setUp->alertSounds().systemSoundIndex(title) : -1;
}

void AppEntryPanel::playSystemSound(int index)
{
    if (AppSetUpOperations *setUp = m_app.setUpOperations())
        setUp->alertSounds().playSystemSound(index);
    else
        QApplication::beep();
}

QString AppEntryPanel::thumbnailImageForQSO(const QSOObject &qso)
{
    // The notification shows the thumbnail file, made from the picture when needed.
    const QString base = CallSign::getBaseCall(qso.call());
    // Asking for the thumbnail image comes before looking for its file, because that request is
    // what makes the file when needed. A null image means there is nothing to show, and the empty
    // path tells the caller so.
    if (base.isEmpty() || m_app.thumbnailImageForCall(base).isNull())
        return QString();
    const QString path = m_app.fullThumbPath(base);
    // An image in hand does not prove that a file was written, so the path is given out only if
    // the file is there.
    return QFileInfo::exists(path) ? path : QString();
}

void AppEntryPanel::showNotificationWithTitle(const QString &title, const QString &informativeText,
                                              const QString &imagePath)
{
    m_app.showNotificationWithTitle(title, informativeText, imagePath);
}

QString AppEntryPanel::logPath() const
{
    return m_app.logHost()->logPath();
}

QString AppEntryPanel::dataPath() const
{
    return m_app.dataPath();
}

// The log page comes forward unless the log is detached; its search for the
// call arrives with the log search.
void AppEntryPanel::showPreviousContacts(const QString &call)
{
    debugLog(QStringLiteral("showPreviousContacts:%1").arg(call));
    m_app.callProfile(call);
}

// The look-up button goes through the delegate's look-up, as every other
// look-up of a call does.
void AppEntryPanel::lookUpPanelCall(const QString &call) { m_app.lookupThisCall(call); }
bool AppEntryPanel::kmDistance() const { return m_app.kmDistance(); }
void AppEntryPanel::goToBeam() { m_app.goToBeam(); }
void AppEntryPanel::goToReverse() { m_app.goToReverse(); }

// The const overload, for callers that just want text: an unknown reference and an unnamed island
// both give an empty string.
QString AppEntryPanel::iotaName(const QString &reference) const
{
    const std::optional<IotaAward> island = m_app.getIota(reference);
    return island ? island->iota_name : QString();
}

void AppEntryPanel::checkTimeOn() { m_controller->checkTimeOn(); }
void AppEntryPanel::cacheStatisticsTimer() { m_controller->cacheStatisticsTimer(); }
double AppEntryPanel::qsosPerMinute() const { return m_controller->qsosPerMinute(); }
// The five service questions share one pattern: until the online logbooks exist, a service counts
// as not in use.
bool AppEntryPanel::clubLogInUse() const { return m_onlineLogbooks && m_onlineLogbooks->clubLogInUse(); }
bool AppEntryPanel::eqslInUse() const { return m_onlineLogbooks && m_onlineLogbooks->eqslInUse(); }
bool AppEntryPanel::hrdLogInUse() const { return m_onlineLogbooks && m_onlineLogbooks->hrdLogInUse(); }
bool AppEntryPanel::qrzLogInUse() const { return m_onlineLogbooks && m_onlineLogbooks->qrzLogInUse(); }
bool AppEntryPanel::lotwInUse() const { return m_onlineLogbooks && m_onlineLogbooks->lotwInUse(); }
bool AppEntryPanel::bandDupes() const { return m_controller->bandDupes(); }
bool AppEntryPanel::modeDupes() const { return m_controller->modeDupes(); }
// The controller's setting is reduced to a number: 1.0 when it is on, 0.0 when it is off or there
// is no controller. The condition covers both tests, as && binds tighter than the conditional
// operator.
double AppEntryPanel::autoLookupTime() const { return m_controller && m_controller->autoLookupTime() ? 1.0 : 0.0; }

void AppEntryPanel::lotwConfirmations()
{
    // Missing logbooks and a client not yet made both end as a null pointer, so one branch handles
    // the two. The request is then just logged, not queued, and has to be made again later.
    if (LotwClient *lotw = m_onlineLogbooks ? m_onlineLogbooks->lotwClient() : nullptr)
        lotw->lotwConfirmations();
    else
        debugLog(QStringLiteral("lotwConfirmations:LoTW client not started yet"));
}

void AppEntryPanel::eqslConfirmations()
{
    // The same reduction to one null test as for LoTW, with the request logged and dropped when
    // there is no client.
    if (EqslClient *eqsl = m_onlineLogbooks ? m_onlineLogbooks->eqslClient() : nullptr)
        eqsl->eqslConfirmations();
    else
        debugLog(QStringLiteral("eqslConfirmations:eQSL client not started yet"));
}
