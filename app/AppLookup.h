#pragma once

#include "lookup/CallbookLookups.h"
#include "lookup/LookupHost.h"

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>

class AppCallbookAccounts;
class AppController;
class AppCallbookUpdate;
class AppQRZLookup;
class EntryPanelSettings;
class LookupController;

// The lookup subsystem in the running program: makes the dispatcher, its
// caches and entry points over the entry panel's lookup queue, callbook
// session and not-found set, and answers its questions from the delegate,
// the panel's settings and fields. Made by AppEntryPanel after the panel
// woke; main thread.
class AppLookup : public LookupHost
{
public:
    AppLookup(AppController &app, LookupController &controller, EntryPanelSettings &settings);
    ~AppLookup() override;

    CallbookLookups &lookups() { return *m_lookups; }
    LookupDispatcher &dispatcher() { return m_lookups->dispatcher(); }
    LookupEntryPoints &entryPoints() { return m_lookups->entryPoints(); }
    // Where the answers of a callbook update's follow-ups go.
    void setCallbookUpdate(AppCallbookUpdate *update) { m_callbookUpdate = update; }
    // The last round-trip text, until the panel has a field for it.
    QString roundTrip() const { return m_roundTrip; }

    // LookupHost
    qint64 primaryServiceIndex() const override;
    qint64 secondaryServiceIndex() const override;
    QString username(qint64 service) const override;
    QString password(qint64 service) const override;
    bool includeCwop() const override;
    bool suggestCq() const override;
    bool suggestItu() const override;
    bool useCacheWithNoCallbook() const override;
    QString serviceHost(qint64 service) const override;
    QString replyCacheFolder(qint64 service) const override;
    quint64 replyCacheFileCount(qint64 service) const override;
    bool isFellowUser(const QString &call) override;
    QString skccNumber(const QString &call) override;
    quint64 getCWop(const QString &baseCall) override;
    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override;
    QString cqZoneForGrid(const QString &grid) override;
    QString ituZoneForGrid(const QString &grid) override;
    std::optional<Position> geolocPosition(const QString &baseCall) override;
    std::optional<Position> geolocBestMatchPosition(const QString &prefix) override;
    std::optional<Position> bearingPosition(const QString &prefix) override;
    bool fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city, const QString &state,
                           const QString &dxccCountry) override;
    int modeStringToNum(const QString &mode) override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    double calculateDistanceFromMe(double latitude, double longitude) override;
    void reverseGeolocateStateSynchronous(DXSpotObject &spot) override;
    QString cachedCounty(const QString &call) override;
    void completeDisplayAndStoreSpot(const SpotRecord &spot) override;
    void displaySpotOnScreen(const SpotRecord &spot) override;
    void stopProgressAnimation() override;
    void startProgressAnimation() override;
    void setCallFields(const QString &call) override;
    void setNotesFields(const QString &text) override;
    void clearLogFields() override;
    void showLocalTime(const QString &text) override;
    void showLookupQueue(const QString &text) override;
    void showRoundTrip(const QString &text) override;
    void showStatus(const QString &text) override;
    void stopPictureProgress() override;
    void beep() override;
    void showNotification(const QString &title, const QString &text) override;
    void showPreviousContacts() override;
    QString activeCallSign() const override;
    double panelMegahertz() const override;
    QString panelBand() const override;
    QString panelMode() const override;
    QString dxdeButtonTitle() const override;
    void followUpAnswered(const QSORecord &qso, const QSOObject &record, FollowUp followUp) override;
    void followUpEndedWithoutAnswer(FollowUp followUp) override;

private:
    // The callbook choices and credentials, copied on the main thread when
    // the panel's preferences load or change: the dispatcher reads them on
    // the lookup queue, and the preferences are the main thread's.
    struct Choices
    {
        qint64 primary = 0;
        qint64 secondary = 0;
        QHash<qint64, QString> usernames;
        QHash<qint64, QString> passwords;
    };
    void takeChoices();
    Choices choices() const;

    AppController &m_app;
    LookupController &m_controller;
    const EntryPanelSettings &m_settings;
    AppCallbookUpdate *m_callbookUpdate = nullptr;
    QString m_roundTrip;
    // Before the lookups: their clients ask it until they are gone.
    std::unique_ptr<AppQRZLookup> m_qrz;
    // Before the lookups: the clients that log in use it until they go.
    std::unique_ptr<AppCallbookAccounts> m_accounts;
    std::unique_ptr<CallbookLookups> m_lookups;
    mutable std::mutex m_choicesMutex;
    Choices m_choices;
};
