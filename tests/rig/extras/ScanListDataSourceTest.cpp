// The scan list: its archive, the scan steps on a hand-driven timer, the
// delay's range, and memories dropped from the memory list.

#include "core/ArchiveFiles.h"
#include "platform/KeyedArchive.h"
#include "platform/Preferences.h"
#include "rig/extras/MemoriesDataSource.h"
#include "rig/extras/ScanListDataSource.h"
#include "tests/rig/extras/ExtrasTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QCborArray>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// A timer the test ticks by hand: what was started, and whether it runs.
struct HandTimer
{
    std::function<void()> tick;
    std::uint64_t intervalNs = 0;
    std::uint64_t leewayNs = 0;
    // Counts the starts over the whole fixture, so a restart shows as 2 even though the other
    // fields are replaced.
    int started = 0;
    bool running = false;
};

struct ScanFixture : ExtrasFixture
{
    ScanFixture() : ExtrasFixture(QStringLiteral("scan-list")) {}

    std::unique_ptr<ScanListDataSource> started()
    {
        ScanListDataSource::Services s;
        s.logPath = [this] { return folder; };
        s.queueFrequencyAndModeString = tuneRecorder();
        s.beep = [this] { ++beeps; };
        s.startTimer = [this](std::uint64_t interval, std::uint64_t leeway, std::function<void()> tick) {
            // The new record is built before it is assigned, so the count is read from the old
            // one. The stop function clears running on whichever timer is current, so a restart
            // has to stop the old timer before it starts the next, or the new one would look
            // stopped.
            timer = HandTimer{std::move(tick), interval, leeway, timer.started + 1, true};
            return std::function<void()>([this] { timer.running = false; });
        };
        auto source = std::make_unique<ScanListDataSource>(std::move(s));
        source->startScanListController();
        return source;
    }

    // Call this before started(), which reads the file. A failed ASSERT here leaves only this
    // helper, and the test itself goes on.
    void writeArchive(const QList<MemoryObject> &entries)
    {
        QCborArray array;
        for (const MemoryObject &entry : entries)
            array.append(entry.toArchive());
        ASSERT_TRUE(encodeObject(array, path(QString::fromLatin1(ScanListDataSource::fileName))));
    }

    // Ticks the running timer n times; answers the notes of each tune.
    QStringList scanSteps(int n)
    {
        // Forgets earlier tunes, so the answer covers these steps alone. It is shorter than n when
        // the timer is stopped or a step tunes nothing.
        tunes.clear();
        for (int i = 0; i < n && timer.running; ++i)
            timer.tick();
        QStringList tuned;
        // The number is written in its short form, so 3.0 comes back as "3".
        for (const auto &tune : tunes)
            tuned << QString::number(tune.first);
        return tuned;
    }

    HandTimer timer;
};

MemoryObject entry(double megahertz, bool enabled, const char *notes = "")
{
    return MemoryObject{megahertz, QStringLiteral("USB"), QString::fromUtf8(notes), enabled};
}

// The caller owns the returned data and has to delete it.
QMimeData *dragged(const MemoryObject &memory)
{
    auto *data = new QMimeData;
    data->setData(MemoryListModel::mimeType(), KeyedArchive::encode(memory.toArchive()));
    return data;
}

} // namespace

TEST(ScanListDataSource, ScansTheEnabledEntriesInTableOrderAndWraps)
{
    ScanFixture f;
    // Sorted by frequency, A is row 0, B row 1 and C row 2. B is disabled, so the scan goes
    // between rows 0 and 2.
    f.writeArchive({entry(3.0, true, "C"), entry(1.0, true, "A"), entry(2.0, false, "B")});
    auto source = f.started();
    ASSERT_EQ(source->memories().size(), 3);
    EXPECT_EQ(source->memories().first().notes, QStringLiteral("A")) << "sorted by frequency";
    QList<int> selected;
    QString status;
    QObject::connect(source.get(), &ScanListDataSource::rowTuned, [&](int row) { selected << row; });
    QObject::connect(source.get(), &MemoryListModel::statusChanged, [&](const QString &text) { status = text; });

    source->delayChanged(QStringLiteral("2"));
    source->doScan(true);
    EXPECT_EQ(f.timer.intervalNs, 2'000'000'000u);
    // The timer may be late by a tenth of the interval: 0.2 s for a delay of 2 s.
    EXPECT_EQ(f.timer.leewayNs, 200'000'000u);
    EXPECT_EQ(f.scanSteps(4), (QStringList{"1", "3", "1", "3"}));
    EXPECT_EQ(selected, (QList<int>{0, 2, 0, 2}));
    EXPECT_EQ(status, QStringLiteral("Memories has tuned to C"));

    // Stopped and started again, the scan goes on where it was.
    source->scanTimer();
    source->doScan(false);
    EXPECT_FALSE(f.timer.running);
    // A step that arrives after the stop must not move the scan position. The last step while
    // running reached 1, so the next scan begins with 3; had this one counted, it would begin with
    // 1.
    source->scanTimer();
    source->doScan(true);
    EXPECT_EQ(f.scanSteps(1), (QStringList{"3"}));

    // Rows deleted under the scan position: it starts again at the top.
    source->doDelete({1, 2});
    // Only the entry on 1.0 is left, so each step wraps round to the same row.
    EXPECT_EQ(f.scanSteps(2), (QStringList{"1", "1"}));
    // No entry enabled: every step does nothing.
    source->setData(source->index(0, source->columnOf(QStringLiteral("enabled"))), QStringLiteral("0"));
    // The search for an enabled entry has to end after finding none, or the first of these steps
    // would never return.
    EXPECT_TRUE(f.scanSteps(3).isEmpty());
}

TEST(ScanListDataSource, TheDelayIsKeptBetweenHalfASecondAndFiveMinutes)
{
    ScanFixture f;
    auto source = f.started();
    // Values outside the range move to its nearer end, 0.2 to 0.5 and 301 to 300. An empty text
    // stays empty in the field and in the preferences, but counts as 0.5 s.
    const struct
    {
        const char *typed;
        const char *shown;
        double seconds;
    } cases[] = {{"0.2", "0.5", 0.5}, {"301", "300", 300}, {"12.5", "12.5", 12.5}, {"", "", 0.5}};
    for (const auto &c : cases) {
        EXPECT_EQ(source->delayChanged(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(source->scanDelay(), c.seconds) << c.typed;
        // The fallback "absent" tells a stored empty text from a value that was never stored.
        EXPECT_EQ(Preferences().stringValue(QStringLiteral("scan_delay"), QStringLiteral("absent")),
                  QString::fromUtf8(c.shown));
    }
    // While scanning a new delay makes a new timer at once.
    source->doScan(true);
    source->delayChanged(QStringLiteral("0.2"));
    // One start comes from doScan and one from the new delay. The typed 0.2 is raised to 0.5 s,
    // which is 500,000,000 ns.
    EXPECT_EQ(f.timer.started, 2);
    EXPECT_EQ(f.timer.intervalNs, 500'000'000u);
    source->doScan(false);

    // The stored delay comes back with the list.
    auto again = f.started();
    // The corrected text was stored, not the 0.2 that was typed.
    EXPECT_EQ(again->delayText(), QStringLiteral("0.5"));
    Preferences().setString(QStringLiteral("scan_delay"), QStringLiteral("7"));
    // The delay is read when a list starts, so a fresh one is needed to see the changed
    // preference.
    EXPECT_DOUBLE_EQ(f.started()->scanDelay(), 7.0);
}

TEST(ScanListDataSource, ADroppedMemoryIsACopyAboveTheDropRowAndIsSaved)
{
    ScanFixture f;
    f.writeArchive({entry(1.0, true, "A"), entry(2.0, true, "B")});
    auto source = f.started();

    MemoriesDataSource::Services services;
    services.logPath = [&f] { return f.folder; };
    MemoriesDataSource memories(services);
    f.write(QStringLiteral("mine.dat"), "14.074000\tUSB\tFT8\n");
    memories.loadMemoryFile(f.path(QStringLiteral("mine.dat")));
    // Both indexes lie in row 0, in different columns. They must give one memory, not two, as the
    // count after the drop shows.
    std::unique_ptr<QMimeData> data(memories.mimeData({memories.index(0, 0), memories.index(0, 2)}));
    ASSERT_NE(data, nullptr);

    // Qt reports a drop onto a row as row and column -1 with that row as the parent. The memory
    // goes in above row 1, so it lands between A and B.
    ASSERT_TRUE(source->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, source->index(1, 0)));
    ASSERT_TRUE(source->dropMimeData(data.get(), Qt::CopyAction, -1, -1, source->index(1, 0)));
    ASSERT_EQ(source->memories().size(), 3);
    EXPECT_EQ(source->memories().at(1).notes, QStringLiteral("FT8"));
    // A dropped memory is not scanned until it is enabled.
    EXPECT_FALSE(source->memories().at(1).enabled);
    EXPECT_EQ(memories.memories().size(), 1) << "the memory list keeps its row";
    // Between rows and below the last.
    std::unique_ptr<QMimeData> other(dragged(entry(5.0, true, "E")));
    // With no parent and row -1 the drop is on the empty area, so the entry goes to the end.
    ASSERT_TRUE(source->dropMimeData(other.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(source->memories().last().notes, QStringLiteral("E"));

    // Saved as dropped; read back in the table's frequency order.
    auto reloaded = f.started();
    // The drops left the order 1, 14.074, 2, 5, while the reloaded list is sorted. The comparison
    // depends on order, so this list is sorted first.
    source->sortWithDescriptors();
    EXPECT_EQ(reloaded->memories(), source->memories());
}

TEST(ScanListDataSource, ABadDropOrArchiveLosesNothing)
{
    ScanFixture f;
    f.writeArchive({entry(1.0, true, "A")});
    auto source = f.started();
    LogCapture log;
    QMimeData junk;
    // The type is right but the bytes cannot be decoded; the second object lacks the type
    // altogether. Both must be refused without adding a row.
    junk.setData(MemoryListModel::mimeType(), "not an archive");
    EXPECT_FALSE(source->acceptDrop(&junk, 0));
    QMimeData foreign;
    foreign.setText(QStringLiteral("14.074"));
    EXPECT_FALSE(source->canDropMimeData(&foreign, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(source->acceptDrop(&foreign, 0));
    // The two acceptDrop calls each log a line; canDropMimeData refuses without one.
    EXPECT_EQ(log.count(QStringLiteral("ScanListDataSource:acceptDrop:object is nil")), 2);
    EXPECT_EQ(source->memories().size(), 1);

    // A damaged file: an empty list, logged, and the file kept aside.
    const QString file = QString::fromLatin1(ScanListDataSource::fileName);
    f.write(file, "garbage that is no archive");
    auto damaged = f.started();
    EXPECT_TRUE(damaged->memories().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("ScanListDataSource:scan list unreadable")));
    // The insert saves a new scan list under the same name. The old bytes must still be in the
    // .damaged file afterwards.
    damaged->doInsert();
    EXPECT_EQ(f.read(file + QStringLiteral(".damaged")), "garbage that is no archive");
}

TEST(ScanListDataSource, TuneAndDeleteNeedARow)
{
    ScanFixture f;
    f.writeArchive({entry(1.0, false, "A"), entry(2.0, false, "B")});
    auto source = f.started();
    source->doTune(-1, -1);
    source->doDelete({});
    EXPECT_EQ(f.beeps, 2);
    // No row is clicked, so the selected row 1 is tuned.
    source->doTune(-1, 1);
    ASSERT_EQ(f.tunes.size(), 1);
    EXPECT_DOUBLE_EQ(f.tunes.first().first, 2.0) << "a disabled entry is still tuned by hand";
    source->doInsert();
    // The new entry goes to the end of the list with default values.
    EXPECT_EQ(source->memories().last(), MemoryObject());
}
