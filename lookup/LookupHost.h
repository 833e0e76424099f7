#pragma once

#include "lookup/LookupService.h"
#include "reference/dxcc.h"
#include "records/QSOList.h"

#include <QString>
#include <QtGlobal>
#include <limits>
#include <memory>
#include <optional>

class DXSpotObject;
class QSOObject;

// What the lookup subsystem needs of the program: the lookup settings, the
// reply-cache folders, the reference data, the entry panel's display and
// fields, the station and the follow-ups of a callbook update. The program
// answers it in app/; tests answer it with a fake.
//
// Unless marked "main thread", a call may come from any thread (the main
// thread, the lookup queue, the session's queue, the cluster's queues).
class LookupHost
{
public:
    using SpotRecord = std::shared_ptr<DXSpotObject>;
    // A position in degrees, north and east positive.
    struct Position
    {
        double latitude = 0.0;
        double longitude = 0.0;
    };
    // getCWop's answer for a call that is no member.
    static constexpr quint64 cwopNotFound = quint64(std::numeric_limits<qint64>::max());

    virtual ~LookupHost() = default;

    // ---- Settings ----
    virtual qint64 primaryServiceIndex() const = 0;
    virtual qint64 secondaryServiceIndex() const = 0;
    virtual QString username(qint64 service) const = 0;
    virtual QString password(qint64 service) const = 0;
    virtual bool includeCwop() const = 0;
    virtual bool suggestCq() const = 0;
    virtual bool suggestItu() const = 0;
    // The preference "use_cache_with_no_callbook".
    virtual bool useCacheWithNoCallbook() const = 0;
    // The host a callbook's requests go to (a setting); empty for the service's own.
    virtual QString serviceHost(qint64 service) const = 0;

    // ---- Reply caches ----
    // The service's reply-cache folder, ending in "/"; empty when it has none.
    virtual QString replyCacheFolder(qint64 service) const = 0;
    // The number of files the folder held when last counted.
    virtual quint64 replyCacheFileCount(qint64 service) const = 0;

    // ---- Reference data ----
    virtual bool isFellowUser(const QString &call) = 0;
    // The SKCC member number of the call, or "".
    virtual QString skccNumber(const QString &call) = 0;
    virtual quint64 getCWop(const QString &baseCall) = 0;
    // Fills the spot's prefix, entity and zone fields; none for a call of no entity.
    virtual DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) = 0;
    virtual QString cqZoneForGrid(const QString &grid) = 0;
    virtual QString ituZoneForGrid(const QString &grid) = 0;
    virtual std::optional<Position> geolocPosition(const QString &baseCall) = 0;
    virtual std::optional<Position> geolocBestMatchPosition(const QString &prefix) = 0;
    virtual std::optional<Position> bearingPosition(const QString &prefix) = 0;
    // The entry panel's quick geolocation of the spot.
    virtual bool fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city, const QString &state,
                                   const QString &dxccCountry) = 0;
    virtual int modeStringToNum(const QString &mode) = 0;

    // ---- Station ----
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;
    virtual double calculateDistanceFromMe(double latitude, double longitude) = 0;
    // Fills the spot's state from its position; waits for the answer.
    virtual void reverseGeolocateStateSynchronous(DXSpotObject &spot) = 0;
    // The county of the call's cached placemark (fresh for 60 days), or "".
    virtual QString cachedCounty(const QString &call) = 0;

    // ---- Display ----
    virtual void completeDisplayAndStoreSpot(const SpotRecord &spot) = 0;
    virtual void displaySpotOnScreen(const SpotRecord &spot) = 0;
    virtual void stopProgressAnimation() = 0;
    // Main thread, each of these.
    virtual void startProgressAnimation() = 0;
    virtual void setCallFields(const QString &call) = 0;
    virtual void setNotesFields(const QString &text) = 0;
    virtual void clearLogFields() = 0;
    virtual void showLocalTime(const QString &text) = 0;
    virtual void showLookupQueue(const QString &text) = 0;
    virtual void showRoundTrip(const QString &text) = 0;
    virtual void showStatus(const QString &text) = 0;
    virtual void stopPictureProgress() = 0;
    virtual void beep() = 0;
    virtual void showNotification(const QString &title, const QString &text) = 0;
    // The log's earlier contacts of the active tab's call.
    virtual void showPreviousContacts() = 0;

    // ---- The entry panel's fields (main thread) ----
    virtual QString activeCallSign() const = 0;
    virtual double panelMegahertz() const = 0;
    virtual QString panelBand() const = 0;
    virtual QString panelMode() const = 0;
    virtual QString dxdeButtonTitle() const = 0;

    // ---- Follow-ups of a callbook update ----
    // The lookup's record answers the logged contact.
    virtual void followUpAnswered(const QSORecord &qso, const QSOObject &record, FollowUp followUp) = 0;
    // The lookup ended without an answer for a contact of the update.
    virtual void followUpEndedWithoutAnswer(FollowUp followUp) = 0;
};
