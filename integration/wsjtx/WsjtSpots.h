#pragma once

#include "integration/wsjtx/WsjtCallGridCache.h"
#include "integration/wsjtx/WsjtMessageSink.h"
#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"

#include <QDateTime>
#include <QVariantMap>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class WsjtIntakeHost;

// Turns what the listener hears into spots for the spot intake: every Decode
// that names a calling station becomes a Decode spot at its instance's dial
// frequency and mode, with the caller's grid (heard now or cached) and a
// comment; a changed DX call becomes a DX-call spot that asks the intake to
// look the call up, changes within 3 s folding into one spot for the latest.
// Spots reach the intake one at a time on the listener's spot queue; the
// number handed off is sampled every 30 s for the rate log line.
//
// decode() and dxCallChanged() run on the listener's queue, which also owns
// the call-to-grid cache.
class WsjtSpots
{
public:
    static constexpr const char *source = "WSJT-UDP";
    static constexpr std::chrono::seconds dxCallDelay{3};
    static constexpr std::chrono::seconds sampleInterval{30};
    // A decode time further ahead of now than this was made before midnight.
    static constexpr qint64 futureDecodeSlackSeconds = 60;

    // Runs a job on the main queue after a delay; tests hold the job instead.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> job)>;

    struct Switches
    {
        bool debug = false;
        bool spotDialFreq = false;
        QString deGrid;
    };

    WsjtSpots(WsjtIntakeHost &host, DispatchQueuePtr spotQueue);
    ~WsjtSpots();

    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }
    // Starts the 30 s rate sample on a background queue; it logs each sample
    // while the last message came with debug on.
    void startSampling();

    void decode(const WsjtInstanceState &instance, const WsjtDecode &decode, const QByteArray &datagram,
                const Switches &switches);
    void dxCallChanged(const WsjtInstanceState &instance, const WsjtStatus &status, const Switches &switches);
    // A Close: a scheduled DX-call spot may be scheduled anew.
    void closed();

    void queueClusterSpot(const QVariantMap &spot);
    void sampleSpotProcessingBlock(bool debug);

    // The time a decode was made: today's UTC midnight plus the decode's
    // milliseconds, plus the second of the minute in hundredths.
    static QDateTime decodeTime(quint32 millisecondsSinceMidnight, const QDateTime &now);
    // "CQ DX" with SNR -7 gives "CQ DX -07"; other tags stand as they are.
    static QString decodeComment(const QString &tag, qint32 snr);

    WsjtCallGridCache &cache() { return m_cache; }
    double spotsPerSecond() const { return m_rate->perSecond.load(); }
    quint64 spotsReceived() const { return m_rate->received.load(); }
    bool dxCallSpotPending() const;

private:
    // The spot count and its rate. The sampling timer reads and resets the
    // count on another thread, and may still run while this object goes, so
    // it holds them on its own.
    struct SpotRate
    {
        std::atomic<quint64> received{0};
        std::atomic<double> perSecond{0.0};
        std::atomic<qint64> lastSampleMSecs{0};
        std::atomic<bool> debug{false};
    };

    static void sample(SpotRate &rate, bool debug);
    void handOffDxCallSpot(bool debug);

    WsjtIntakeHost &m_host;
    DispatchQueuePtr m_spotQueue;
    Scheduler m_scheduler;
    DispatchTimerPtr m_samplingTimer;
    WsjtCallGridCache m_cache;

    std::shared_ptr<SpotRate> m_rate = std::make_shared<SpotRate>();

    // The DX-call spot waits on the main queue while the listener queue may
    // replace it.
    mutable std::mutex m_dxCallMutex;
    QVariantMap m_dxCallDictionary;
    bool m_updateDxCallPending = false;

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
