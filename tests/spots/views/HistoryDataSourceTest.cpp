/*
 * Drives the spot history through adding, skimmer and repeat checks, ageing, searching, saving and
 * loading, using a manual clock and a temporary folder. The history works on its own queue and
 * reports on the main one, so a test adds spots, settles both queues and then reads the published
 * snapshot. A restart is imitated by shutting one source down and building another on the same
 * folder. The details text is tested on its own, with just a spot and the fake host.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotArchiveFiles.h"
#include "spots/views/HistoryDataSource.h"
#include "spots/views/HistoryDetailsText.h"
#include "spots/views/SpotHistorySettings.h"
#include "tests/spots/views/FakeSpotHistoryHost.h"
#include "tests/support/TestWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A fixed moment in UTC, so that ages and printed times do not depend on the day or the time zone
// of the machine.
const QDateTime kHistoryNoon{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

std::shared_ptr<DXSpotObject> historySpot(const QString &call, qint16 origin = DXSpotObject::OriginTelnet,
                                          const QDateTime &when = kHistoryNoon)
{
    auto spot = std::make_shared<DXSpotObject>();
    // Loaded first, so that the fields set below have the last word whatever the call fills in.
    spot->loadSpotWithCall(call);
    spot->origin = origin;
    spot->dxde = QStringLiteral("W3LPL");
    spot->band = QStringLiteral("20M");
    spot->mode = QStringLiteral("CW");
    spot->mode_type = 1;
    spot->megahertz = 14.025;
    spot->timestamp = when;
    return spot;
}

class HistoryDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        // Stored preferences outlive a test, so the age limit and the skimmer choice are removed
        // before the settings are built; a value left behind would change which spots are kept.
        Preferences preferences;
        preferences.remove(QStringLiteral("age_history_hours_popup"));
        preferences.remove(QStringLiteral("history_show_skimmers"));
        host.folder = folder.path();
        makeSource();
    }
    void makeSource()
    {
        // The old source was built on the old settings object, so it has to go first. Replacing
        // the settings before it would destroy them under a living source.
        source.reset();
        settings = std::make_unique<SpotHistorySettings>();
        source = std::make_unique<HistoryDataSource>(host, *settings);
        source->startUp();
        settle();
    }
    void settle()
    {
        // Work on one queue may post more work to the other, so a single drain of each could stop
        // halfway through a chain. Three rounds let a few such hops finish. A failed ASSERT here
        // ends this helper but not the test that called it.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(source->historyQueue()->drain(TestWait::limit));
            ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        }
    }
    void add(const std::shared_ptr<DXSpotObject> &spot) { source->addSpotToHistory(spot); }
    QStringList shownCalls()
    {
        // Asks for a fresh snapshot and waits for it, so the result follows the current search and
        // not the one that was last published. The order of the rows is kept.
        source->reloadHistoryData();
        settle();
        QStringList calls;
        for (const auto &spot : source->shownSnapshot()->spots)
            calls.append(spot->combinedCallsign);
        return calls;
    }
    QString path() const { return folder.filePath(HistoryDataSource::historyFileName()); }
    void saveAndWait()
    {
        // Cleared first, because a true left over from an earlier save would satisfy the check
        // below without any new save.
        host.historySaved = false;
        source->shutDown();
        settle();
        ASSERT_TRUE(host.historySaved.load());
    }

    // Members are destroyed in reverse order: the source goes first, then the settings and the
    // host it was built on, and the folder and the clock last. Keep the source at the end.
    ManualClock clock{kHistoryNoon};
    QTemporaryDir folder;
    FakeSpotHistoryHost host;
    std::unique_ptr<SpotHistorySettings> settings;
    std::unique_ptr<HistoryDataSource> source;
};

TEST_F(HistoryDataSourceTest, KeepsOnlyClusterOutsideAndDecodedSpots)
{
    ASSERT_TRUE(source->historyArrayReady()); // no file: ready at once
    // Each origin gets its own call and a time 10 seconds after the one before, so none can be
    // dropped as a repeat and the origin alone decides. Origins 1, 2 and 3 remain, newest first.
    for (qint16 origin = 0; origin <= 10; ++origin)
        add(historySpot(QStringLiteral("K%1AA").arg(origin), origin, kHistoryNoon.addSecs(origin * 10)));
    settle();
    EXPECT_EQ(shownCalls(), QStringList({"K3AA", "K2AA", "K1AA"}));
}

// DL1ABC arrives while the box is off and is refused on arrival, not merely hidden, so switching
// the box on cannot bring it back. DL2ABC arrives afterwards and is kept.
TEST_F(HistoryDataSourceTest, SkimmerSpotsOnlyWhileTheBoxIsOnAndNeverBroughtBack)
{
    auto skimmed = historySpot(QStringLiteral("DL1ABC"));
    skimmed->dxde_skimmer = true;
    add(skimmed);
    settle();
    source->showSkimmersChanged(true);
    settle();
    EXPECT_TRUE(shownCalls().isEmpty());
    auto later = historySpot(QStringLiteral("DL2ABC"), DXSpotObject::OriginTelnet, kHistoryNoon.addSecs(60));
    later->dxde_skimmer = true;
    add(later);
    settle();
    EXPECT_EQ(shownCalls(), QStringList({"DL2ABC"}));
    EXPECT_TRUE(settings->showSkimmers.value());
}

// The spots' own timestamps are compared. The one at 4 seconds is dropped and the one at 6 is
// kept, although it comes just 2 seconds after the dropped one, so the window runs from the entry
// that was kept.
TEST_F(HistoryDataSourceTest, RepeatWithinFiveSecondsIsDroppedSixSecondsLaterIsNew)
{
    add(historySpot(QStringLiteral("JA1XYZ")));
    add(historySpot(QStringLiteral("JA1XYZ"), DXSpotObject::OriginTelnet, kHistoryNoon.addSecs(4)));
    settle();
    EXPECT_EQ(shownCalls().size(), 1);
    add(historySpot(QStringLiteral("JA1XYZ"), DXSpotObject::OriginTelnet, kHistoryNoon.addSecs(6)));
    settle();
    EXPECT_EQ(shownCalls().size(), 2);
}

TEST(HistoryAgeTitleTest, LimitInHoursFromTheTitle)
{
    // A title needs a number, a space and a known unit: 2 Days gives 2 times 24, or 48. 12Hours
    // has no space and 3 Weeks has no known unit, so both fall back to 1.
    const std::vector<std::pair<QString, int>> cases{
        {"12 Hours", 12}, {"2 Days", 48}, {"1 Hour", 1}, {"12Hours", 1}, {"3 Weeks", 1}, {"", 1}};
    for (const auto &[title, hours] : cases)
        EXPECT_EQ(HistoryDataSource::ageLimitHours(title), hours) << title.toStdString();
}

TEST_F(HistoryDataSourceTest, AgeingKeepsTheEntryAtTheLimitAndPurgesUnsharedThumbnails)
{
    source->ageHistoryPopupChanged(QStringLiteral("1 Hour"));
    // One second beyond the 30-second spacing of the ageing passes. Seen from this moment, an
    // entry 3600 seconds old is exactly at the one-hour limit and stays, while one of 3601 seconds
    // goes.
    const QDateTime passAt = kHistoryNoon.addSecs(31);
    add(historySpot(QStringLiteral("K1EDGE"), DXSpotObject::OriginTelnet, passAt.addSecs(-3600)));
    add(historySpot(QStringLiteral("K1OLD"), DXSpotObject::OriginTelnet, passAt.addSecs(-3601)));
    // Too old itself, but the recent K1BOTH/P shares its thumbnail. The entry is removed while its
    // picture is not purged, which is why K1OLD is the only key expected below.
    add(historySpot(QStringLiteral("K1BOTH"), DXSpotObject::OriginTelnet, passAt.addSecs(-3601)));
    add(historySpot(QStringLiteral("K1BOTH/P"), DXSpotObject::OriginTelnet, passAt.addSecs(-60)));
    settle();
    EXPECT_EQ(shownCalls().size(), 4); // no pass within 30 s of the last
    // Moved before the next spot is added, so that the work this spot sets off sees 31 seconds
    // gone by and is allowed to age the list.
    clock.set(passAt);
    add(historySpot(QStringLiteral("K1NEW"), DXSpotObject::OriginTelnet, passAt));
    settle();
    EXPECT_EQ(shownCalls(), QStringList({"K1NEW", "K1BOTH/P", "K1EDGE"}));
    EXPECT_EQ(host.purged, QStringList({"K1OLD"}));
}

TEST_F(HistoryDataSourceTest, SearchFieldsAndConfirmations)
{
    auto confirmed = historySpot(QStringLiteral("VK9XX"));
    // A map that is not zero marks the entity as confirmed. The last argument of
    // searchFieldChanged then picks: 1 takes confirmed entries, 2 takes the others and 0 takes
    // both.
    confirmed->dxccConfirmedMap = 4;
    auto open = historySpot(QStringLiteral("VP8AA"), DXSpotObject::OriginTelnet, kHistoryNoon.addSecs(10));
    open->band = QStringLiteral("40M");
    add(confirmed);
    add(open);
    settle();
    source->searchFieldChanged(QString(), QString(), QString(), 1);
    settle();
    EXPECT_TRUE(source->dataFromFindArray());
    EXPECT_EQ(shownCalls(), QStringList({"VK9XX"}));
    // Part of a band name is enough, so 40 finds 40M.
    source->searchFieldChanged(QString(), QStringLiteral("40"), QString(), 0);
    EXPECT_EQ(shownCalls(), QStringList({"VP8AA"}));
    // Both calls begin with V and both spots are CW, so the first and third fields fit either one.
    // The 2 leaves out the confirmed VK9XX. Lower-case input matches as well.
    source->searchFieldChanged(QStringLiteral("v"), QString(), QStringLiteral("cw"), 2);
    EXPECT_EQ(shownCalls(), QStringList({"VP8AA"}));
    // An input of 10,240 characters has to end in an empty result, not in an error.
    source->searchFieldChanged(QString(10240, QLatin1Char('K')), QString(), QString(), 0);
    EXPECT_TRUE(shownCalls().isEmpty());
    // With the text fields blank and 0 for confirmations there is nothing left to search for, so
    // the rows come from the whole history again.
    source->searchFieldChanged(QString(), QString(), QString(), 0);
    EXPECT_FALSE(source->dataFromFindArray());
    EXPECT_EQ(shownCalls().size(), 2);
    EXPECT_EQ(source->shownSnapshot()->historyCount, 2);
}

TEST_F(HistoryDataSourceTest, RowReadsNeverWaitForTheHistoryLock)
{
    add(historySpot(QStringLiteral("OX3XR")));
    settle();
    // Publishes the snapshot that the row reads below depend on; it must be done while the lock is
    // still free.
    shownCalls();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Another thread holds the lock, so a read that wanted it would have to wait.
    std::thread holder([&] {
        source->historyLock().lock("test");
        held = true;
        while (!release)
            std::this_thread::yield();
        source->historyLock().unlock();
    });
    // Without this wait the reads might run before the lock is taken, and the test would pass
    // without having tested anything.
    while (!held)
        std::this_thread::yield();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(source->qualifiedSpotForRow(0)->combinedCallsign, QStringLiteral("OX3XR"));
    EXPECT_EQ(source->qualifiedSpotForRow(1), nullptr);
    // The holder lets go only after this line, so a read that waited for the lock would overrun
    // the limit or hang. EXPECT is used so that a failure still reaches the join; destroying a
    // thread that is still joinable ends the program.
    EXPECT_LT(timer.elapsed(), 1000);
    release = true;
    holder.join();
}

TEST_F(HistoryDataSourceTest, SavedHistoryComesBackAndAnEmptyOneDeletesTheFile)
{
    add(historySpot(QStringLiteral("3Y0J")));
    add(historySpot(QStringLiteral("FT8WW"), DXSpotObject::OriginWSJTX, kHistoryNoon.addSecs(30)));
    settle();
    saveAndWait();
    ASSERT_TRUE(QFile::exists(path()));
    add(historySpot(QStringLiteral("LATE1"))); // not ready after shut-down
    makeSource();
    EXPECT_EQ(shownCalls(), QStringList({"FT8WW", "3Y0J"}));

    // Leaves a search active that matches nothing. The shown rows are empty from here on whatever
    // the history holds, so the check below reads historyCount instead.
    source->searchFieldChanged(QStringLiteral("NONE"), QString(), QString(), 0);
    settle();
    // Empty the history by ageing it out, then shut down.
    clock.set(kHistoryNoon.addDays(3));
    // Its timestamp is three days behind the clock, so it is past the limit on arrival. Adding it
    // gives the source a reason to age the two reloaded entries too.
    add(historySpot(QStringLiteral("K1X"), DXSpotObject::OriginTelnet, kHistoryNoon));
    settle();
    EXPECT_EQ(source->shownSnapshot()->historyCount, 0);
    saveAndWait();
    // If the file stayed, the next start would load entries that had already aged out.
    EXPECT_FALSE(QFile::exists(path()));
    makeSource();
    EXPECT_TRUE(source->historyArrayReady());
    EXPECT_TRUE(shownCalls().isEmpty());
}

TEST_F(HistoryDataSourceTest, DamagedOrForeignFileLeavesAnEmptyHistoryAndIsKeptAside)
{
    add(historySpot(QStringLiteral("ZL7A")));
    settle();
    saveAndWait();
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Half of a real archive imitates a write that was cut short: the beginning is valid and the
    // rest is gone.
    file.resize(whole.size() / 2);
    file.close();
    // The empty entry stands for the halved file already on disk, so nothing is written for it.
    // The second entry writes foreign text, and by then an .unreadable file exists from the first
    // round, so moving a file aside must also work when that name is taken.
    for (const QByteArray &content : {QByteArray(), QByteArray("not an archive at all\n")}) {
        if (!content.isEmpty()) {
            // The file is closed by its destructor at the end of this block, so the text is on
            // disk before makeSource reads it.
            QFile foreign(path());
            ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
            foreign.write(content);
        }
        makeSource();
        EXPECT_TRUE(source->historyArrayReady());
        EXPECT_TRUE(shownCalls().isEmpty());
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".unreadable")));
    }
    // The next empty shut-down leaves the set-aside file alone.
    saveAndWait();
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral(".unreadable")));
}

TEST(HistoryDetailsTextTest, LinesPiecesAndColours)
{
    FakeSpotHistoryHost host;
    auto spot = historySpot(QStringLiteral("9M2ABC"));
    spot->dxcc_country = QStringLiteral("West Malaysia");
    spot->first_name = QStringLiteral("Ali");
    spot->comments = QStringLiteral("CQ DX");
    spot->mode = QStringLiteral("USB");
    // The statuses pick the colours checked below: 2 paints the call as confirmed and 0 paints the
    // entity as unconfirmed.
    spot->callStatus = 2;
    spot->dxccStatus = 0;
    HistoryDetailsText details = HistoryDetailsText::build(*spot, host, false);
    const QStringList lines = details.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Call: 9M2ABC, DXCC: West Malaysia, Name: Ali"));
    EXPECT_EQ(lines[1], QStringLiteral("Reported by: W3LPL at: 2026-12-14 12:00:00, \"CQ DX\""));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("MHz: "))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" 20M SSB")));
    // The fake host also returns default-built colours, so the two sets can be compared directly.
    const SpotTableColours colours;
    bool callConfirmed = false;
    bool entityUnconfirmed = false;
    bool modeItalic = false;
    // A run holds a position and a length, so it is turned back into the words it covers before
    // its style is judged. Or-ing the results allows the runs to come in any order and extra ones
    // to be present.
    for (const HistoryDetailsText::Run &run : details.runs) {
        const QString value = details.text.mid(run.start, run.length);
        callConfirmed |= value == "9M2ABC" && run.colour == colours.confirmed;
        entityUnconfirmed |= value == "West Malaysia" && run.colour == colours.unConfirmed;
        modeItalic |= value == "SSB" && run.italic;
    }
    EXPECT_TRUE(callConfirmed);
    EXPECT_TRUE(entityUnconfirmed);
    EXPECT_TRUE(modeItalic);

    auto bare = std::make_shared<DXSpotObject>();
    bare->dxcc_country = QStringLiteral("Japan");
    bare->worked = kHistoryNoon;
    bare->bandWorkedMap = 1;
    // The bare spot has no call, and listing that makes the host reject it. The details of a spot
    // that does not qualify get dark grey as their base colour.
    host.rejectedCalls.append(QString());
    details = HistoryDetailsText::build(*bare, host, false);
    EXPECT_TRUE(details.text.startsWith(QStringLiteral(", DXCC: Japan\n")));
    // Section 2 onwards is the third line and what follows it. With no frequency, band or mode on
    // the spot, that line starts with the worked time.
    EXPECT_TRUE(details.text.section(QLatin1Char('\n'), 2).startsWith(QStringLiteral("Worked: 2026-12-14 12:00:00")));
    EXPECT_EQ(details.baseColour, QColor(Qt::darkGray));
}

} // namespace
