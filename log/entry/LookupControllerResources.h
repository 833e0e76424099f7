#pragma once

#include "core/QBMegahertzFormatter.h"
#include "log/entry/LookupCounters.h"
#include "platform/DispatchQueue.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <array>
#include <memory>
#include <mutex>

class URLSession;

// The entry panel's serial queues, one per kind of job, in their order of
// creation. Each is labelled "com.quenbrysoftware.vlmr_" + name + "_queue".
enum class LookupQueue {
    lookup_update_internet_files, // no job uses it
    lookup_mark_selected,         // bulk field edit of selected contacts
    lookup_select_duplicates,     // selecting duplicate contacts
    lookup_upload_to_clublog,     // Club Log uploads and deletes
    lookup_upload_to_eqsl,        // eQSL uploads
    lookup_download_from_eqsl,    // eQSL confirmation downloads
    lookup_lookup,                // callbook lookups and the steps of the callbook update
    lookup_qsl_image_download,    // QSL and station picture downloads
    lookup_screen,                // screening of a spot for display
    lookup_update,                // start of the callbook update of selected contacts
    cache,                        // callbook cache work of the spot display
    upload_to_qrz,                // QRZ Logbook uploads
    download_from_qrz,            // QRZ Logbook downloads
    upload_to_lotw,               // LoTW uploads
    download_from_lotw,           // LoTW confirmation downloads
    upload_to_hrdlog,             // HRDLOG uploads
    lookup_dup,                   // the duplicate light
};
inline constexpr int lookupQueueCount = int(LookupQueue::lookup_dup) + 1;

// A set of texts shared by the panel's queues (failed picture addresses,
// calls a callbook did not find): each call takes the set's own lock.
class SharedTextSet
{
public:
    void insert(const QString &text);
    void remove(const QString &text);
    bool contains(const QString &text) const;
    void clear();
    QSet<QString> snapshot() const;

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_texts;
};

// What the entry panel makes once when it wakes and keeps for the run: its
// queues, its three network sessions, its date and number formatters, the
// agent identification the callbook clients send, and the sets its lookups
// share. Created on the main thread; queues, sessions and sets are safe to
// use from any queue.
class LookupControllerResources
{
public:
    // Request and resource time-outs of the three sessions, in seconds.
    struct SessionTimeouts
    {
        int request;
        int resource;
    };
    static constexpr SessionTimeouts shortTimeouts{10, 15};
    static constexpr SessionTimeouts mediumTimeouts{30, 45};
    static constexpr SessionTimeouts longTimeouts{60, 90};

    // version: the program's version, for the agent identification.
    explicit LookupControllerResources(const QString &version);
    ~LookupControllerResources();
    LookupControllerResources(const LookupControllerResources &) = delete;
    LookupControllerResources &operator=(const LookupControllerResources &) = delete;

    static QString queueLabel(LookupQueue which);
    const DispatchQueuePtr &queue(LookupQueue which) const { return m_queues[size_t(which)]; }

    URLSession &qb_session() const { return *m_qbSession; }
    URLSession &qb_medium_timeout_session() const { return *m_qbMediumTimeoutSession; }
    URLSession &qb_long_timeout_session() const { return *m_qbLongTimeoutSession; }

    // "Vellumar_V" + the program's version.
    const QString &agentString() const { return m_agentString; }

    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm" in UTC, whatever the desktop's locale.
    static QString utcYMD(const QDateTime &moment);
    static QString utcYMDHM(const QDateTime &moment);
    // A lookup's round-trip time in the operator's locale: grouped, at most
    // one decimal, cut (not rounded) toward zero.
    static QString formatRoundTripTime(double seconds);
    // Shared by the frequency fields of both tabs.
    const QBMegahertzFormatter &megahertzFormatter() const { return m_megahertzFormatter; }

    SharedTextSet &failedImageUrls() { return m_failedImageUrls; }
    SharedTextSet &callsNotFound() { return m_callsNotFound; }
    // What the lookups count and the panel's hit-rate field shows.
    LookupCounters &lookupCounters() { return m_lookupCounters; }

private:
    std::array<DispatchQueuePtr, lookupQueueCount> m_queues;
    std::unique_ptr<URLSession> m_qbSession;
    std::unique_ptr<URLSession> m_qbMediumTimeoutSession;
    std::unique_ptr<URLSession> m_qbLongTimeoutSession;
    QString m_agentString;
    QBMegahertzFormatter m_megahertzFormatter;
    SharedTextSet m_failedImageUrls;
    SharedTextSet m_callsNotFound;
    LookupCounters m_lookupCounters;
};
