/*
 * Gives keyer tests a simulated clock and a host that records what it is asked to do. PTT and
 * keying-line changes are kept as edges stamped with the clock's time, most other requests as
 * strings with a prefix, and status text is joined into one string. Jobs for the send queue and
 * the keying thread run at once in the caller unless a runner is set, while delayed jobs wait
 * until the test calls runLaterJobs(). One mutex guards the records, and the getters return
 * copies, so a test may read them while keying runs elsewhere.
 */
#pragma once

#include "rig/keyer/KeyerHost.h"
#include "rig/keyer/KeyingClock.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// A clock that stands still until something sleeps on it: a sleep moves it
// to the deadline at once. onSleep runs after each move (a test's way to act
// "during" keying, on the keying thread).
class SteppingClock : public KeyingClock
{
public:
    std::chrono::nanoseconds now() const override { return std::chrono::nanoseconds(m_ns.load()); }
    void sleepUntil(std::chrono::nanoseconds deadline) override
    {
        // A deadline that has already passed leaves the time alone, so a sleep cannot turn the
        // clock back. The hook below runs even then.
        if (deadline.count() > m_ns.load())
            m_ns.store(deadline.count());
        if (onSleep)
            onSleep();
    }
    void advanceMs(double ms) { m_ns += static_cast<long long>(ms * 1e6); }
    double nowMs() const { return double(m_ns.load()) / 1e6; }

    std::function<void()> onSleep;

private:
    // Starts at 1000 ms, which is why the first edge of a test stands at 1000.
    std::atomic<long long> m_ns{1'000'000'000};
};

// Records what the keyer asks, with the clock's time for the lines; runs
// batches and keying in place unless a test hands in its own runners.
class RecordingKeyerHost : public KeyerHost
{
public:
    explicit RecordingKeyerHost(SteppingClock &clock) : m_clock(clock) {}

    struct Edge
    {
        double ms;
        QString line;
        bool level;
        // The times are compared exactly as doubles. That works because whole milliseconds held as
        // nanoseconds divide to the same value as the literal in a test.
        bool operator==(const Edge &) const = default;
    };

    std::atomic<bool> rigOpen{true};
    std::atomic<bool> keyerOpen{true};
    std::atomic<bool> polling_disabled{false};
    // The keying line fails from this call on (-1: never).
    int lineFailsAtCall = -1;
    // The two runners are read without the mutex, so set them before the keyer starts work on
    // other threads.
    std::function<void(std::function<void()>)> sendQueue;
    std::function<void(std::function<void()>)> keyingThread;

    std::vector<Edge> edges() const { std::lock_guard l(m_mutex); return m_edges; }
    QStringList calls() const { std::lock_guard l(m_mutex); return m_calls; }
    QString status() const { std::lock_guard l(m_mutex); return m_status; }
    // Counts calls that match the whole string, prefix included. The lock is taken inside calls();
    // taking it here as well would deadlock, since the mutex is not recursive.
    int count(const QString &call) const { return calls().count(call); }
    // Runs what runOnMainAfter() has collected so far. A job that schedules another one leaves it
    // for the next call.
    void runLaterJobs()
    {
        std::vector<std::function<void()>> jobs;
        {
            // The lock covers only the swap. A job run under it would deadlock as soon as it
            // called back into a method that locks.
            std::lock_guard l(m_mutex);
            jobs.swap(m_later);
        }
        for (auto &job : jobs)
            job();
    }

    bool rigPortUsable() override { return rigOpen; }
    bool keyerPortUsable() override { return keyerOpen; }
    bool pollingDisabled() override { return polling_disabled; }
    void setPollingDisabled(bool disabled) override { polling_disabled = disabled; }
    // PTT does not pass through setKeyingLine(), so it still works and is still recorded after the
    // keying line has failed.
    void setPTT(bool on) override { edge(QStringLiteral("PTT"), on); }
    bool setKeyingLine(bool down) override
    {
        std::lock_guard l(m_mutex);
        // Counting starts at 0 and only goes on while a failure is set. With 2, calls 0 and 1
        // succeed and call 2 and all later ones fail; a failed call leaves no edge.
        if (lineFailsAtCall >= 0 && m_lineCalls++ >= lineFailsAtCall)
            return false;
        m_edges.push_back({m_clock.nowMs(), QStringLiteral("DTR"), down});
        return true;
    }
    void sendRadioCW(const QString &text) override { add(QStringLiteral("radio:") + text); }
    void cancelRadioCW() override { add(QStringLiteral("cancelRadioCW")); }
    void sendRouterCW(const QString &text) override { add(QStringLiteral("router:") + text); }
    void sendWKUSBCW(const QString &text) override { add(QStringLiteral("winkeyer:") + text); }
    void clearWinKeyerBuffer() override { add(QStringLiteral("clearWinKeyer")); }
    bool winKeyerBusy() override { return false; }
    void stopVoiceKeyer() override {}
    void appendStatusString(const QString &text, bool) override { std::lock_guard l(m_mutex); m_status += text; }
    void startKeyerProgressIndicator(bool) override {}
    void enableKeyerSendControls(bool) override {}
    void showCountdown(int seconds) override { add(QStringLiteral("countdown:%1").arg(seconds)); }
    void clearRepeatBox() override {}
    void beep() override { add(QStringLiteral("beep")); }
    void alert(const QString &text) override { add(QStringLiteral("alert:") + text); }
    void runOnSendQueue(std::function<void()> job) override { sendQueue ? sendQueue(std::move(job)) : job(); }
    void runKeying(std::function<void()> job) override { keyingThread ? keyingThread(std::move(job)) : job(); }
    // The delay is dropped: the job runs when the test asks for it, not when the clock reaches
    // some time.
    void runOnMainAfter(double, std::function<void()> job) override
    {
        std::lock_guard l(m_mutex);
        m_later.push_back(std::move(job));
    }

private:
    void add(const QString &call) { std::lock_guard l(m_mutex); m_calls.append(call); }
    void edge(const QString &line, bool level)
    {
        std::lock_guard l(m_mutex);
        m_edges.push_back({m_clock.nowMs(), line, level});
    }

    // Held by reference, so the clock must outlive the host.
    SteppingClock &m_clock;
    mutable std::mutex m_mutex;
    std::vector<Edge> m_edges;
    QStringList m_calls;
    QString m_status;
    std::vector<std::function<void()>> m_later;
    int m_lineCalls = 0;
};
