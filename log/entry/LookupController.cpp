/*
 * Holds the text of the entry panel's fields, on a DX tab and a contest tab, and tells the view
 * about changes through signals. Program writes pass through setText or setAnimatedText into
 * m_texts and out as a signal, while operatorEdited stores what was typed and emits none itself;
 * setBothTabs keeps a pair of fields equal. Start-up runs in three steps: the constructor makes
 * the preferences and pages, awakeFromNib makes m_resources, and startLookupController loads
 * preferences, contests and band plan and uses those resources. Several methods test m_resources
 * to see whether the second step has happened. Preferences are kept by EntryPanelPreferences, and
 * radio, title and mode mapping go through the host.
 */
#include "log/entry/LookupController.h"
#include "log/entry/SpeedLogWindowController.h"

#include "core/Bands.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/LenientNumber.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "log/entry/AfterLogActions.h"
#include "bandplan/BandPlanController.h"
#include "log/entry/DuplicateLight.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/LookupPages.h"
#include "log/entry/StationDisplayHost.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

// The fields that clearLogFields empties, in its order.
constexpr Field contestFieldsToClear[] = {
    Field::contestFirstNameTextField, Field::contestLastNameTextField, Field::contestStreetTextField,
    Field::contestCityTextField,      Field::contestZipTextField,      Field::contestCqTextField,
    Field::contestItuTextField,       Field::contestIotaTextField,     Field::contestSkccTextField,
    Field::contestSotaTextField,      Field::contestTenTenTextField,   Field::contestGridTextField,
    Field::contestDXCCNameTextField,  Field::contestDXCCNumericTextField, Field::contestStateTextField,
    Field::contestCountyTextField,    Field::contestCountryTextField,  Field::contestSrxTextField,
    Field::contestSrxStringTextField, Field::contestCallSignTextField, Field::contestNotesTextField,
};
// callSignTextField is absent because clearLogFields empties it separately, after all the others.
// The report, frequency, mode, band and power fields are in neither list, so they keep their
// values from one contact to the next; clearRadioFields empties those except the reports.
constexpr Field dxFieldsToClear[] = {
    Field::firstNameTextField, Field::lastNameTextField,    Field::streetTextField,  Field::cityTextField,
    Field::zipTextField,       Field::cqTextField,          Field::ituTextField,     Field::iotaTextField,
    Field::skccTextField,      Field::sotaTextField,        Field::potaTextField,    Field::wwffTextField,
    Field::tenTenTextField,    Field::gridTextField,        Field::locatorTextField, Field::utcTextField,
    Field::utcEndTextField,    Field::dxccTextField,        Field::dxccNumericTextField, Field::emailTextField,
    Field::urlTextField,       Field::stateTextField,       Field::postalStateTextField, Field::countyTextField,
    Field::countryTextField,   Field::qslviaTextField,      Field::notesTextField,
};

// Covers the sent and received report on both tabs, so that starting to edit any of the four
// freezes the defaults that modeHasChanged would write.
bool isReportField(Field field)
{
    return field == Field::rstsTextField || field == Field::rstrTextField || field == Field::contestRstsTextField
        || field == Field::contestRstrTextField;
}

} // namespace

// The queue must be serial: the destructor's empty sync block returns only after every block
// queued before it has finished.
LookupController::LookupController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_afterLog(std::make_unique<AfterLogActions>(
          AfterLogActions::Services{services.host, services.settings, services.uploads, services.broadcaster}))
    , m_logQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_log_qso_queue")))
{
    // Starts as the time of construction, in UTC, so it is a valid date before any contact exists.
    m_firstQSO = Clock::nowUtc();
    m_absentDisplayHost = std::make_unique<StationDisplayHost>();
    m_prefs = std::make_unique<EntryPanelPreferences>(*this, *services.settings, services.host);
    m_pages = std::make_unique<LookupPages>(*this);
    // Connected before awakeFromNib calls loadVisibilityPrefs, because a signal emitted with no
    // receiver is lost and the stored visibility would not reach the fields.
    connect(m_prefs.get(), &EntryPanelPreferences::contestVisibilityChanged, this,
            &LookupController::setContestFieldsVisibility);
}

// An insert still under way finishes before the log it writes to may go.
LookupController::~LookupController()
{
    // Goes first: blocks waiting on the main queue hold a weak pointer to m_alive, so once it is
    // reset their lock() gives null and they leave this object alone.
    m_alive.reset();
    m_logQueue->sync([] {});
    // A lookup being completed or a display being gathered ends before the
    // log it reads may go.
    if (m_resources) {
        // The resources exist only after awakeFromNib, so an object that never got that far has no
        // lookup queues to wait for.
        m_resources->queue(LookupQueue::lookup_lookup)->sync([] {});
        m_resources->queue(LookupQueue::lookup_screen)->sync([] {});
    }
}

// Runs its body once. A second call finds m_resources set and returns, which keeps the queues, the
// counters and the duplicate light's connection from being replaced or doubled.
void LookupController::awakeFromNib(const QString &version)
{
    if (m_resources)
        return;
    m_latitudeToLog = 0.0;
    m_longitudeToLog = 0.0;
    m_weatherParseErrors = {};
    m_haveQRZCDIndex = false;
    m_rstFrozen = false;
    // Neither 0 nor 1, the two values modeHasChanged computes, so the first mode reported counts
    // as a change and brings in the default reports.
    m_lastModeType = -1;
    m_lookupQueueSize = 0;
    m_updateRunning = false;
    m_webErrorViewLoaded = false;
    m_lastQRZLogIDRead = 0;
    m_updateLastCheck = Clock::nowUtc();
    m_qrzVersion = QStringLiteral("current");
    m_lookupImages = true;
    // The reverse geocoder, the band-plan containers and the weather lookups
    // are made by their own parts of the panel when they arrive.
    m_resources = std::make_unique<LookupControllerResources>(version);
    // Needs m_resources, since the light is given one of its queues; the two must be made in this
    // order.
    m_duplicateLight = std::make_unique<DuplicateLight>(m_resources->queue(LookupQueue::lookup_dup));
    connect(m_duplicateLight.get(), &DuplicateLight::changed, this, &LookupController::duplicateLightChanged);
    setDuplicateLight(false);
    // Loading the show boxes applies them (setContestFieldsVisibility).
    m_prefs->loadVisibilityPrefs();
}

// Expects awakeFromNib to have run, because m_resources is used here without a test. The order
// matters in places: the band plan is loaded before it is sorted, and the callbook counts are
// reset before cacheStatisticsTimer reads them for the first display.
void LookupController::startLookupController()
{
    debugLog(QStringLiteral("LookupController:startLookupController"));
    LookupControllerHost *host = m_services.host;
    m_appearanceDark = host->darkWindows();
    m_stationCallSign = host->stationCallSign();
    setUpQSLButtons();
    m_prefs->applyWeatherService(m_allowLocalWeather);
    emit linkColorChanged(host->linksColor());
    displaySharingStatus();
    loadContests();
    loadPrefs();
    loadBandPlanPopupAndPlan();
    sortBandPlanTableByLowerLimit();
    resetCounters();
    // The time-on and time-off fields are written in UTC (setLogTimeOn).
    setUpBandPlanTable();
    loadCallCompletions();
    // The time-on field stays empty, as after Clear: the contact's time on is
    // taken when it is logged (or with Time On), not when the program started.
    std::weak_ptr<int> alive = m_alive;
    // Queued so that the focus request goes out after this method has returned to the event loop;
    // the weak pointer covers the case where the controller is destroyed before then.
    DispatchQueue::main()->async([this, alive] {
        if (alive.lock())
            focusOnCallSign();
    });
    host->updateMainWindowTitle();
    checkQSLImageButtonVisibility();
    m_resources->lookupCounters().resetCallbookCounts();
    cacheStatisticsTimer();
    debugLog(QStringLiteral("startLookupController:Primary Callbook: %1, Secondary Callbook: %2")
                 .arg(m_prefs->primaryLookupServiceName(), m_prefs->secondaryLookupServiceName()));
}

void LookupController::loadBandPlanPopupAndPlan()
{
    if (BandPlanController *plan = m_services.bandPlan) {
        plan->loadBandPlanPopup();
        plan->loadBandPlan(plan->bandPlan());
    }
}

void LookupController::sortBandPlanTableByLowerLimit()
{
    if (m_services.bandPlan)
        m_services.bandPlan->sortBandPlanTableByLowerLimit();
}

// The save is only queued here. Preferences are not yet written when this returns; the main queue
// must run again while the controller still exists.
void LookupController::shutDown()
{
    debugLog(QStringLiteral("LookupController:shutDown"));
    std::weak_ptr<int> alive = m_alive;
    DispatchQueue::main()->async([this, alive] {
        if (alive.lock())
            savePrefs();
    });
}

void LookupController::loadPrefs()
{
    m_prefs->loadPrefs();
}

void LookupController::savePrefs()
{
    m_prefs->savePrefs();
}

void LookupController::reloadSpecificCalls()
{
    m_prefs->reloadSpecificCalls();
}

// Only the session key depends on which preference changed; everything after the loop runs for any
// key.
void LookupController::lookupPrefsChanged(const QString &changedKey)
{
    using SessionKey = EntryPanelPreferences::SessionKey;
    // Two rows per service, user name and password, lead to the same session. A change of
    // "lookupservice_qrzpassword", for example, matches the second row and can drop the QRZ
    // session but leaves the other two services logged in.
    static const std::pair<const char *, SessionKey> logins[] = {
        {"lookupservice_qrzusername", SessionKey::qrz},       {"lookupservice_qrzpassword", SessionKey::qrz},
        {"lookupservice_qrzcqusername", SessionKey::qrzCQ},   {"lookupservice_qrzcqpassword", SessionKey::qrzCQ},
        {"lookupservice_hamqthusername", SessionKey::hamQTH}, {"lookupservice_hamqthpassword", SessionKey::hamQTH}};
    for (const auto &[key, which] : logins) {
        // The key alone is not enough: credentialsChanged must agree, so a notification without a
        // real change keeps the session. An empty session key replaces the one obtained with the
        // old login.
        if (changedKey == QLatin1String(key) && m_prefs->credentialsChanged(which))
            m_prefs->setSessionKey(which, QString());
    }
    m_prefs->checkAutoLookupTime();
    if (!m_prefs->localTimeShown())
        showLocalTime(QString());
    m_services.host->databaseChanged(QStringLiteral("lookupPrefsChanged"));
    reloadSpecificCalls();
    savePrefs();
    m_prefs->announceChoices();
}

void LookupController::callBookPrefsChanged()
{
    // The tests for m_resources below let this be called before awakeFromNib, when there are no
    // counters to reset.
    m_services.host->updateMainWindowTitle();
    if (m_resources)
        m_resources->lookupCounters().connectionErrors = 0;
    debugLog(QStringLiteral("callBookPrefsChanged:Primary Callbook: %1, Secondary Callbook: %2")
                 .arg(m_prefs->primaryLookupServiceName(), m_prefs->secondaryLookupServiceName()));
    // The QRZ CD folder is not offered by the pop-ups, so every choice
    // simply starts the counts again.
    if (m_resources)
        m_resources->lookupCounters().resetCallbookCounts();
}

// Emits only when the text or the tool tip differs from the last one sent, so repeated ticks with
// steady rates cost the view nothing.
void LookupController::cacheStatisticsTimer()
{
    if (!m_resources)
        return;
    const LookupCounters::HitRates rates = m_resources->lookupCounters().hitRates();
    if (rates.text == m_cacheRateText && rates.toolTip == m_cacheRateToolTip)
        return;
    m_cacheRateText = rates.text;
    m_cacheRateToolTip = rates.toolTip;
    emit cacheRateChanged(m_cacheRateText, m_cacheRateToolTip);
}

void LookupController::loadDXCCPopupFromArray(const QStringList &names)
{
    m_prefs->loadDXCCPopupFromArray(names);
}

QString LookupController::agentString() const
{
    return m_resources ? m_resources->agentString() : QString();
}

// Clears or restores what depended on the window. Forgetting to reset m_webErrorViewLoaded would
// leave it claiming a view whose window has closed.
void LookupController::windowWillClose(ClosingWindow window)
{
    switch (window) {
    case ClosingWindow::speedLog:
        if (m_speedLogControllerExists)
            emit startSpeedLogMenuItemEnabled();
        break;
    case ClosingWindow::webError:
        m_webErrorViewLoaded = false;
        break;
    case ClosingWindow::other:
        break;
    }
}

// The route for program writes. Text equal to the stored text is dropped before any signal, which
// also stops a view that writes back what it received from looping.
void LookupController::setText(EntryField field, const QString &text)
{
    QString &stored = m_texts[size_t(field)];
    // QString compares null and empty as equal, so null serves as the mark of a field never
    // written. The first write of an empty text therefore still gets through and is announced.
    if (stored == text && !stored.isNull())
        return;
    // Stored as empty but not null, so that a second clearing of the same field is recognised as
    // no change.
    stored = text.isNull() ? QString(QLatin1String("")) : text;
    // False marks a write by the program, true in operatorEdited one by the operator. It comes
    // before the signal so that receivers of fieldChanged find it already noted.
    noteMegahertzSet(field, false);
    emit fieldChanged(field, stored);
}

// Same rule for unchanged text as setText, but announced with fieldFaded and without
// noteMegahertzSet, so a frequency should not be written this way.
void LookupController::setAnimatedText(EntryField field, const QString &text)
{
    QString &stored = m_texts[size_t(field)];
    if (stored == text && !stored.isNull())
        return;
    stored = text.isNull() ? QString(QLatin1String("")) : text;
    emit fieldFaded(field, stored);
}

// Stores without emitting fieldChanged, as the text came from the field itself; sending it back
// could disturb the typing.
void LookupController::operatorEdited(EntryField field, const QString &text)
{
    m_texts[size_t(field)] = text;
    noteMegahertzSet(field, true);
}

void LookupController::selectTab(int index)
{
    if (index == m_selectedTab)
        return;
    m_selectedTab = index;
    emit selectedTabChanged(index);
}

QString LookupController::activeCallSign() const
{
    return CallSign::cleanUpCall(text(dxTabSelected() ? Field::callSignTextField : Field::contestCallSignTextField));
}

// Each field is compared and announced by itself, so one tab may signal while the other, already
// holding the text, stays quiet.
void LookupController::setBothTabs(EntryField dx, EntryField contest, const QString &text)
{
    setText(dx, text);
    setText(contest, text);
}

void LookupController::setRstSent(const QString &text)
{
    setBothTabs(Field::rstsTextField, Field::contestRstsTextField, text);
}

void LookupController::setRstReceived(const QString &text)
{
    setBothTabs(Field::rstrTextField, Field::contestRstrTextField, text);
}

void LookupController::setGRID(const QString &text)
{
    setBothTabs(Field::gridTextField, Field::contestGridTextField, text);
}

void LookupController::setPOWER(const QString &text)
{
    setBothTabs(Field::powTextField, Field::contestPowTextField, text);
}

void LookupController::setNOTE(const QString &text)
{
    setText(Field::notesTextField, text);
}

void LookupController::setRCVD(const QString &text)
{
    setText(Field::contestSrxStringTextField, text);
}

// The notes in notesTextField are the base for both tabs, so afterwards the two notes fields hold
// the same text. The joining function leaves out redundant text and adds the comma where needed.
void LookupController::addToNoteTextField(const QString &text)
{
    if (text.isEmpty())
        return;
    // The parameter hides the method text(), hence this->.
    const QString notes = this->text(Field::notesTextField);
    const QString combined = notes.isEmpty() ? text : StringToolkit::addWithOptionalCommaIfNotRedundant(notes, text);
    setBothTabs(Field::notesTextField, Field::contestNotesTextField, combined);
}

// The band is derived from the frequency text and written with it, so the two stay in step:
// "14.074" is read as a number and then looked up as a band.
void LookupController::setLogFrequency(const QString &megahertz)
{
    setBothTabs(Field::megahertzTextField, Field::contestMegahertzTextField, megahertz);
    const QString band = frequencyToBand(megahertzOf(megahertz));
    setBothTabs(Field::bandTextField, Field::contestBandTextField, band);
    debugLog(QStringLiteral("setLogFrequency: radio not connected, frequency:[%1] band:[%2]").arg(megahertz, band));
}

void LookupController::setLogMode(const QString &mode)
{
    setBothTabs(Field::modeTextField, Field::contestModeTextField, mode);
    debugLog(QStringLiteral("setLogMode:mode: radio not connected, [%1]").arg(mode));
}

// An invalid date leaves the field as it was instead of blanking it, so an unknown time cannot
// erase one already entered.
void LookupController::setLogTimeOn(const QDateTime &date)
{
    if (date.isValid())
        setText(Field::utcTextField, DateTimeHelpers::adifDateSeconds(date));
}

void LookupController::setLogTimeOff(const QDateTime &date)
{
    if (date.isValid())
        setText(Field::utcEndTextField, DateTimeHelpers::adifDateSeconds(date));
}

void LookupController::setQSOBeginTime()
{
    setText(Field::utcTextField, DateTimeHelpers::adifDateSeconds(Clock::nowUtc()));
}

void LookupController::setQSOFinishTime()
{
    setText(Field::utcEndTextField, DateTimeHelpers::adifDateSeconds(Clock::nowUtc()));
}

void LookupController::manualFrequencyChange(const QString &megahertz, const QString &mode)
{
    setBothTabs(Field::megahertzTextField, Field::contestMegahertzTextField, megahertz);
    setBothTabs(Field::modeTextField, Field::contestModeTextField, mode);
    const QString band = frequencyToBand(megahertzOf(megahertz));
    if (band != text(Field::bandTextField))
        setBothTabs(Field::bandTextField, Field::contestBandTextField, band);
}

// Goes through setText, so fields already empty cause no signals.
void LookupController::clearLogFields()
{
    setDuplicateLight(false);
    // Dropped together with the grid fields, so a guess made for the previous call is not carried
    // to the next.
    m_guessedGrid.clear();
    for (Field field : contestFieldsToClear)
        setText(field, QString());
    for (Field field : dxFieldsToClear)
        setText(field, QString());
    setText(Field::dxdeButton, QString());
    setText(Field::callSignTextField, QString());
}

void LookupController::clearRadioFields()
{
    for (Field field : {Field::contestMegahertzTextField, Field::contestModeTextField, Field::contestBandTextField,
                        Field::contestPowTextField, Field::megahertzTextField, Field::modeTextField,
                        Field::bandTextField, Field::powTextField})
        setText(field, QString());
}

void LookupController::clearLogFieldsAndFocusOnCallSign()
{
    clearLogFields();
    focusOnCallSign();
}

void LookupController::focusOnCallSign()
{
    emit focusCallSignRequested(m_selectedTab);
}

bool LookupController::suggestCqZone() const
{
    return m_services.settings->isOn(Switch::suggestCQ);
}

bool LookupController::suggestItuZone() const
{
    return m_services.settings->isOn(Switch::suggestItu);
}

// Writes the default reports when the kind of mode changes, not at each change of mode. Moving
// between two modes of the same kind leaves the reports as they stand, and once a report has been
// edited m_rstFrozen stops the defaults altogether.
void LookupController::modeHasChanged(const QString &mode)
{
    if (mode.isEmpty() || m_rstFrozen)
        return;
    const int modeType = LogFieldRules::isRSTMode(mode) ? 1 : 0;
    if (modeType == m_lastModeType)
        return;
    m_lastModeType = modeType;
    const QString family = modeType == 1 ? QStringLiteral("cw") : QStringLiteral("ssb");
    // For modeType 1 the keys are "persistant_fields_cw_rst_sent" and
    // "persistant_fields_cw_rst_received". The spelling is part of the key, so correcting it would
    // miss the stored values. With no default stored, the field keeps its text.
    if (const auto sent = m_services.settings->reportDefault(QStringLiteral("persistant_fields_%1_rst_sent").arg(family)))
        setRstSent(*sent);
    if (const auto received =
            m_services.settings->reportDefault(QStringLiteral("persistant_fields_%1_rst_received").arg(family)))
        setRstReceived(*received);
}

// Takes the typed name as the operator's name for the radio's present mode and hands the pair to
// the host. An empty name is refused with a beep, so no mode is mapped to nothing.
void LookupController::userChangedModeLabelDX()
{
    const QString typed = text(Field::modeTextField);
    if (typed.isEmpty()) {
        m_services.host->beep();
        return;
    }
    const QString radioMode = m_services.host->currentRadioMode();
    debugLog(QStringLiteral("userChangedModeLabelDX:radio mode:[%1] userEnteredMode:[%2]").arg(radioMode, typed));
    m_services.host->setModeMappingCommand(radioMode, typed);
}

void LookupController::userChangedModeLabelContest()
{
    const QString typed = text(Field::contestModeTextField);
    if (typed.isEmpty()) {
        m_services.host->beep();
        return;
    }
    m_services.host->setModeMappingCommand(m_services.host->currentRadioMode(), typed);
}

// Freezes as soon as editing begins, before any text has changed, so a mode change in the middle
// of typing cannot overwrite the report.
void LookupController::controlTextDidBeginEditing(EntryField field)
{
    if (isReportField(field))
        m_rstFrozen = true;
}

// The new text goes after the existing text with no separator: "A" in the field and "B" to add
// give "AB". A caller wanting a space or comma must supply it.
QString LookupController::appendStringToLogEntryField(const QString &text, const QString &fieldText)
{
    if (text.isEmpty())
        return fieldText;
    if (fieldText.isEmpty())
        return text;
    return fieldText + text;
}

// Finds the first occurrence of the flag and returns where it starts and how far it reaches with
// the stamp after it, cut off at the end of the text.
LookupController::Range LookupController::flagRange(const QString &flag, const QString &text)
{
    constexpr qsizetype stampLength = 17;
    // indexOf finds an empty string at position 0, so an empty flag is turned into "not found"
    // here; both cases return a default Range.
    const qsizetype location = flag.isEmpty() ? -1 : text.indexOf(flag);
    if (location < 0)
        return {};
    const qsizetype end = location + flag.size();
    // A 3-character flag at position 5 ends at 8, and 8 + 17 is 25. In a text of 30 characters the
    // range is 5 with length 20; in one of 20 characters the stamp is cut short and the length is
    // 15. At exactly 25 both branches give 20.
    if (end + stampLength < text.size())
        return {location, flag.size() + stampLength};
    return {location, text.size() - location};
}
