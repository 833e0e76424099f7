#pragma once

#include "core/RejectedPrefixes.h"
#include "log/store/LogBusyToken.h"
#include "log/store/QSOFieldMapCache.h"
#include "records/QSOList.h"
#include "reference/bearing.h"
#include "reference/call_geoloc.h"
#include "reference/LocationLists.h"
#include "reference/Park.h"
#include "reference/Summit.h"
#include "reference/city.h"
#include "reference/dxcc.h"
#include "reference/skcc.h"
#include "reference/zip.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <mutex>
#include <optional>

class AppController;
class DXSpotObject;
struct SpotWorkedStatus;

// The delegate's facade to the log controller, the reference data, the
// call-sign geolocation and the entry panel: each operation under the name
// the program and the scripting suite use, sent to the one controller that
// owns the data, with the few waits and tests the delegate adds itself.
// AppController inherits it, so these are the delegate's own names. Forwards
// run on the caller's thread; a controller that is not there answers nothing.
class AppLogFacade
{
public:
    explicit AppLogFacade(AppController &app);
    AppLogFacade(const AppLogFacade &) = delete;
    AppLogFacade &operator=(const AppLogFacade &) = delete;

    // ---- The log controller ----
    bool addRecord(const QSORecord &qso, bool sortAndReloadTable);
    quint32 fastWorkedStatusForState(const SpotWorkedStatus *spot) const;
    QSORecord findExactQSOInLog(const QSOObject *qso, bool verbose, double matchRangeMinutes) const;
    std::optional<QSOList> getQualifiedLogSnapShot() const;
    QSOList getQualifiedLogArrayPointer() const;
    qsizetype getQualifiedLogArrayCount() const;
    QSOList getFullLogArrayPointer() const;
    // Nothing for an empty list; else waits up to 5 s for the log
    // (isLogBusyTimeout) and answers nothing when it stays unusable.
    std::optional<QSOList> getFullLogSnapShot();
    std::optional<QSOList> getFindLogSnapShot();
    QSOList workedTodayArray() const;
    bool dataFromFindArray() const;
    bool dataBaseBusy() const;
    bool dataBaseOpen() const;
    // The busy mark: one compare-and-exchange on the log's token, so of two
    // jobs asking at once exactly one gets a valid token (yes); the other an
    // empty one (no). unlockDatabase gives the token back.
    LogBusyToken lockDatabase();
    bool unlockDatabase(const LogBusyToken &token);
    void cancelSearchAndDeselect();
    // The log table: its selection, the QSL stamp of the selected contacts,
    // the log search of the search field.
    QSOList selectedQSOs() const;
    void deSelectQSOinTable(const QSORecord &qso);
    void deselectAllQSOs();
    void tagQSLSentReceived(int kind, const QString &stamp);
    void findCallInLog();
    // Selects the shown contacts of these calls that are confirmed.
    void selectConfirmedCallsInLog(const QSet<QString> &calls);
    // Applies an ADIF confirmation file to the log (a job on the log's
    // confirm queue); false when nothing was queued.
    bool confirmAdif(const QString &path, QString *refusal = nullptr);
    bool checkAwardGains() const;
    // Whether the log is still closed or busy after waiting up to the
    // seconds: at once when it is open and free; otherwise polls every
    // millisecond until it is open, free and no award is computed.
    bool isLogBusyTimeout(double seconds);
    // Tests: what one poll of the wait does instead of sleeping 1 ms.
    void setLogWaitPause(std::function<void()> pause);
    // The scripting command that reloads the log; answers yes.
    bool reloadLog();
    // Whether any award computation is under way.
    bool awardsCalculating() const;

    // ---- Reference data and geolocation ----
    DxccPtr getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions);
    DxccPtr getDXCCFromCombinedCall(const QString &call);
    QString getDXCCPrefixList(qint32 number);
    qsizetype getDXCCByName(const QString &name);
    QString getContinentForDXCC(qint32 number);
    bool validDXCCPrefix(const QString &text);
    QString suggestCqZoneForCall(const QString &call);
    void loadClubLogCountries();
    SkccPtr getSkcc(const QString &call);
    quint64 getCWop(const QString &call);
    bool doesLotw(const QString &call);
    bool isEqslAg(const QString &call);
    QString getParkName(const QString &text);
    ParkPtr getPark(const QString &text);
    SummitPtr getSummit(const QString &code);
    int fastSotaStatus(const QString &code);
    BearingPtr getBearing(const QString &call);
    ZipPtr getZip(const QString &code);
    CityPtr getCity(const QString &cityName, const QString &state, const QString &countryName);
    // The country list once it is loaded, else nothing.
    std::shared_ptr<const LocationLists::CountryList> getCountries();
    CallGeolocPtr getGeoloc(const QString &call);
    CallGeolocPtr getGeolocBestMatch(const QString &call);
    // Sets every continent's worked and confirmed count to 0.
    void zeroContinents();
    // 0 none, 1 worked, 2 worked and confirmed, by the spot's continent.
    quint32 fastContinentStatus(const SpotWorkedStatus &spot) const;
    bool validDXCCCallSign(const QString &call);
    static bool isZipCode(const QString &text);
    // Reads the rejected-prefix file of the data folder into the shared set.
    void loadRejectedPrefixes();
    RejectedPrefixes::Snapshot rejectedPrefixes() const;
    static double fractionalJulianDate();

    // ---- The entry panel ----
    QString activeCallSign() const;
    QDateTime lastQSO() const;
    void manualFrequencyChange(const QString &megahertz, const QString &mode);
    void modeHasChanged(const QString &mode);
    void displayQSOImmediate(const QSORecord &qso);
    // Shows the contact and marks screenDisplayingQSO for 5 s.
    void displayQSO(const QSORecord &qso);
    double qsosPerMinute() const;
    bool modeDupes() const;
    bool bandDupes() const;
    double autoLookupTime() const;
    bool hrdLogInUse() const;
    bool clubLogInUse() const;
    bool eqslInUse() const;
    bool lotwInUse() const;
    bool qrzLogInUse() const;
    // The band plan's answers (any thread): band number (0 outside every
    // segment), mode ("???"), both at once, and the band limits (0.0 unknown).
    int frequencyToBandNumeric(double megahertz) const;
    QString frequencyToMode(double megahertz) const;
    bool frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const;
    double getBandLowerLimit(const QString &band) const;
    double getBandUpperLimit(const QString &band) const;
    bool getBandLimits(const QString &band, double *lower, double *upper) const;
    // The scripting command that logs the panel's contact; answers yes.
    bool logQSO();

    // ---- Look-ups and spot checks of the entry panel ----
    using SpotRecord = std::shared_ptr<DXSpotObject>;
    // delayedLookup when delayed, else lookupSpot.
    void requestLookup(const SpotRecord &spot, bool allowCache, bool delayed);
    bool cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age, bool display,
                                 int followUp, const QSORecord &qsoToUpdate);
    void lookUpReporter(const SpotRecord &spot);
    void lookupThisCall(const QString &call);
    QString diurnalEventStringForSpot(const DXSpotObject &spot) const;
    void checkSpotAlarms(const SpotRecord &spot);
    // Splits the call into the spot's base call and prefix call and names its
    // entity through the one whole-call resolution; none for an empty call,
    // a call without identifying prefix, or one that resolves to none.
    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call);
    bool fastGeoLocateSpot(const SpotRecord &spot, const QString &zip, const QString &city, const QString &state,
                           const QString &dxccCountry);

    // ---- Control operations of scripts and other programs ----
    // Looks the call up as a new contact; answers yes.
    bool lookupQSO(const QString &call);
    bool ExportADIFCommand(const QString &path, const QDateTime &startDate, const QDateTime &endDate,
                           bool stampQSLSent, QString *refusal = nullptr);
    void SetVFOLoggingOffsetCommand(const QString &offset);
    // The entry panel's fields, each logged first.
    void setRstSent(const QString &text);
    void setRstReceived(const QString &text);
    void setRCVD(const QString &text);
    void setGRID(const QString &text);
    void setNOTE(const QString &text);
    void setPOWER(const QString &text);
    void setLogTimeOn(const QDateTime &date);
    void setLogTimeOff(const QDateTime &date);
    void lotwConfirmations();
    void eqslConfirmations();
    // One ADIF record from another program: added, then completed; false
    // (after an alert for an empty record) when nothing was added.
    bool importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress);
    // The log controller's import of one record: the added contact or none.
    QSORecord importADIFRecordToLog(const QString &record, bool sortAndReload, bool withAddress);
    // The park named in an incoming contact's comments, put into the log's
    // contact under the list's lock; true when the contact changed.
    bool completeIncomingPark(const QSORecord &qso);
    // A contact another program logged: the entry fields are cleared, a park
    // its comments name completes it, the callbook follow-up completes it
    // further; then it is saved, the table reloads, the after-log actions
    // run and the log's change is announced.
    void processIncomingLoggedQSO(const QSORecord &qso);
    // A contact from a WSJT-X QSO Logged message: the station's own details
    // filled in, added to the log, then completed as above. False without one.
    bool logWSJTQSO(const QSORecord &qso);
    // One ADIF record from WSJT-X, JTDX or JS8Call: imported and completed as
    // above; false when it has no end-of-record tag or the log refused it.
    bool importWSJTADIFRecord(const QString &record);
    // One tab-delimited line as in log.dat; true when it was stored.
    bool logString(const QString &line);
    // The contacts the log table shows, each a map of its fields, copied
    // under the log's lock so the caller never holds the live records.
    QList<QVariantMap> qsoArrayFieldMaps() const;
    static QVariantMap fieldMap(const QSOObject &qso);

    // ---- Scripting ----
    // The ten application properties the scripting layer reads through the
    // delegate; asking refreshes qso_array first.
    static const QStringList &scriptingKeys();
    bool delegateHandlesKey(const QString &key);
    // The array the log table showed at the last key query.
    QSOList qso_array() const;

private:
    AppController &m_app;
    std::function<void()> m_logWaitPause;
    mutable std::mutex m_qsoArrayMutex;
    QSOList m_qsoArray;
    mutable QSOFieldMapCache m_fieldMapCache;
};
