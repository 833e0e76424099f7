// Logging a contact from the entry panel while another thread holds the log's
// locks and its busy mark: the time logIt spends on the GUI thread. The insert
// waits for the locks on the panel's own queue, so the GUI thread's share is
// building and checking the record, never a lock wait.

#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerHost.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <future>
#include <thread>

namespace {

// A fixed station: the coordinates are the centre of FN31pr rounded to a tenth of a degree.
class BenchStoreHost : public NullLogStoreHost
{
public:
    QString stationGridSquare() const override { return QStringLiteral("FN31pr"); }
    double stationLatitude() const override { return 41.7; }
    double stationLongitude() const override { return -72.7; }
};

// Gives record completion no country data: the lookups return null, -1 or the unknown name. The
// work timed on the GUI thread thus includes no real prefix search.
class BenchAdifHost : public RecordCompletionHost
{
public:
    DxccPtr station_dxcc() const override { return nullptr; }
    DxccPrefixTablesPtr publishedDxccTable() const override { return nullptr; }
    // Ignores the frequency. The answer fits the 14.074 MHz that the benchmark types in; another
    // frequency there would need another band here.
    QString frequencyToBand(double) const override { return QStringLiteral("20M"); }
    DxccPtr getDXCCFromCombinedCall(const QString &) override { return nullptr; }
    qsizetype getDXCCByName(const QString &) override { return -1; }
    QString getDXCCName(qint32) override { return unknownDxccName; }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return false; }
    bool fillInMyStationDetails(QSOObject *) override { return false; }
};

// Sounds, notices and title changes do nothing, so they add no time to logIt.
class BenchPanelHost : public LookupControllerHost
{
public:
    explicit BenchPanelHost(QString folder) : m_folder(std::move(folder)) {}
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
    QString logPath() const override { return m_folder; }
    // The host keeps ownership of the returned object, so it has to outlive the controller that
    // uses it.
    RecordCompletionHost *adifHost() override { return &m_adif; }

private:
    QString m_folder;
    BenchAdifHost m_adif;
};

// Holds the two log locks and the busy mark on another thread, as a long job
// of the program would, until released.
class OtherJobHoldingTheLog
{
public:
    // Returns once the other thread has both locks and the busy mark, so whatever the caller times
    // next is sure to meet a held log.
    explicit OtherJobHoldingTheLog(QSODataSource &store)
        : m_thread([this, &store] {
            store.log_sets_lock().lock("bench");
            store.qso_array_lock().lock("bench");
            // The token has to be kept, as unlockDatabase takes it back to clear the mark. The
            // release below runs in the reverse order of the taking, on the same thread.
            const LogBusyToken token = store.lockDatabase();
            m_held.set_value();
            m_release.get_future().wait();
            store.unlockDatabase(token);
            store.qso_array_lock().unlock();
            store.log_sets_lock().unlock();
        })
    {
        m_held.get_future().wait();
    }
    ~OtherJobHoldingTheLog()
    {
        // Must come before the join: the thread waits for this promise, and joining first would
        // hang. Once the destructor returns, the locks are free.
        m_release.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    // Declared last because members are built in order of declaration: the thread starts at once
    // and uses both promises.
    std::thread m_thread;
};

void BM_LogItWhileTheLogIsLocked(benchmark::State &state)
{
    // Declared first, so the folder is removed after the store, the database and the controller
    // that use files in it are gone.
    QTemporaryDir folder;
    BenchStoreHost storeHost;
    auto database = std::make_shared<QSODatabase>(&storeHost);
    const QString path = folder.path() + QStringLiteral("/Vellumar.sql");
    if (!database->open(path) || !database->createLogTable()) {
        state.SkipWithError("log file");
        return;
    }
    QSODataSource store(&storeHost);
    store.setMainDatabase(database, path);
    store.setDataBaseOpen(true);
    EntryPanelSettings settings;
    BenchPanelHost host(folder.path());
    LookupController controller({&host, &store, &settings, nullptr, nullptr});
    int written = 0;
    // Counts the contacts reported as stored, so the report shows whether the timed calls led to
    // real inserts; 200 means that none failed.
    QObject::connect(&controller, &LookupController::logItFinished,
                     [&written](bool ok, const QSORecord &) { written += ok ? 1 : 0; });

    int index = 0;
    for (auto _ : state) {
        // The fields are filled again for each contact, outside the timed part. The calls run from
        // K0ABC to K9ABC and then repeat.
        controller.operatorEdited(EntryField::callSignTextField, QStringLiteral("K%1ABC").arg(index++ % 10));
        controller.operatorEdited(EntryField::utcTextField, QString());
        controller.operatorEdited(EntryField::utcEndTextField, QString());
        controller.operatorEdited(EntryField::megahertzTextField, QStringLiteral("14.074"));
        controller.operatorEdited(EntryField::modeTextField, QStringLiteral("FT8"));
        qint64 nanoseconds = 0;
        {
            // The block sets the limits of the measurement. The locks are taken before the timer
            // starts, and the time is read before the destructor releases them, so neither the
            // thread's start nor its join is counted.
            OtherJobHoldingTheLog otherJob(store);
            QElapsedTimer timer;
            timer.start();
            controller.logIt(QStringLiteral("bench"));
            nanoseconds = timer.nsecsElapsed();
        }
        state.SetIterationTime(double(nanoseconds) / 1e9);
        // Has to stay outside the block above: the insert on this queue waits for the locks, and
        // draining while they are held would never end. The main queue follows, to run what the
        // insert posted back to it.
        controller.logQueue()->drain();
        DispatchQueue::main()->drain();
    }
    // Lets the index work left by the inserts finish before the store goes out of scope.
    store.queues().index->drain();
    DispatchQueue::main()->drain();
    state.counters["written"] = written;
}
// With manual time the report uses the value set in the loop, so the typing and draining don't
// show: 45,000 ns in logIt appears as 45 microseconds.
BENCHMARK(BM_LogItWhileTheLogIsLocked)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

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
