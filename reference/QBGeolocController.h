#pragma once

#include "core/Setting.h"
#include "platform/NamedLock.h"
#include "reference/GeolocHost.h"
#include "reference/call_geoloc.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The approximate position of a station from its call sign: exactly, from a
// table of known calls, or by the calls that share the most leading
// characters with it. The table is read from the enciphered file
// geoloc_01.dtz, built aside and swapped in whole, so a failed or damaged
// reload leaves the previous table in place and readers never see half of one.
// A damaged or cut-short copy in the data folder gives way to the shipped
// copy, and the host is told.
class QBGeolocController
{
public:
    static constexpr const char *tableFileName = "geoloc_01.dtz";
    // Two candidates further apart than this say nothing about the position.
    static constexpr double candidateSpreadKm = 500.0;

    // The key setting opens the table file; it must outlive the controller.
    QBGeolocController(GeolocHost *appDelegate, const Setting<QString> &dataFileKey);
    QBGeolocController(const QBGeolocController &) = delete;
    QBGeolocController &operator=(const QBGeolocController &) = delete;

    // Reads the table file and replaces the table; runs on the caller's
    // thread. False, with the previous table kept, on any failure.
    bool loadGeoloc();

    CallGeolocPtr getGeoloc(const QString &call);
    CallGeolocPtr getGeolocBestMatch(const QString &call);

    // Leading characters the two texts share (both at least two long).
    static int matchCountFindPrefix(const QString &prefix, const QString &call);
    // The record whose distance from 0,0 occurs most often; the first wins ties.
    static CallGeolocPtr voterStatisticalMode(const QList<CallGeolocPtr> &records);
    static int voteAppearsCount(const QList<CallGeolocPtr> &records, double kmFromZero);
    // Haversine distance on a sphere of radius 6371.0 km.
    static double greatCircleKm(double latitude1, double longitude1, double latitude2, double longitude2);

    // Checks a downloaded table against the size and SHA-256 digest (hex)
    // published with it, and that it deciphers into a usable table; only then
    // stores it as the data folder's copy, replacing the old file at once.
    // The caller reloads with loadGeoloc afterwards.
    bool installDownloadedTable(const QByteArray &bytes, qint64 expectedSize, const QByteArray &expectedSha256Hex,
                                QString *error);

    qsizetype count() const { return m_recordCount.load(); }
    NamedLock &geoloc_lock() { return m_geolocLock; }

    bool dev_debug() const { return m_devDebug.load(); }
    void setDev_debug(bool on) { m_devDebug = on; }
    bool dev_debug_verbose() const { return m_devDebugVerbose.load(); }
    void setDev_debug_verbose(bool on) { m_devDebugVerbose = on; }

private:
    struct Table
    {
        QHash<QString, CallGeolocPtr> byCall;
        QList<CallGeolocPtr> inFileOrder;
    };
    using TablePtr = std::shared_ptr<const Table>;

    // One copy of the table file; none (logged) when it cannot be read or used.
    std::optional<Table> readTable(const QString &path);
    // Deciphers, decompresses and parses table-file bytes; none (logged) on failure.
    std::optional<Table> decodeTable(const QByteArray &fileBytes, bool resolveExceptions);
    std::shared_ptr<call_geoloc> recordFromLine(const QString &line) const;
    TablePtr currentTable(const char *method);
    CallGeolocPtr bestMatchIn(const Table &table, const QString &call) const;

    GeolocHost *m_appDelegate;
    const Setting<QString> &m_dataFileKey;
    std::atomic<bool> m_devDebug{false};
    std::atomic<bool> m_devDebugVerbose{false};
    NamedLock m_geolocLock;
    // Guarded by m_geolocLock; the table itself is never changed once stored.
    TablePtr m_table;
    // Lets the lookups give up on an empty table without taking the lock.
    std::atomic<qsizetype> m_recordCount{0};
};
