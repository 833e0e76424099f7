#pragma once

#include "log/entry/EntryField.h"
#include "records/QSOList.h"
#include "platform/DispatchQueue.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <array>
#include <functional>
#include <memory>

class AfterLogActions;
class BandPlanController;
class CallCompletionDataSource;
class DXSpotObject;
class DuplicateLight;
class EntryPanelPreferences;
class EntryPanelSettings;
class GeoCoder;
struct GeoCoderAnswer;
class LookupControllerResources;
class LookupPages;
class LogReportBroadcaster;
class LookupControllerHost;
class LookupCompletionHost;
class SpeedLogWindowController;
class StationDisplay;
class StationDisplayHost;
class OnlineLogbookUploads;
class QSODataSource;
class QSOObject;
class RigControl;
class StationSettings;

// The entry panel's logic: the texts of the DX and contest tabs, which tab
// is selected, and what the panel does with them: logging a contact, filling
// and clearing the fields, the report defaults of a mode. It reads its
// settings object and its own field texts, never a widget; the panel's
// widgets (EntryPanelView) show the texts and report the operator's edits.
// Main thread.
//
// Logging never waits for the log on the main thread: the record is built and
// checked here, the insert (which may wait for the log's locks) runs on the
// panel's log queue, and what follows a write comes back on the main queue,
// in order: the failure alert, or the counter, the after-log actions,
// databaseChanged and the focus.
class LookupController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        LookupControllerHost *host = nullptr;
        QSODataSource *qsoDataSource = nullptr;
        EntryPanelSettings *settings = nullptr;
        OnlineLogbookUploads *uploads = nullptr;
        LogReportBroadcaster *broadcaster = nullptr;
        // The band plan the panel shows and loads at its start (may be absent).
        BandPlanController *bandPlan = nullptr;
        // What completing looked-up records and spots asks of the delegate;
        // while absent nothing is completed.
        LookupCompletionHost *completion = nullptr;
        // Reverse geocoding of a displayed contact's position (may be absent).
        GeoCoder *geoCoder = nullptr;
        // The station as the operator describes it: the own-station fill-in
        // of a logged contact and the offset added to the radio's frequency.
        // Absent, a contact gets no station details and no offset.
        const StationSettings *station = nullptr;
        // The radio in place now; a controller may be handed in after the
        // panel is made. An empty source means no radio.
        std::function<const RigControl &()> rig = {};
    };

    // What the log says of a looked-up station, gathered for its display.
    struct StationStatus
    {
        quint32 call = 0, dxcc = 0, cqzone = 0, state = 0, iota = 0, sota = 0, pota = 0, wwff = 0, itu = 0,
                grid = 0, mode = 0, band = 0;
        QSORecord duplicateQSO;
        QSORecord workedQSO;
        // Log entries of the spot's base call.
        int baseCallEntries = 0;
    };
    // How a field shows its text: its colour (invalid: the normal text
    // colour), its tooltip, and bold italic for a value the program changed
    // (a mode the mode table maps, a name taken from the log).
    struct FieldStyle
    {
        QColor colour;
        QString toolTip;
        bool boldItalic = false;
    };
    // A part of a text that takes the link colour.
    struct TextRange
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const TextRange &) const = default;
    };

    explicit LookupController(const Services &services, QObject *parent = nullptr);
    ~LookupController() override;

    // ---- Waking and lifecycle ----
    // Makes the queues, sessions, formatters and sets the other jobs of the
    // panel rely on; version is the program's, for the agent identification.
    // Main thread, once, before the start.
    void awakeFromNib(const QString &version);
    bool isAwake() const { return bool(m_resources); }
    // The queues, sessions, formatters and shared sets (after awakeFromNib).
    LookupControllerResources &resources() const { return *m_resources; }
    bool hasResources() const { return m_resources != nullptr; }
    LookupControllerHost *host() const { return m_services.host; }
    // The radio the panel logs from, a closed one when there is none.
    const RigControl &rig() const;
    // Fills the record's own-station fields that are empty from the station
    // settings and the radio; true when it reports a change.
    bool fillInMyStationDetails(QSOObject *qso) const;
    QString agentString() const;
    // The start: the preferences, the panel's furniture and the first focus.
    // Main thread, once, after awakeFromNib.
    void startLookupController();
    // Logs and hands savePrefs to the main queue; called off the main thread.
    void shutDown();
    // Set by the delegate before the start (a feature switch).
    bool allowLocalWeather() const { return m_allowLocalWeather; }
    void setAllowLocalWeather(bool allowed) { m_allowLocalWeather = allowed; }
    bool darkAppearance() const { return m_appearanceDark; }
    const QString &stationCallSign() const { return m_stationCallSign; }

    // ---- Sharing a logged contact (LookupControllerSharing.cpp) ----
    // The share pane's notice: sharing services are not available, so its
    // controls stay disabled (sharingStatusShown).
    void displaySharingStatus();
    // Composes the message about the contact and writes it to the debug log;
    // nothing is sent. Answers the message.
    QString shareQSO(const QSORecord &qso);
    // The menu action on the log's selection (rowsSelected rows; firstSelected
    // gives the contact of the lowest one, or none).
    void tweetSelectedQSO(quint64 rowsSelected, const std::function<QSORecord()> &firstSelected);
    // The preferences: load, save (refused before a load), choices, secrets.
    EntryPanelPreferences &prefs() const { return *m_prefs; }
    void loadPrefs();
    void savePrefs();
    void reloadSpecificCalls();
    // A preference control of the panel changed (its key): a callbook's
    // session key goes when its user name and password no longer both equal
    // the stored ones; the local-time line follows the weather choice; then
    // the log is told, the specific calls rebuilt and the preferences saved.
    void lookupPrefsChanged(const QString &changedKey);
    // A callbook pop-up chose a service (the preferences hold the choice):
    // the window title follows, the counters start again and the choice is logged.
    void callBookPrefsChanged();
    // Refills the specific-DXCC alarm pop-up from the award list's names.
    void loadDXCCPopupFromArray(const QStringList &names);
    // The heart beat's five-second step: the hit-rate field (after awakeFromNib).
    void cacheStatisticsTimer();
    const QString &cacheRateText() const { return m_cacheRateText; }
    const QString &cacheRateToolTip() const { return m_cacheRateToolTip; }
    // The web pages of the callbooks, logbooks, weather services and the map.
    LookupPages &pages() const { return *m_pages; }

    // The windows whose closing the panel cares about.
    enum class ClosingWindow { other, speedLog, webError };
    void windowWillClose(ClosingWindow window);
    bool speedLogControllerExists() const { return m_speedLogControllerExists; }
    void setSpeedLogControllerExists(bool exists) { m_speedLogControllerExists = exists; }
    // The quick-entry window's logic, made at the first opening; none before.
    SpeedLogWindowController *speedLogWindowController() const { return m_speedLogWindowController.get(); }
    // Opening the quick-entry window: made once, its date and upload box
    // from their choices, the call field focused. The window follows
    // (speedLogOpened); its menu item is off until it closes.
    SpeedLogWindowController &startSpeedLog();

    // ---- Published properties other controllers read ----
    // The callbook session keys of this run; an empty text (never a null
    // one) while none was handed over.
    QString qrzSessionKey() const;
    QString qrzCQSessionKey() const;
    QString hamQTHSessionKey() const;
    void setQrzSessionKey(const QString &key);
    void setQrzCQSessionKey(const QString &key);
    void setHamQTHSessionKey(const QString &key);
    QString qrz_cd_path() const;
    QString custom_band_plan_path() const;
    QString qrzVersion() const { return m_qrzVersion; }
    QString bandPlanName() const;
    bool autoLookupTime() const;
    bool suggestIota() const;
    bool suggestCq() const;
    bool includeComments() const;
    bool includeCwop() const;
    bool includeSigNames() const;
    int primarylookUpServiceIndex() const;
    QSODataSource *qsoDataSource() const { return m_services.qsoDataSource; }
    // The panel's sounds option is on.
    bool soundsButton() const;
    CallCompletionDataSource *callCompletionDataSource() const { return m_callCompletion; }
    bool webErrorViewLoaded() const { return m_webErrorViewLoaded; }
    void setWebErrorViewLoaded(bool loaded) { m_webErrorViewLoaded = loaded; }
    bool lookupImages() const { return m_lookupImages; }
    void setLookupImages(bool on) { m_lookupImages = on; }
    const QString &qrzVersionProtocol() const { return m_qrzVersion; }
    QDateTime updateLastCheck() const { return m_updateLastCheck; }

    // ---- Fields and tabs ----
    QString text(EntryField field) const { return m_texts[size_t(field)]; }
    const FieldStyle &fieldStyle(EntryField field) const { return m_styles[size_t(field)]; }
    void setFieldColour(EntryField field, const QColor &colour);
    void setFieldToolTip(EntryField field, const QString &toolTip);
    void setFieldBoldItalic(EntryField field, bool on);
    // The main window's status line as the station display left it.
    const QString &mainStatus() const { return m_mainStatus; }
    void setMainStatus(const QString &text);
    // The duplicate light's tooltip: the earlier contact, or the hint.
    const QString &dupToolTip() const { return m_dupToolTip; }
    void setDupToolTip(const QString &text);
    // Sets a field as the program does; the view follows (fieldChanged).
    void setText(EntryField field, const QString &text);
    // The same, the view fading the field out and in with the new text.
    void setAnimatedText(EntryField field, const QString &text);
    // The operator typed into the field; nothing is sent back to the view.
    void operatorEdited(EntryField field, const QString &text);
    // Index of dxContestTabView: 0 the DX tab, anything else the contest tab.
    int selectedTab() const { return m_selectedTab; }
    bool dxTabSelected() const { return m_selectedTab == 0; }
    void selectTab(int index);
    // The call of the selected tab, without junk at its ends, upper-cased.
    QString activeCallSign() const;

    BandPlanController *bandPlan() const { return m_services.bandPlan; }

    // ---- Logging a contact ----
    // The caller names who asked ("Log" for the button, "logQSO" for the
    // scripting command); empty gives "Unknown".
    void logIt(const QString &caller);
    // logIt, then the panel is cleared (kept for a frequency outside every band).
    void logAndClear();
    double totalLoggedQSOs() const { return m_totalLoggedQSOs; }
    QDateTime lastQSO() const { return m_lastQSO; }
    QDateTime firstQSO() const { return m_firstQSO; }
    double latitude_to_log() const { return m_latitudeToLog; }
    double longitude_to_log() const { return m_longitudeToLog; }
    // Both at once, on the main thread, so logging never takes half of one
    // station's position and half of another's.
    void setPositionToLog(double latitude, double longitude)
    {
        m_latitudeToLog = latitude;
        m_longitudeToLog = longitude;
    }
    // ---- Duplicate light, time-on warning, rate and contest counters ----
    // The light on (a lookup found the call in the log) or off. On: the
    // beep when asked for, green and a fresh flash timer.
    void setDuplicateLight(bool on);
    // One flash step of the light (its timer's, on the main queue).
    void oneSecondTimer();
    bool duplicateLightOn() const;
    // The bulb shown (0 grey, 1 green, 2 red: DuplicateLight::Bulb).
    int duplicateBulb() const;
    // Set by the display of the looked-up station: the earlier contact is confirmed.
    void setDupConfirmed(bool confirmed);
    // The light while awake; nothing before.
    DuplicateLight *duplicateLight() const { return m_duplicateLight.get(); }
    // The contest call's colour: red while the bulb is dark, else the normal text colour.
    QColor contestCallColor() const;
    // The light was pressed: the log shows the earlier contacts of the call.
    void dupButtonPressed();
    // The show-previous button and a click on the spotter field.
    void showPreviousButtonPressed();
    void dxdeButtonPressed();
    // The look-up button: the active tab's call is looked up; an empty call does nothing.
    void lookupButtonPressed();
    // The beam and reverse-beam buttons turn the rotor toward the station being logged.
    void beamButtonPressed();
    void reverseBeamButtonPressed();
    void beepOnDupButtonChanged(bool on);
    bool bandDupes() const;
    bool modeDupes() const;
    // Every 5 seconds: the time on is more than five minutes old ("!" and its
    // tip), or not (both emptied); an empty time on changes nothing.
    void checkTimeOn();
    const QString &timeOnWarning() const { return m_timeOnWarning; }
    const QString &timeOnWarningToolTip() const { return m_timeOnWarningToolTip; }
    // Contacts logged per minute since the counters started; the plain count
    // in the first minute.
    double qsosPerMinute() const;
    void resetCounters();
    // The leading-zeros box changed: stored, and the sent number rewritten.
    void leadingZerosChanged(bool on);
    // A show box of the contest tab changed: stored and applied.
    void showHideContestFields(int which, bool shown);

    // ---- Contest list, contest fields and panel furniture ----
    // Refills the contest names from the first readable list (log folder,
    // data folder, shipped copy) and shows the stored contest.
    void loadContests();
    // "None" first, then the list's names.
    const QStringList &contestNames() const { return m_contestNames; }
    // The selected name's index in contestNames (0 "None" when not found).
    int selectedContestIndex() const { return m_selectedContestIndex; }
    // The contest-name choice changed: index -1 means a typed name.
    void contestIDInPrefsComboBoxChanged(int index, const QString &typed);
    // The contest tab's optional fields follow their show boxes.
    void setContestFieldsVisibility();
    // False for a contest-tab field whose show box is off.
    bool contestFieldVisible(EntryField field) const;
    void darkWindowsChanged(bool dark);
    // Stops the lookup progress indicators of both tabs; from any thread.
    void stopProgressAnimation();
    // The IOTA island name of a reference; empty when the list lacks it.
    QString iotaIdToName(const QString &reference) const;

    // "12AB" gives "AB13", "A009" gives "A10"; all digits, no digits or
    // empty stay as they are.
    static QString autoIncrementStringField(const QString &text);
    void afterLogActions(const QSORecord &qso);
    AfterLogActions &afterLog() { return *m_afterLog; }
    const DispatchQueuePtr &logQueue() const { return m_logQueue; }

    // ---- Completing records and spots (the caller's thread) ----
    // Fills the target's empty fields from the other record and derives
    // zones, bearing, distance and country; true when anything changed.
    bool updateQsoObject(QSOObject *target, const QSOObject *other) const;
    // A position for the spot from the reference lists in memory; true when
    // it has one afterwards (its own trusted grid, or a source's answer).
    bool fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city, const QString &state,
                           const QString &dxccCountry) const;

    // ---- Lookup completion and display ----
    // Whether a contact still lacks a station detail a callbook can give.
    static bool incompleteQSO(const QSOObject &qso);
    // The parts of a QSL-via text to colour: the first "LoTW" of a LoTW user
    // and the first "eQSL_AG" of an AG member (any case), each with the
    // comma that follows it.
    static QList<TextRange> qslViaLinkRanges(const QString &text, bool lotwUser, bool eqslAgMember);
    // Colours the QSL-via field of the call in the call field (main thread).
    void display_qsl_via_attributes();
    // The lookup record takes the spot's CQ zone when it has none; a copy of
    // the spot then goes to the screen queue, which gathers what the log says
    // of the station and shows it on the main queue. Any thread.
    void displaySpotOnScreen(const std::shared_ptr<DXSpotObject> &spot);
    // What the station display hands on to the rest of the program (maps,
    // alarms, pictures, colours); without one, the answers of an absent part.
    void setStationDisplayHost(StationDisplayHost *host);
    StationDisplayHost &stationDisplayHost() const;
    // The position the operator entered (a grid edit) on the maps, with the
    // bearing line in whole degrees and the compass. Main thread.
    void updateDisplayLat(double latitude, double longitude, const QString &grid, int locator);
    // The last step of a shown lookup: completes the spot and its record
    // from what the program knows, stores it, plays the lookup sound, shows
    // it and turns the antenna for a clicked cluster line. Any thread.
    void completeDisplayAndStoreSpot(const std::shared_ptr<DXSpotObject> &spot);
    // The same on the panel's lookup queue (after awakeFromNib).
    void completeOnLookupQueue(const std::shared_ptr<DXSpotObject> &spot);
    // A logged contact shown as a looked-up station (its spot stored and
    // shown on the maps), or copied straight into the fields. Main thread.
    void displayQSO(const QSORecord &qso);
    void displayQSOImmediate(const QSOObject &qso);
    // Shows the text in the local-time ticker; from any thread.
    void showLocalTime(const QString &text);
    QString localTime() const { return m_localTime; }
    // A contact's start in a zone, "h:mm AM -0500"; an estimated zone ends in ".".
    static QString localTimeText(const QDateTime &start, const QTimeZone &zone, bool estimated);
    // The label of a position-source code ("None" for 0 and unknown codes).
    static QString positionSourceLabel(int code);
    const QString &qrz_cd_image_path() const { return m_qrzCdImagePath; }
    void setQrz_cd_image_path(const QString &path) { m_qrzCdImagePath = path; }

    // ---- Entry-panel fields ----
    void setRstSent(const QString &text);
    void setRstReceived(const QString &text);
    void setGRID(const QString &text);
    void setPOWER(const QString &text);
    void setNOTE(const QString &text);
    void setRCVD(const QString &text);
    void addToNoteTextField(const QString &text);
    void setLogFrequency(const QString &megahertz);
    void setLogMode(const QString &mode);
    void setLogTimeOn(const QDateTime &date);
    void setLogTimeOff(const QDateTime &date);
    void setQSOBeginTime();
    void setQSOFinishTime();
    void manualFrequencyChange(const QString &megahertz, const QString &mode);
    // ---- Frequency fields and guessed grids (LookupControllerFrequency.cpp) ----
    // A MHz field's text ("14.074.00" as shown, "14.07400" as typed) in MHz; 0 for none.
    static double megahertzOf(const QString &text);
    // Both band fields from the DX tab's MHz field (empty when it is empty).
    void bandFollowsMegahertz();
    // The radio reported a change of frequency (band, power) or mode: the fields follow.
    void showRadioFrequency(double megahertz, const QString &band, const QString &power);
    void showRadioMode(const QString &mode);
    // The operator typed or pasted the frequency shown, after the radio's
    // last report: with a radio, that frequency is the one logged.
    bool frequencyTyped() const { return m_frequencyTyped; }
    // Position sources that only guess: an entity's or a prefix's centre.
    static bool guessedPositionSource(int locator);
    // The grid shown from such a source (empty: none): logged unchanged, it is not stored.
    void setGuessedGrid(const QString &grid) { m_guessedGrid = grid; }
    const QString &guessedGrid() const { return m_guessedGrid; }

    void clearLogFields();
    void clearRadioFields();
    void clearLogFieldsAndFocusOnCallSign();
    void focusOnCallSign();
    QString currentBand() const { return text(EntryField::bandTextField); }
    QString currentRadioMode() const { return text(EntryField::modeTextField); }
    bool suggestCqZone() const;
    bool suggestItuZone() const;
    void modeHasChanged(const QString &mode);
    void userChangedModeLabelDX();
    void userChangedModeLabelContest();
    // The operator started editing a field: a report field freezes the reports.
    void controlTextDidBeginEditing(EntryField field);
    // The operator typed into the field: the text the field is to show (a
    // call or exchange upper-cased); a call of the shown tab goes to the
    // completion list and the contest helper and turns the duplicate light off.
    QString controlTextDidChange(EntryField field, const QString &text);
    // A character typed into an upload-key field: a character no key may
    // hold beeps. Answers the field's passing tooltip: the key's length only,
    // never the key.
    QString uploadKeyTyped(const QString &key);
    // How an edit ended: the key that ended it.
    enum TextMovement { otherMovement = 0, returnMovement = 16, tabMovement = 17, backtabMovement = 18 };
    // The operator finished editing a field: mirrors, stored reports and
    // power, the reference look-ups and the grid edit.
    void controlTextDidEndEditing(EntryField field, int movement);
    // A typed or looked-up grid becomes the position to log (locator source
    // as the station display numbers them); a text that is not a grid beeps.
    void gridEdited(const QString &grid, int locator);
    // The received-exchange pop-up's item: 0 none, then "CQ Zone", "ITU Zone",
    // "First Name", "State", "IOTA", "Comments".
    static QStringList mapExchangeTitles();
    void setMapExchangeIndex(int index) { m_mapExchangeIndex = index; }
    int mapExchangeIndex() const { return m_mapExchangeIndex; }
    // The call completion list the panel feeds and loads at its start (may be absent).
    void setCallCompletionDataSource(CallCompletionDataSource *source) { m_callCompletion = source; }
    bool rstFrozen() const { return m_rstFrozen; }
    int lastModeType() const { return m_lastModeType; }
    static QString appendStringToLogEntryField(const QString &text, const QString &fieldText);
    // Position and length of the flag in the text, widened over the time stamp
    // that follows it; position -1 when the flag is absent.
    struct Range
    {
        qsizetype location = -1;
        qsizetype length = 0;
    };
    static Range flagRange(const QString &flag, const QString &text);

signals:
    void fieldChanged(EntryField field, const QString &text);
    // A field's new text that the view shows with a fade.
    void fieldFaded(EntryField field, const QString &text);
    void selectedTabChanged(int index);
    // The call field of the tab should take the keyboard focus.
    void focusCallSignRequested(int tab);
    // A logIt has ended: written (after the after-log actions) or not.
    void logItFinished(bool written, const QSORecord &qso);
    // The start-speed-log menu item is to be enabled again.
    void startSpeedLogMenuItemEnabled();
    // The quick-entry window is to be shown and brought to the front; its
    // menu item is off while it is open.
    void speedLogOpened();
    // The e-mail and web-address fields take the delegate's link colour.
    void linkColorChanged(const QColor &color);
    // The duplicate light's bulb or enabling, or the contest call's colour.
    void duplicateLightChanged();
    // The time-on warning mark or its tip changed.
    void timeOnWarningChanged();
    // The contest names or the selected one changed.
    void contestListChanged();
    // The contest tab's optional fields are to be shown or hidden again.
    void contestFieldsVisibilityChanged();
    // The lookup progress indicators stop.
    void progressAnimationStopped();
    // The QSL-via field shows these parts of its text in the colour.
    void qslViaColoured(const QList<LookupController::TextRange> &ranges, const QColor &color);
    // A looked-up station is ready to be shown (main thread): a copy of its
    // spot, its lookup record and what the log says of it.
    void spotReadyForDisplay(const std::shared_ptr<DXSpotObject> &spot, const QSORecord &record,
                             const LookupController::StationStatus &status);
    void localTimeChanged(const QString &text);
    // The hit-rate field's text and tooltip.
    void cacheRateChanged(const QString &text, const QString &toolTip);
    // A field's colour, tooltip or font changed (fieldStyle).
    void fieldStyleChanged(EntryField field);
    void mainStatusChanged(const QString &text);
    void dupToolTipChanged(const QString &text);
    // A call field of the shown tab changed (upper-cased): for the contest helper.
    void callTyped(const QString &call);
    // The share pane shows this notice in grey with its controls disabled.
    void sharingStatusShown(const QString &text);

private:
    // logIt; false when a frequency outside every band refused the contact.
    bool logItKeepingRefusedFields(const QString &caller);
    // Fill the record from the tab; false (after the beep) for an empty call
    // or (after the alert, flagged) for a frequency outside every band.
    bool fillFromDXTab(QSOObject &record, bool *frequencyRefused);
    bool fillFromContestTab(QSOObject &record, bool *frequencyRefused);
    bool fillFrequencies(QSOObject &qso, EntryField megahertz, EntryField band) const;
    QString megahertzText(double megahertz) const;
    void noteMegahertzSet(EntryField field, bool typed);
    // The operator changed a MHz field: the other tab and the bands follow;
    // at the end of the edit a frequency outside every band is refused.
    void megahertzEdited(EntryField field, const QString &typed);
    void megahertzEditingEnded(EntryField field);
    // No band of the loaded plan holds it (no loaded plan: false).
    bool bandPlanRefuses(double megahertz) const;
    QString gridToLog(EntryField gridField) const;
    void fillSharedFields(QSOObject &qso) const;
    // Moves the contest serials on; answers what to put back if the write fails.
    struct SerialState
    {
        bool advanced = false;
        QString stx, stxAfter, stxString, stxStringAfter;
    };
    SerialState advanceContestSerials();
    void restoreContestSerials(const SerialState &state);
    void addRecordOffMainThread(const QSORecord &qso, const SerialState &serials);
    void finishLogIt(bool written, const QSORecord &qso, const SerialState &serials);
    void setBothTabs(EntryField dx, EntryField contest, const QString &text);
    // The screen-queue step of the display: a copy the caller no longer writes.
    void screenSpot(const std::shared_ptr<DXSpotObject> &shown);
    void showPlacemarkTime(const QString &call, const QDateTime &start, double longitude,
                           const QString &cachePath, const GeoCoderAnswer &answer);
    // Runs a step of a shown contact's local time after the display of that
    // contact, which first puts its own placeholder into the field.
    void afterStationDisplay(std::function<void()> step);

    // Start steps that belong to later parts of the panel: each stays empty
    // until its part arrives.
    void setUpQSLButtons() {}
    void loadBandPlanPopupAndPlan();
    void sortBandPlanTableByLowerLimit();
    void setUpBandPlanTable() {}
    void loadCallCompletions();
    void storeReport(EntryField from, EntryField to, const QString &kind, EntryField modeField);
    void potaEdited();
    void sotaEdited(EntryField field);
    void iotaEdited();
    void checkQSLImageButtonVisibility() {}

    Services m_services;
    CallCompletionDataSource *m_callCompletion = nullptr;
    int m_mapExchangeIndex = 0;
    std::unique_ptr<AfterLogActions> m_afterLog;
    DispatchQueuePtr m_logQueue;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::array<QString, entryFieldCount> m_texts;
    std::array<FieldStyle, entryFieldCount> m_styles;
    QString m_mainStatus;
    QString m_dupToolTip = QStringLiteral("If flashing, click to display previous QSO's in the Log Panel");
    std::unique_ptr<StationDisplayHost> m_absentDisplayHost;
    StationDisplayHost *m_displayHost = nullptr;
    int m_selectedTab = 0;
    double m_totalLoggedQSOs = 0.0;
    QDateTime m_lastQSO;
    QDateTime m_firstQSO;
    double m_latitudeToLog = 0.0;
    double m_longitudeToLog = 0.0;
    QString m_localTime;
    QString m_qrzCdImagePath;
    bool m_rstFrozen = false;
    bool m_frequencyTyped = false;
    QString m_guessedGrid;
    int m_lastModeType = -1;

    // Made when woken; the counters and flags of the later jobs of the panel.
    std::unique_ptr<LookupControllerResources> m_resources;
    std::unique_ptr<EntryPanelPreferences> m_prefs;
    std::unique_ptr<DuplicateLight> m_duplicateLight;
    QString m_timeOnWarning;
    QString m_timeOnWarningToolTip;
    QStringList m_contestNames{QStringLiteral("None")};
    int m_selectedContestIndex = 0;
    bool m_allowLocalWeather = true;
    bool m_appearanceDark = false;
    QString m_stationCallSign;
    std::unique_ptr<LookupPages> m_pages;
    QString m_cacheRateText;
    QString m_cacheRateToolTip;
    std::array<int, 3> m_weatherParseErrors{};
    bool m_haveQRZCDIndex = false;
    int m_lookupQueueSize = 0;
    bool m_updateRunning = false;
    bool m_webErrorViewLoaded = false;
    bool m_speedLogControllerExists = false;
    std::unique_ptr<SpeedLogWindowController> m_speedLogWindowController;
    qint64 m_lastQRZLogIDRead = 0;
    QDateTime m_updateLastCheck;
    QString m_qrzVersion;
    bool m_lookupImages = true;
};
