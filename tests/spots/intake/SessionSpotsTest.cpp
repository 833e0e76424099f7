/*
 * Follows the list of spots through saving at quit and loading at the next start. save() and
 * load() start the store's work and then settle, so that what runs on its queues is finished
 * before a test looks. restart() swaps in a new store, while the host, the clock and the data
 * folder carry on as the surroundings of the next run. Other tests put damaged or oversized files
 * in place of the saved one and check the list, the log and the calls the host recorded.
 */
#include "tests/spots/intake/SpotStoreFixture.h"

#include "core/ArchiveFiles.h"
#include "spots/intake/SpotArchiveFiles.h"
#include "tests/support/LogCapture.h"

#include <QCborArray>
#include <QFile>

namespace {

class SessionSpotsTest : public SpotStoreFixture
{
protected:
    QString sessionFile() const { return host.dataFolder + QStringLiteral("/dxcluster_spots_033.plist"); }

    void save()
    {
        store->saveSessionsSpots();
        settle();
        ASSERT_TRUE(host.sessionSpotsSaved);
    }
    void load()
    {
        store->loadSessionSpots();
        settle();
    }
    // The next run: a new store over the same data folder.
    void restart()
    {
        // The calls are cleared after the swap, so counts cover the new run only and include
        // nothing from the old store.
        store = makeStore();
        host.clearCalls();
    }
    void writeBytes(const QByteArray &bytes)
    {
        QFile file(sessionFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void resizeFile(qint64 bytes)
    {
        // Opening empties the file and resize then grows it with zero bytes, so large sizes can be
        // tested without building that much data.
        QFile file(sessionFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(bytes));
    }
    int panelsShown() const { return host.countStartingWith(QStringLiteral("showProgress:")); }

    // The index serves as both call sign and age in seconds: K0AB is new, K3000AB is 3000 seconds
    // old. Even the largest list used here stays under the hour after which spots age out.
    static SpotsArray telnetSpots(int count)
    {
        SpotsArray spots;
        for (int i = 0; i < count; ++i)
            spots.append(makeSpot(QStringLiteral("K%1AB").arg(i), DXSpotObject::OriginTelnet, i));
        return spots;
    }
};

// Quit and start again: the list comes back in its order without the own
// station, the worked status is recomputed a second later, and the spots
// age only at the next pass.
TEST_F(SessionSpotsTest, SavedListComesBackAtTheNextStart)
{
    store->addSpotToList(makeSpot(QStringLiteral("DL1ABC"), DXSpotObject::OriginTelnet, 3000), false);
    store->addSpotToList(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet, 10), false);
    settle();
    fill({makeSpot(QStringLiteral("N0CALL"), DXSpotObject::OriginOwnStation)});
    save();
    EXPECT_EQ(panelsShown(), 0);

    restart();
    LogCapture log;
    load();
    // K1ABC, the newer spot and the last one added, comes first; N0CALL was in the list when it
    // was saved but is missing now.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("DL1ABC")}));
    EXPECT_EQ(host.count(QStringLiteral("databaseChanged:loadSessionSpots@1000ms")), 1);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadSessionSpots:2 spots loaded from last session (")));

    // The ages are now 3000 + 700 = 3700 seconds for DL1ABC and 10 + 700 = 710 for K1ABC, so
    // exactly one spot is over 3600.
    clock.advanceSeconds(700); // DL1ABC is now past the hour
    EXPECT_EQ(stored().size(), 2) << "restored spots wait for the next ageing pass";
    EXPECT_EQ(age(), 1);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("K1ABC")});
}

TEST_F(SessionSpotsTest, SaveShowsTheProgressPanelAbove3000Spots)
{
    // Tests both sides of the limit: 3000 spots save silently and 3001 bring up the panel, which
    // must also be hidden again.
    for (const auto &[count, panel] : {std::pair{3000, false}, std::pair{3001, true}}) {
        SCOPED_TRACE(count);
        restart();
        fill(telnetSpots(count));
        save();
        EXPECT_EQ(panelsShown(), panel ? 1 : 0);
        EXPECT_EQ(host.count(QStringLiteral("hideProgress")), panel ? 1 : 0);
        // A fresh store, so the spots counted below must have come from the file and not from
        // memory.
        restart();
        load();
        EXPECT_EQ(stored().size(), count);
    }
}

TEST_F(SessionSpotsTest, LoadShowsTheProgressPanelAbove6MiB)
{
    // 6 MiB is 6 * 1024 * 1024 = 6291456 bytes; a file of exactly that size shows no panel and one
    // more byte does. The contents are zeros, not a list of spots, so the panel depends on the
    // size alone and must be hidden even when nothing is loaded.
    for (const auto &[bytes, panel] : {std::pair{6291456LL, false}, std::pair{6291457LL, true}}) {
        SCOPED_TRACE(bytes);
        resizeFile(bytes);
        host.clearCalls();
        load();
        EXPECT_EQ(host.calls().contains(QStringLiteral("showProgress:Loading Session Spots")), panel);
        EXPECT_EQ(host.count(QStringLiteral("hideProgress")), panel ? 1 : 0);
    }
}

TEST_F(SessionSpotsTest, EmptyListAtQuitDeletesTheFile)
{
    // Puts a file from an earlier run in place. If an empty list left it there, the next start
    // would bring back spots that are long gone.
    writeBytes("older run");
    LogCapture log;
    save();
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_TRUE(log.contains(QStringLiteral("saveSessionsSpots:0 spots saved from this session")));

    load();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("decodeObjectAtPath: No file at path:")));
    EXPECT_EQ(host.countStartingWith(QStringLiteral("databaseChanged")), 0);
}

// A file that cannot be used leaves the spots already stored, and says why.
TEST_F(SessionSpotsTest, UnusableFileKeepsTheList)
{
    // Saves a real list first, because the truncated case needs the first half of a valid file.
    fill(telnetSpots(2));
    save();
    QFile saved(sessionFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray whole = saved.readAll();
    saved.close();
    QCborMap notASpot;
    notASpot.insert(QStringLiteral("$class"), QStringLiteral("user_location"));

    // The start of the log line tells which stage refused the file: "decode" is the reader,
    // "loadSessionSpots: " the store itself. One byte over maxSessionSpotsBytes is turned away by
    // the store. An empty text means either stage may report it, as for the foreign object.
    const struct
    {
        const char *name;
        std::function<void()> make;
        QString logged; // how the line the reader logged begins
    } cases[] = {
        {"missing", [&] { QFile::remove(sessionFile()); }, QStringLiteral("decodeObjectAtPath: No file at path:")},
        {"truncated", [&] { writeBytes(whole.left(whole.size() / 2)); }, QStringLiteral("decode")},
        {"another version", [&] { writeBytes(QByteArray("bplist00") + QByteArray(64, '\x01')); },
         QStringLiteral("decode")},
        {"not a list", [&] { ASSERT_TRUE(encodeObject(QCborValue(QStringLiteral("spots")), sessionFile())); },
         QStringLiteral("loadSessionSpots: ")},
        {"foreign object", [&] { ASSERT_TRUE(encodeObject(QCborArray{notASpot}, sessionFile())); }, QString()},
        {"100 MB", [&] { resizeFile(100LL * 1024 * 1024); }, QStringLiteral("decode")},
        {"larger than any session", [&] { resizeFile(SpotStore::maxSessionSpotsBytes + 1); },
         QStringLiteral("loadSessionSpots: ")},
    };
    restart();
    // The stored spot differs from the two in the saved file, so a load that replaced or extended
    // the list would be noticed.
    fill({makeSpot(QStringLiteral("G3XYZ"), DXSpotObject::OriginTelnet)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        host.clearCalls();
        LogCapture log;
        load();
        EXPECT_EQ(stored(), QStringList{QStringLiteral("G3XYZ")});
        // contains no fixed expectation for the case without a text: either prefix will do, but
        // some line must have been logged.
        const bool logged = c.logged.isEmpty()
            ? log.hasLineStartingWith(QStringLiteral("decode")) || log.hasLineStartingWith(QStringLiteral("loadSessionSpots: "))
            : log.hasLineStartingWith(c.logged);
        EXPECT_TRUE(logged) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(host.countStartingWith(QStringLiteral("databaseChanged")), 0);
    }
}

// Stamps far in the past age out at the first pass; stamps more than 23 hours
// ahead are moved back a day.
TEST_F(SessionSpotsTest, RestoredStampsFromLongAgoOrFarAheadAreAgedNormally)
{
    auto old = makeSpot(QStringLiteral("K1OLD"), DXSpotObject::OriginTelnet);
    old->timestamp = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    // A negative age puts the stamp 50 hours ahead. Moved back one day it is still 26 hours ahead,
    // so this spot survives the pass that removes the one from 1970.
    auto ahead = makeSpot(QStringLiteral("K1NEW"), DXSpotObject::OriginTelnet, -50 * 3600.0);
    fill({old, ahead});
    save();
    restart();
    load();
    // Both spots return, so loading itself does not filter by age; that is left to the ageing
    // pass.
    ASSERT_EQ(stored().size(), 2);
    // Capturing starts after the load, so the line about K1NEW has to come from the ageing pass.
    LogCapture log;
    EXPECT_EQ(age(), 1);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("K1NEW")});
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("ageSpots:[K1NEW] is more than 23 hours in the future")));
}

} // namespace
