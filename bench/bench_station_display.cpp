// The station display's panel stage on the GUI thread while another thread
// holds the VUCC table's lock (an award recalculation): the table is read
// only when its lock is free, so the stage takes as long as with the lock
// free. For contrast, the same stage with a host that waits up to 0.25 s
// for the lock, the form the display no longer uses.

#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/StationDisplay.h"
#include "log/entry/StationDisplayHost.h"
#include "log/exchange/RecordCompletionHost.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Answers the record-completion questions with fixed values: no tables or entries, -1 for a name
// that is not found, and false for both fill-in requests. Nothing here takes a lock, so the only
// lock the bench itself sets against the stage is the VUCC one.
class BenchAdifHost : public RecordCompletionHost
{
public:
    DxccPtr station_dxcc() const override { return nullptr; }
    DxccPrefixTablesPtr publishedDxccTable() const override { return nullptr; }
    QString frequencyToBand(double) const override { return QStringLiteral("20M"); }
    DxccPtr getDXCCFromCombinedCall(const QString &) override { return nullptr; }
    qsizetype getDXCCByName(const QString &) override { return -1; }
    QString getDXCCName(qint32) override { return unknownDxccName; }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return false; }
    bool fillInMyStationDetails(QSOObject *) override { return false; }
};

// Stands in for the program around the controller. Sounds, messages and title updates do nothing,
// so they add no time of their own to the stage. m_adif is a member because adifHost() hands out
// its address, which must stay valid as long as this host.
class BenchPanelHost : public LookupControllerHost
{
public:
    void databaseChanged(const QString &) override {}
    QString currentRadioMode() const override { return QString(); }
    void setModeMappingCommand(const QString &, const QString &) override {}
    void beep() override {}
    void playLogSound() override {}
    void playLookupSound() override {}
    int systemSoundIndex(const QString &) const override { return -1; }
    void playSystemSound(int) override {}
    QString thumbnailImageForQSO(const QSOObject &) override { return QString(); }
    void showNotificationWithTitle(const QString &, const QString &, const QString &) override {}
    bool darkWindows() const override { return false; }
    QString stationCallSign() const override { return QStringLiteral("W1XYZ"); }
    QColor linksColor() const override { return QColor(Qt::blue); }
    void updateMainWindowTitle() override {}
    QString logPath() const override { return QString(); }
    RecordCompletionHost *adifHost() override { return &m_adif; }

private:
    BenchAdifHost m_adif;
};

// The delegate's VUCC table behind its named lock: read when free (as the
// program does), or with the old 0.25 s wait.
class BenchDisplayHost : public StationDisplayHost
{
public:
    // Only a reference to the lock is kept, so the NamedLock has to outlive this host.
    BenchDisplayHost(NamedLock &lock, bool waits) : m_lock(lock), m_waits(waits) {}
    bool tryVuccSquare(const QString &, std::optional<VuccSquareAward> *entry) override
    {
        // The timed lock() gives up after 250 ms, while tryLock() returns at once. If another
        // thread holds the lock throughout, both end with had false: *entry stays untouched and
        // the caller gets false, so the two forms differ only in the time spent.
        const bool had = m_waits ? m_lock.lock("displaySpotOnScreen", std::chrono::milliseconds(250)) : m_lock.tryLock();
        if (!had)
            return false;
        *entry = VuccSquareAward{2, 1, QStringLiteral("6M 2M"), QStringLiteral("6M")};
        // Reached only after a successful lock; the early return above must not unlock a lock this
        // thread never got.
        m_lock.unlock();
        return true;
    }

private:
    NamedLock &m_lock;
    bool m_waits;
};

// An award recalculation holding the VUCC table for as long as it lives.
class RecalculationHoldingTheTable
{
public:
    // Returns only once the thread has reported through m_held that it owns the lock. Without that
    // wait the first timed pass could still find the table free.
    explicit RecalculationHoldingTheTable(NamedLock &lock)
        : m_thread([this, &lock] {
            lock.lock("bench");
            m_held.set_value();
            // Parks the thread with the lock held until the destructor sets m_release; locking and
            // unlocking thus happen on the same thread.
            m_release.get_future().wait();
            lock.unlock();
        })
    {
        m_held.get_future().wait();
    }
    // The release must come before the join: the thread waits for m_release, so joining first
    // would never return.
    ~RecalculationHoldingTheTable()
    {
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    // Declared after both promises because members are initialised in declaration order and the
    // thread uses the promises as soon as it starts.
    std::thread m_thread;
};

// Runs the stage in one of three set-ups: table free, table held with a host that tries once, and
// table held with a host that waits. The lock, settings and hosts are declared before the
// controller, so they are destroyed after it.
void runPanelStage(benchmark::State &state, bool tableHeld, bool waits)
{
    NamedLock vuccLock(QStringLiteral("com.quenbrysoftware.vlmr_vucc_lock"));
    EntryPanelSettings settings;
    BenchPanelHost host;
    BenchDisplayHost displayHost(vuccLock, waits);
    LookupController controller({&host, nullptr, &settings, nullptr, nullptr});
    controller.setStationDisplayHost(&displayHost);

    auto qso = std::make_shared<QSOObject>();
    qso->setCall(QStringLiteral("K1ABC"));
    qso->setGrid(QStringLiteral("FN42aa"));
    qso->setMode(QStringLiteral("CW"));
    qso->setBand_rx(QStringLiteral("6M"));
    qso->setDxcc_id(291);
    qso->setDxcc_country(QStringLiteral("United States"));
    qso->setFirst_name(QStringLiteral("Hiram"));
    qso->setCq_zone(QStringLiteral("5"));
    LookupController::StationStatus status;
    status.call = status.grid = status.dxcc = 1;

    std::unique_ptr<RecalculationHoldingTheTable> recalculation;
    if (tableHeld)
        recalculation = std::make_unique<RecalculationHoldingTheTable>(vuccLock);
    for (auto _ : state) {
        // A fresh spot is made for each pass before the timer starts, so that loading it is not
        // measured.
        DXSpotObject spot;
        spot.loadSpotWithCall(qso->call());
        QElapsedTimer timer;
        timer.start();
        // The display is a temporary: its construction, show() and its destruction all fall inside
        // the measured time.
        StationDisplay(controller, displayHost, settings, nullptr).show(spot, qso, status);
        // The benchmark library expects seconds, so a pass of 250,000,000 ns is reported as 0.25.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    // Frees the table and joins its thread before the main queue is drained, so queued work does
    // not meet the held lock. The drain comes while the controller, hosts and record still exist.
    recalculation.reset();
    DispatchQueue::main()->drain();
}

void BM_PanelStageTableFree(benchmark::State &state) { runPanelStage(state, false, false); }
void BM_PanelStageTableHeldElsewhere(benchmark::State &state) { runPanelStage(state, true, false); }
void BM_PanelStageTableHeldOldWait(benchmark::State &state) { runPanelStage(state, true, true); }
BENCHMARK(BM_PanelStageTableFree)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PanelStageTableHeldElsewhere)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
// Few iterations, because each can wait the full 250 ms: 2000 such passes would take about 500 s,
// four take about 1 s.
BENCHMARK(BM_PanelStageTableHeldOldWait)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DebugLog::setEchoToStandardError(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
