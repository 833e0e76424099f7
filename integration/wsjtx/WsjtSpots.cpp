/*
 * Builds spot maps from decodes and from DX call changes and passes both through one queue to the
 * host. A decode is queued at once; a DX call change is stored under a mutex and queued by a
 * delayed job, which takes whatever spot is stored by then. Each spot handed over is counted in a
 * block of atomics shared with the sampling timer. Delayed and queued jobs hold a weak pointer to
 * a life token and do nothing once the object is gone.
 */
#include "integration/wsjtx/WsjtSpots.h"

#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "integration/wsjtx/WsjtDecodedText.h"
#include "integration/wsjtx/WsjtIntakeHost.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

namespace {

QString padded(const QString &text, qint32 length) { return StringToolkit::padTo(text, length); }

} // namespace

WsjtSpots::WsjtSpots(WsjtIntakeHost &host, DispatchQueuePtr spotQueue)
    : m_host(host)
    , m_spotQueue(std::move(spotQueue))
    , m_scheduler([](std::chrono::milliseconds delay, std::function<void()> job) {
        DispatchQueue::main()->after(delay, std::move(job));
    })
{
    // Gives the first sample a real span to measure; from zero it would divide by all the
    // milliseconds since the epoch.
    m_rate->lastSampleMSecs = Clock::nowMSecsSinceEpoch();
}

WsjtSpots::~WsjtSpots()
{
    // No new samples first, then up to 30 seconds for queued spots to reach the host. The life
    // token is the last member and so the first destroyed, which turns jobs that run later into
    // no-ops.
    if (m_samplingTimer)
        m_samplingTimer->cancel();
    m_spotQueue->drain(std::chrono::seconds(30));
}

void WsjtSpots::startSampling()
{
    // A second call keeps the running timer, since two would reset each other's count.
    if (m_samplingTimer)
        return;
    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(sampleInterval);
    m_samplingTimer = DispatchTimer::start(std::uint64_t(interval.count()), std::uint64_t(interval.count() / 10),
                                           DispatchQueue::global(DispatchQueue::Priority::Background),
                                           [rate = m_rate] { sample(*rate, rate->debug); });
}

// At 12:00:14 a decode of 43,200,000 ms becomes 12:00:00.140, the 14 seconds added as 140 ms. At
// 00:00:10 a decode of 86,385,000 ms first lands on 23:59:45 of the same day, 86,375 seconds
// ahead; that is over the slack of 60, so one day is taken off.
QDateTime WsjtSpots::decodeTime(quint32 millisecondsSinceMidnight, const QDateTime &now)
{
    const QDateTime midnight = DateTimeHelpers::dateAtStartOfDayUTC(now);
    const qint64 hundredths = qint64(now.toUTC().time().second()) * 10;
    QDateTime when = midnight.addMSecs(qint64(millisecondsSinceMidnight) + hundredths);
    // A decode of 23:59:45 read just after midnight belongs to the day before.
    if (now.secsTo(when) > futureDecodeSlackSeconds)
        when = when.addDays(-1);
    return when;
}

QString WsjtSpots::decodeComment(const QString &tag, qint32 snr)
{
    if (!StringToolkit::hasPrefixCaseInsensitive(tag, QStringLiteral("CQ")))
        return tag;
    // The format always writes a sign and at least two digits: 5 gives "+05", 0 gives "+00" and
    // -15 stays "-15".
    return QString::asprintf("%s %+03d", tag.toUtf8().constData(), snr);
}

void WsjtSpots::decode(const WsjtInstanceState &instance, const WsjtDecode &decode, const QByteArray &datagram,
                       const Switches &switches)
{
    // Stored before any early return, so the sampler follows the debug switch even when messages
    // give no spot.
    m_rate->debug = switches.debug;
    const QDateTime now = Clock::nowUtc();
    const QDateTime timeStamp = decodeTime(decode.millisecondsSinceMidnight, now);
    const QString text = WsjtDecodedText::withoutAveragingSuffix(decode.message);
    if (text.isEmpty()) {
        if (switches.debug)
            debugLog(QStringLiteral("wsjtMessage:decode: failed to decode message, length: %1...").arg(text.size()));
        return;
    }
    // With a dial of 14.074 MHz and an audio offset of 1500 Hz the spot is at 14.0755 MHz, or at
    // 14.074 when the dial frequency is asked for.
    double megahertz = instance.dialMegahertz;
    if (!switches.spotDialFreq)
        megahertz += double(decode.deltaFrequencyHz) / 1000000.0;
    const QString spotter = m_host.stationCallSign();

    const QStringList words = WsjtDecodedText::words(text);
    if (words.size() < 2) {
        if (switches.debug)
            debugLog(QStringLiteral("wsjtMessage:decode: not enough components:[%1] decoded_msg:[%2]")
                         .arg(words.size())
                         .arg(text));
        return;
    }
    const WsjtDecodedText::Caller unpacked =
        WsjtDecodedText::unpackDecodedArray(words, [this](const QString &call) { return m_host.validDXCCCallSign(call); });
    const QString &caller = unpacked.caller;
    // Words of a message can look like a call without being one: "RR73" is a sign-off, and "..."
    // stands for a hashed call the sender could not resolve.
    if (caller.isEmpty() || !m_host.validDXCCCallSign(caller) || caller.contains(QLatin1String("RR73"), Qt::CaseInsensitive)
        || caller == QLatin1String("...")) {
        if (switches.debug)
            debugLog(QStringLiteral("wsjtMessage:decode: no caller:[%1] decoded_msg:[%2] caller:[%3]")
                         .arg(words.size())
                         .arg(text, caller));
        return;
    }
    // Asked only after the checks above, so a rejected word never reaches the cache.
    const QString grid = m_cache.cachedCallGrid(caller, unpacked.callerGrid);
    if (switches.debug) {
        debugLog(QStringLiteral("wsjtMessage:decode: %1 caller:%2 grid:%3 mode:%4 frequency:%5 spotter:%6 time_stamp:%7 "
                                "delta_time:%8 decoded_msg:[%9]")
                     .arg(padded(unpacked.tag, 4), padded(caller, 8), padded(grid, 4), instance.mode)
                     .arg(megahertz, 10, 'f', 5)
                     .arg(padded(spotter, 8), timeStamp.toString(Qt::ISODateWithMs))
                     .arg(QString::asprintf("%+0.2f", decode.deltaTime), text));
    }

    QVariantMap spot;
    spot.insert(QStringLiteral("source"), QLatin1String(source));
    spot.insert(QStringLiteral("snr"), decode.snr);
    spot.insert(QStringLiteral("message"), text);
    spot.insert(QStringLiteral("combinedCallsign"), caller);
    // Optional values are left out when empty, here and below, so a key that is present has
    // content.
    if (!spotter.isEmpty())
        spot.insert(QStringLiteral("dxde_call"), spotter);
    // The grid from the settings goes before the station's own.
    const QString deGrid = switches.deGrid.isEmpty() ? m_host.stationGridSquare() : switches.deGrid;
    if (!deGrid.isEmpty())
        spot.insert(QStringLiteral("dxde_grid"), deGrid);
    spot.insert(QStringLiteral("timestamp"), timeStamp);
    spot.insert(QStringLiteral("megahertz"), megahertz);
    spot.insert(QStringLiteral("deltahz"), int(decode.deltaFrequencyHz));
    // The mode is the one from the instance's last Status; the decode's own mode field is not
    // used.
    if (instance.hasStatus && !instance.mode.isEmpty())
        spot.insert(QStringLiteral("mode"), instance.mode);
    spot.insert(QStringLiteral("wsjt_spot"), true);
    if (!grid.isEmpty())
        spot.insert(QStringLiteral("grid"), grid);
    // Only a tagged decode carries a comment and the raw datagram from which a Reply can be made.
    if (!unpacked.tag.isEmpty()) {
        spot.insert(QStringLiteral("comments"), decodeComment(unpacked.tag, decode.snr));
        spot.insert(QStringLiteral("reply"), datagram);
    }
    queueClusterSpot(spot);
}

void WsjtSpots::dxCallChanged(const WsjtInstanceState &instance, const WsjtStatus &status, const Switches &switches)
{
    if (switches.debug) {
        debugLog(QStringLiteral("wsjtMessage:status: msg_id:[%1] wsjt_current_mode:[%2] dx_call_sign:[%3] report:[%4] "
                                "tx_mode:[%5] de_call:[%6] de_grid:[%7] dx_grid:[%8]")
                     .arg(instance.id, status.mode, status.dxCall, status.report, status.txMode, status.deCall,
                          status.deGrid, status.dxGrid));
    }
    // Also covers a DX call that was cleared. A spot already waiting is not touched and still goes
    // out.
    if (status.dxCall.size() < 3)
        return;
    QVariantMap spot;
    spot.insert(QStringLiteral("combinedCallsign"), status.dxCall);
    // Unlike in a decode spot, the keys here are set even when their values are empty; only the
    // spotter gets a substitute.
    spot.insert(QStringLiteral("dxde_call"), status.deCall.isEmpty() ? QStringLiteral("N/A") : status.deCall);
    spot.insert(QStringLiteral("dxde_grid"), status.deGrid);
    spot.insert(QStringLiteral("source"), QLatin1String(source));
    spot.insert(QStringLiteral("timestamp"), Clock::nowUtc());
    spot.insert(QStringLiteral("megahertz"), status.dialMegahertz());
    spot.insert(QStringLiteral("mode"), status.mode);
    spot.insert(QStringLiteral("lookup"), true);
    spot.insert(QStringLiteral("wsjt_spot"), true);
    spot.insert(QStringLiteral("grid"), status.dxGrid);
    spot.insert(QStringLiteral("comments"), QStringLiteral("DXS %1").arg(status.report));

    // Held to the end of the method, so the spot and the pending flag change together. The
    // scheduler is called under this lock and must keep the job for later: run at once, it would
    // lock the same mutex again.
    std::lock_guard lock(m_dxCallMutex);
    // The latest change wins but does not extend the wait: changes at 0, 1 and 2 seconds give one
    // spot at 3 seconds, with the call of the last.
    m_dxCallDictionary = spot;
    if (m_updateDxCallPending)
        return;
    m_updateDxCallPending = true;
    const bool debug = switches.debug;
    m_scheduler(dxCallDelay, [this, alive = std::weak_ptr<int>(m_alive), debug] {
        if (alive.lock())
            handOffDxCallSpot(debug);
    });
}

void WsjtSpots::handOffDxCallSpot(bool debug)
{
    QVariantMap spot;
    {
        std::lock_guard lock(m_dxCallMutex);
        // Copy and flag reset share one lock, so a change arriving afterwards schedules its own
        // job instead of counting on this one. The queueing happens outside the lock.
        spot = m_dxCallDictionary;
        m_updateDxCallPending = false;
    }
    if (spot.isEmpty())
        return;
    if (debug)
        debugLog(QStringLiteral("wsjtMessage:status: update DX Call: %1").arg(spot.value(QStringLiteral("combinedCallsign")).toString()));
    queueClusterSpot(spot);
}

void WsjtSpots::closed()
{
    std::lock_guard lock(m_dxCallMutex);
    // Only the flag goes; the stored spot and a job already scheduled stay as they are.
    m_updateDxCallPending = false;
}

bool WsjtSpots::dxCallSpotPending() const
{
    std::lock_guard lock(m_dxCallMutex);
    return m_updateDxCallPending;
}

void WsjtSpots::queueClusterSpot(const QVariantMap &spot)
{
    // The job owns a copy of the spot, as the caller's map may be gone when it runs.
    m_spotQueue->async([this, alive = std::weak_ptr<int>(m_alive), spot] {
        if (!alive.lock())
            return;
        // Counted when the job runs, so the rate shows spots handed to the host and not those
        // still queued.
        ++m_rate->received;
        m_host.processExternalClusterSpot(spot);
    });
}

void WsjtSpots::sampleSpotProcessingBlock(bool debug) { sample(*m_rate, debug); }

void WsjtSpots::sample(SpotRate &rate, bool debug)
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // Each exchange reads and resets in one step, so a spot counted meanwhile falls into the next
    // sample and is not lost. 45 spots in 30,000 ms give 1.5 per second; a clock set back gives 0.
    const qint64 elapsedMSecs = now - rate.lastSampleMSecs.exchange(now);
    const quint64 received = rate.received.exchange(0);
    // The first tick comes at once: no time has passed to divide by.
    const double perSecond = elapsedMSecs > 0 ? double(received) * 1000.0 / double(elapsedMSecs) : 0.0;
    rate.perSecond = perSecond;
    if (debug)
        debugLog(QStringLiteral("sampleSpotProcessingBlock:%1 WSJT-X spots_per_second").arg(perSecond, 0, 'f', 2));
}
