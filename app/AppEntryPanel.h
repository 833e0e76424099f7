#pragma once

#include "bandplan/BandPlanHost.h"
#include "log/entry/LookupCompletionHost.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/entry/StationDisplayHost.h"
#include "log/entry/StationPicturesHost.h"
#include "lookup/NullLookupControl.h"
#include "spots/intake/WholeCallResolver.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>

class AppController;
class AppBulkEdit;
class AppCallbookUpdate;
class AppLookup;
class AppStationTime;
class AppOnlineLogbooks;
class AppPictureCaptions;
class GoogleEarthSender;
class GeoCoder;
class BandPlanController;
class BandPlanPanel;
class CallCompletionDataSource;
class CallCompletionWindow;
class CompletionSettings;
class ContestHelperWindow;
class LogCompletionDataSource;
class AppContestHelperHost;
class EntryPanelSettings;
class EntryPanelPrefsPage;
class EntryPanelView;
class LookupController;
class RecordCompletionService;
class SpeedLogWindow;
class QAction;
class StationPictureWells;
class StationPictures;

// The delegate's side of the entry panel: owns the panel's controller, its
// settings, its view (the main window's "Log" tab) and the completion of
// records the log's jobs and windows share, and answers the panel's
// questions from the delegate. Of the online
// logbooks the QRZ Logbook uploads; broadcasts are not part of the program
// yet: no broadcast goes out. The radio is the delegate's.
class AppEntryPanel : public LookupControllerHost,
                      public NullEntryPanelControl,
                      public StationPicturesHost,
                      public NullLookupControl,
                      public BandPlanHost,
                      public LookupCompletionHost,
                      public StationDisplayHost,
                      public WholeCallResolver
{
public:
    explicit AppEntryPanel(AppController &app);
    ~AppEntryPanel() override;

    LookupController *lookupController() const { return m_controller.get(); }
    AppCallbookUpdate *callbookUpdate() const { return m_callbookUpdate.get(); }
    // The online logbooks' clients, their menu commands and windows.
    AppOnlineLogbooks *onlineLogbooks() const { return m_onlineLogbooks.get(); }
    EntryPanelSettings &settings() const { return *m_settings; }
    // The band plan: chosen, shown and edited in the panel, asked from anywhere.
    BandPlanController *bandPlan() const { return m_bandPlan.get(); }
    const BandPlanLookup *bandPlanLookup() const override;
    EntryPanelView *view() const { return m_view; }
    // The call completion list and its tool window (the View menu shows it).
    CallCompletionDataSource *callCompletionDataSource() const { return m_callCompletion.get(); }
    CallCompletionWindow *callCompletionWindow() const { return m_callCompletionWindow; }
    // The contest helper and its tool window (also in the View menu).
    LogCompletionDataSource *logCompletionDataSource() const { return m_logCompletion.get(); }
    ContestHelperWindow *contestHelperWindow() const { return m_contestHelperWindow; }
    // The panel's sounds ("lookup", "log", "ding", "clublogok",
    // "clublogerror"), asked of the program's sounds (AppSounds); one whose
    // file is missing stays silent, as does every sound before waking has
    // found the files.
    bool hasSound(const QString &name) const;
    void playSound(const QString &name);
    void startLookupController() override;
    void shutDown() override;
    void savePrefs() override;
    void setAllowLocalWeather(bool allowed) override;
    QString primaryLookupServiceName() const override;
    QString secondaryLookupServiceName() const override;
    // The delegate's forwarder: the panel's quick geolocation of the spot.
    bool fastGeoLocateSpot(const SpotRecord &spot, const QString &zip, const QString &city, const QString &state,
                           const QString &dxccCountry) override;
    // The lookups go through the callbook dispatcher (AppLookup).
    void lookupThisCall(const QString &call) override;
    void lookupWWW(const QString &call) override;
    void lookupSpot(const SpotRecord &spot, bool allowCache) override;
    void delayedLookup(const SpotRecord &spot, bool allowCache) override;
    void lookUpReporter(const SpotRecord &spot) override;
    bool cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display,
                                 int followUp, const std::shared_ptr<QSOObject> &qsoToUpdate) override;
    // The spot alarms of an arriving or looked-up spot (AppSpotAlarms).
    void checkSpotAlarms(const SpotRecord &spot) override;
    AppLookup *lookup() const { return m_lookup.get(); }

    // EntryPanelControl: the panel's answers the delegate passes on.
    void logIt(const QString &caller) override;
    QString activeCallSign() const override;
    QDateTime lastQSO() const override;
    QString panelBand() const override;
    QString panelRadioMode() const override;
    void manualFrequencyChange(const QString &megahertz, const QString &mode) override;
    void modeHasChanged(const QString &mode) override;
    double latitude_to_log() const override;
    double longitude_to_log() const override;
    void checkTimeOn() override;
    void cacheStatisticsTimer() override;
    double qsosPerMinute() const override;
    bool clubLogInUse() const override;
    bool eqslInUse() const override;
    bool hrdLogInUse() const override;
    bool qrzLogInUse() const override;
    bool lotwInUse() const override;
    bool bandDupes() const override;
    bool modeDupes() const override;
    // 1 while lookups also fetch the station's local time (the panel's
    // time-service choice), else 0: the spot intake then leaves a spot's
    // time offset to that lookup.
    double autoLookupTime() const override;
    // What the Log menu's "LoTW Confirmations" and "eQSL Confirmations" run,
    // for the scripting commands; nothing before the clients have arrived.
    void lotwConfirmations() override;
    void eqslConfirmations() override;
    void displayQSO(const std::shared_ptr<QSOObject> &qso) override;
    void displayQSOImmediate(const std::shared_ptr<QSOObject> &qso) override;

    // A grid the operator finished typing places the station: the position
    // to log, the maps and the bearing line follow.
    void gridEdited(const QString &grid);

    // Opens the quick-entry window (the Speed Log), made at the first call,
    // and brings it to the front; the Log menu's "Speed Log..." item and the
    // spot window call it. Main thread.
    void startSpeedLog();
    SpeedLogWindow *speedLogWindow() const { return m_speedLogWindow; }
    QAction *startSpeedLogMenuItem() const { return m_startSpeedLogMenuItem; }

    // The station pictures: the three wells and what they show.
    StationPictures *stationPictures() const { return m_pictures.get(); }
    StationPictureWells *pictureWells() const { return m_wells.get(); }
    AppPictureCaptions *pictureCaptions() const { return m_pictureCaptions.get(); }
    // The station display's picture step for a looked-up station: its base
    // and combined call, the caption of its call and capitalised entity, the
    // picture address, the entity, and the cache allowed except for a clicked
    // cluster line. Nothing while the pictures are switched off.
    void showStationPicture(const QString &baseCall, const QString &combinedCall, const QString &entity,
                            const QString &imageUrl, bool clickedClusterLine);
    // The call the operator finished typing is looked up (no cache).
    void lookUpTypedCall();

    // LookupControllerHost
    void databaseChanged(const QString &caller) override;
    QString currentRadioMode() const override;
    void setModeMappingCommand(const QString &radioMode, const QString &loggedMode) override;
    void beep() override;
    void playLogSound() override;
    void playLookupSound() override;
    int systemSoundIndex(const QString &title) const override;
    void playSystemSound(int index) override;
    QString thumbnailImageForQSO(const QSOObject &qso) override;
    void showNotificationWithTitle(const QString &title, const QString &informativeText,
                                   const QString &imagePath) override;
    QString logPath() const override;
    QString dataPath() const override;
    void showPreviousContacts(const QString &call) override;
    void lookUpPanelCall(const QString &call) override;
    void lookUpPrevious() override;
    void lookupDXde() override;
    bool kmDistance() const override;
    void goToBeam() override;
    void goToReverse() override;
    QString iotaName(const QString &reference) const override;
    std::optional<ReferencePlace> parkPlace(const QString &reference) override;
    std::optional<ReferencePlace> summitPlace(const QString &code) override;
    // What the file jobs, the bulk edit and the quick-entry window complete records with.
    RecordCompletionHost *adifHost() override;
    bool darkWindows() const override;
    QString stationCallSign() const override;
    QColor linksColor() const override;
    void updateMainWindowTitle() override;
    void openUrlWithString(const QString &address) override;

    // BandPlanHost (logPath and beep are the panel's)
    QString bandPlansPath() const override;
    QString shippedDataFilesPath() const override;
    void shippedPlanInUse(const QString &fileName, const QString &reason) override;
    void contestListRefused(const QString &path, const QString &reason) override;
    bool radioHasModeString(const QString &mode) const override;
    QColor defaultTableTextColor() const override;

    // StationDisplayHost (the maps, compass, broadcasts and lookup report
    // answer as absent until they arrive)
    QColor unConfirmedColor() const override;
    QColor workedColor() const override;
    QColor confirmedColor() const override;
    QColor tableBlack() const override;
    bool vuccOnly() const override;
    // Read only when the VUCC table's lock is free: the display never waits.
    bool tryVuccSquare(const QString &square, std::optional<VuccSquareAward> *entry) override;
    std::optional<QString> summitName(const QString &code) override;
    std::optional<ParkAnswer> park(const QString &reference) override;
    QString distanceString(double kilometres) const override;
    void composeLookupReport(const DXSpotObject &spot) override;
    void googleEarth(const DXSpotObject &spot) override;
    void udpLookupReport(const DXSpotObject &spot) override;
    void lookupLocalTimeOrWeather(const DXSpotObject &spot, bool allowCache) override;
    QString diurnalEventStringForSpot(const DXSpotObject &spot) const override;
    QString mappedModeForString(const QString &mode) const override;
    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override;
    bool spotQualifiesForTable(const DXSpotObject &spot) override;
    // The display's copy raises the alarms; the stored spot takes them over.
    void checkSpotAlarms(const DXSpotObject &spot) override;
    void checkAlarmsAfterLookupSpot(const DXSpotObject &spot, const LookupController::StationStatus &status) override;
    void showQslPicForCall(const QString &baseCall, const QString &combinedCall, const QString &caption,
                           const QString &imageUrl, const QString &country, bool allowCache) override;

    // WholeCallResolver
    DxccPtr getDXCCFromCombinedCall(const QString &call) override;
    DxccPtr getDXCCException(const QString &call) override;
    bool validDXCCPrefix(const QString &part) override;
    bool suggestCqZone() const override;
    bool suggestItuZone() const override;

    // StationPicturesHost
    QString fullPicPath(const QString &call) const override;
    QImage currentCachedImageForCall(const QString &call, bool useOld) override;
    QImage createThumbnailForCall(const QString &call, const QImage &image) override;
    QImage decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                              const QString &cachePath, const QString &imageUrl, const QString &caption,
                              const QString &country) override;
    QImage flagImage(const QString &country, const QString &callSign) override;
    QImage textImage(const QString &text, const QRectF &bounds, double fontSize) override;

    // LookupCompletionHost (the DXCC name and the fill-ins answer as the
    // record completion does)
    QString getDXCCName(qint32 number) override;
    bool fillInQSOBandAndFrequency(QSOObject *qso) override;
    bool fillInMyStationDetails(QSOObject *qso) override;
    bool radioConnected() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    QString suggestCqZoneForCall(const QString &call) override;
    QString cqZoneForGrid(const QString &grid) override;
    QString ituZoneForGrid(const QString &grid) override;
    quint64 getCWop(const QString &call) override;
    CallGeolocPtr getGeoloc(const QString &call) override;
    CallGeolocPtr getGeolocBestMatch(const QString &call) override;
    ZipPtr getZip(const QString &code) override;
    CityPtr getCity(const QString &cityName, const QString &state, const QString &countryName) override;
    BearingPtr getBearing(const QString &call) override;
    bool doesLotw(const QString &call) override;
    bool isEqslAg(const QString &call) override;
    DxccPtr getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions) override;
    bool geolocateSpotIota(DXSpotObject *spot) override;
    std::optional<QString> iotaName(const QString &reference) override;
    double radioRxMhz() const override;
    QString radioMode() const override;
    QString radioBand() const override;
    int modeStringToNum(const QString &mode) const override;
    bool optionKeyDown() const override;
    void autoRotateToLatitude(double latitude, double longitude, const QString &band) override;
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) override;
    QString fullApplePlaceMarkPath(const QString &call) const override;
    bool cacheFileMissingOrOld(const QString &path, double days) const override;

private:
    void setUpCompletionWindows();
    void setUpSpeedLog();

    AppController &m_app;
    std::unique_ptr<RecordCompletionService> m_recordCompletion;
    std::unique_ptr<EntryPanelSettings> m_settings;
    std::unique_ptr<BandPlanController> m_bandPlan;
    // Made before the controller, whose after-log actions upload through it.
    std::unique_ptr<AppOnlineLogbooks> m_onlineLogbooks;
    std::unique_ptr<AppBulkEdit> m_bulkEdit;
    std::unique_ptr<AppLookup> m_lookup;
    std::unique_ptr<AppStationTime> m_stationTime;
    std::unique_ptr<AppCallbookUpdate> m_callbookUpdate;
    std::unique_ptr<LookupController> m_controller;
    std::unique_ptr<CompletionSettings> m_completionSettings;
    std::unique_ptr<CallCompletionDataSource> m_callCompletion;
    CallCompletionWindow *m_callCompletionWindow = nullptr; // a top-level tool window, deleted here
    std::unique_ptr<AppContestHelperHost> m_contestHelperHost;
    std::unique_ptr<LogCompletionDataSource> m_logCompletion;
    ContestHelperWindow *m_contestHelperWindow = nullptr; // a top-level tool window, deleted here
    EntryPanelView *m_view = nullptr; // owned by the main window's tab view
    // In the main window's radio and rotor tab view; it reads m_bandPlan.
    QPointer<QWidget> m_bandPlanPanel;
    EntryPanelPrefsPage *m_prefsPage = nullptr; // in the preferences window's tab view
    std::unique_ptr<StationPictures> m_pictures;
    std::unique_ptr<StationPictureWells> m_wells;
    SpeedLogWindow *m_speedLogWindow = nullptr; // a top-level window made at the first opening, deleted here
    QAction *m_startSpeedLogMenuItem = nullptr;
    // Presses and clicks of the wells, captions and address fields.
    std::unique_ptr<AppPictureCaptions> m_pictureCaptions;
    // Made at the first station sent, when the cache folder is known.
    std::unique_ptr<GoogleEarthSender> m_googleEarth;
};
