/*
 * Stands in for the delegate of the spot store and writes down what it is told as short texts,
 * "name" or "name:call sign". A test sets the answer fields, drives the store, waits for its
 * queues and then reads the texts back with calls() or the counting helpers. Index, purged keys
 * and users are kept beside the texts for checks of their contents. One mutex guards everything
 * recorded; the answer fields are outside it, so those that are not atomic should be set while no
 * queue is reading them.
 */
#pragma once

#include "records/DXSpotObject.h"
#include "spots/intake/SpotStoreHost.h"

#include <QStringList>
#include <atomic>
#include <mutex>

// Records what the spot store asks of the delegate, in order; answers from
// its fields. Calls come from the store's queues and the main thread.
class FakeSpotStoreHost : public SpotStoreHost
{
public:
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Clears the call texts only. The index, purged keys, user set and saved flag keep their
    // values, so they may stem from before the clearing.
    void clearCalls()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // The calls of the store's own queue and the main thread, without the
    // band-map index's, which runs on its own queue and interleaves freely.
    QStringList callsBesideTheIndex() const
    {
        QStringList kept;
        // Drops "calculation:1", "calculation:0" and "index"; the other entries keep their
        // relative order, so a test can compare the whole list.
        for (const QString &call : calls())
            if (!call.startsWith(QLatin1String("calculation")) && call != QLatin1String("index"))
                kept.append(call);
        return kept;
    }
    // Matches the whole text: count("history") does not find "history:K1ABC". Use
    // countStartingWith for entries that carry a call sign, delay or other detail.
    int count(const QString &call) const { return int(calls().count(call)); }
    int countStartingWith(const QString &prefix) const
    {
        int n = 0;
        for (const QString &call : calls())
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
    SpotIndexSets index() const
    {
        std::lock_guard lock(m_mutex);
        return m_index;
    }
    QStringList purged() const
    {
        std::lock_guard lock(m_mutex);
        return m_purged;
    }

    std::atomic<bool> shutting{false};
    double latitude = 42.0;
    double longitude = -71.0;
    std::shared_ptr<DXSpotObject> selected;
    QStringList picturesInUse;
    std::atomic<bool> calculationRunning{false};
    std::atomic<bool> sessionSpotsSaved{false};
    QString dataFolder;
    QString shippedFolder;
    bool qualifiesForTable = true;
    bool qualifiesForPanadapter = true;

    bool shuttingDown() const override { return shutting; }
    double stationLatitude() const override { return latitude; }
    double stationLongitude() const override { return longitude; }
    std::shared_ptr<DXSpotObject> selectedSpot() const override { return selected; }
    void addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot) override { add("history", spot); }
    void spotAgedOut(const std::shared_ptr<DXSpotObject> &spot) override { add("agedOut", spot); }
    bool thumbnailInUse(const QString &baseCall) override { return picturesInUse.contains(baseCall); }
    void purgeCachedThumbnailsWithKeys(const QStringList &keys) override
    {
        // Keys add up over several purges and leave no entry in the call list, so check them
        // through purged().
        std::lock_guard lock(m_mutex);
        m_purged += keys;
    }
    void setTimeOfLastSpotAgeCheck(const QDateTime &) override { add("ageCheck"); }
    bool bandMapCalculationRunning() const override { return calculationRunning; }
    // Records the change but leaves calculationRunning alone. What bandMapCalculationRunning
    // answers is decided by the test, not by the store's own announcements.
    void setBandMapCalculationRunning(bool running) override { add(running ? "calculation:1" : "calculation:0"); }
    void setSpotIndex(const SpotIndexSets &sets) override
    {
        // Sets and entry are stored under one lock, so whoever sees "index" in the list also finds
        // the sets that came with it. The entry is appended directly because add() would lock the
        // same non-recursive mutex again and deadlock.
        std::lock_guard lock(m_mutex);
        m_index = sets;
        m_calls.append(QStringLiteral("index"));
    }
    void setSessionSpotsSaved(bool saved) override { sessionSpotsSaved = saved; }

    void mapSpotsChanged() override { add("mapSpotsChanged"); }
    void countAlarms() override { add("countAlarms"); }
    void reloadClusterSpotsData() override { add("reloadClusterSpotsData"); }
    void reloadShownSpotViews() override { add("reloadShownSpotViews"); }
    void showSpotAllPanels(const std::shared_ptr<DXSpotObject> &spot) override { add("showSpotAllPanels", spot); }
    bool spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &) override { return qualifiesForTable; }
    bool spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &) override { return qualifiesForPanadapter; }
    void sendSpotToPanadapters(const std::shared_ptr<DXSpotObject> &spot) override { add("panadapters", spot); }
    void spotStored(const std::shared_ptr<DXSpotObject> &spot) override { add("spotStored", spot); }
    QString dataPath() const override { return dataFolder; }
    QString shippedDataFilesPath() const override { return shippedFolder; }
    void setRegisteredUsersSet(const QSet<QString> &users) override
    {
        // As with the index, users and entry change together under one lock, without going through
        // add().
        std::lock_guard lock(m_mutex);
        m_users = users;
        m_calls.append(QStringLiteral("registeredUsers"));
    }
    QSet<QString> registeredUsers() const
    {
        std::lock_guard lock(m_mutex);
        return m_users;
    }
    // The temporary behind qPrintable lives until the end of the statement, and add() copies the
    // text before that. It is read back as Latin-1, so keep these labels ASCII.
    void showProgressPanel(const QString &text) override { add(qPrintable(QStringLiteral("showProgress:") + text)); }
    void hideProgressPanel() override { add("hideProgress"); }
    // The delay is recorded, not waited out.
    void databaseChangedAfter(std::chrono::milliseconds delay, const QString &sender) override
    {
        // A delay of one second from loadSessionSpots is recorded as
        // "databaseChanged:loadSessionSpots@1000ms", which lets a test check sender and delay with
        // one comparison.
        add(qPrintable(QStringLiteral("databaseChanged:%1@%2ms").arg(sender).arg(delay.count())));
    }
    void reloadTables() override { add("reloadTables"); }
    FilteredSpotList *filteredSpotList() override { return filtered; }
    // The spot table's list, when a test hands one.
    FilteredSpotList *filtered = nullptr;
    void spotsCleared(bool allSpots) override { add(allSpots ? "spotsCleared:all" : "spotsCleared:lookup"); }

private:
    // With a spot the entry becomes, for example, "history:K1ABC". The call sign is copied at that
    // moment, so later changes to the spot do not alter the record.
    void add(const char *name, const std::shared_ptr<DXSpotObject> &spot = nullptr)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(spot ? QStringLiteral("%1:%2").arg(QLatin1String(name), spot->combinedCallsign)
                            : QString::fromLatin1(name));
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
    SpotIndexSets m_index;
    QStringList m_purged;
    QSet<QString> m_users;
};
