#pragma once

#include "platform/DispatchQueue.h"
#include "rig/keyer/KeyerSettings.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class DispatchTimer;
class KeyerHost;
class KeyingClock;

// The CW keyer: one queue of text (cw_stack) that a 10 ms fetch tick takes
// out in batches for the chosen method, with type-ahead, repeat and cancel,
// and DTR keying of a batch on a keying thread. The main thread queues and
// cancels, the fetch tick and the batches run on their queues and the keying
// on its thread: the queue and every flag they share sit under one lock, and
// the host is never called with it held.
class CwKeyer
{
public:
    CwKeyer(KeyerHost &host, KeyingClock &clock);
    ~CwKeyer();
    CwKeyer(const CwKeyer &) = delete;
    CwKeyer &operator=(const CwKeyer &) = delete;

    void setSettings(const KeyerSettings &settings);
    KeyerSettings settings() const;

    // The fetch timer ticks on the queue while text waits and is suspended
    // while the queue is empty. Without a timer (tests) the tick is called
    // directly and only the running flag follows the queue.
    void startFetchTimer(DispatchQueuePtr fetchQueue);
    bool fetchTimerRunning() const;
    // Stops the timer for good and ends keying; waits (bounded) for the
    // batches and keying under way to return.
    void shutDown();

    // The send action: queues the text that passes the CW filter; with
    // nothing left it beeps and answers false.
    bool queueCWText(const QString &text);
    // Type-ahead: the CW text field now holds fieldText. Answers what the
    // field is to hold (the filtered text when a bad character was typed).
    QString typeAheadTextChanged(const QString &fieldText);
    // Backspace while type-ahead is on takes back the last queued character.
    void typeAheadBackspace();
    void setTypeAhead(bool on);

    // The repeat box changed: a new send is needed before repeating starts.
    void setRepeat(bool on);
    void cancelRepeat();
    bool repeatOn() const;

    void cancelCW();
    void checkCWAvailableBlock();
    void sendCWThread();
    void cwSending(bool sending);
    void safeRemoveCharsFromHead(qsizetype n);
    void sendDTR_RTS_CW(const QString &text);

    QString queuedText() const;

    // Most characters a batch takes for the router and the WinKeyer.
    static constexpr qsizetype routerBatch = 10;
    static constexpr qsizetype winKeyerBatch = 32;

private:
    void startBatch(const KeyerSettings &settings);
    void runBatchOnSendQueue();
    void portNotUsable(bool liftPollingPause);
    void keyDtr(const QString &text, quint64 cancelGeneration);
    void endBatchLater(double seconds, quint64 batch);
    void keyingStoppedByLine(const QByteArray &text, qsizetype keyedCharacters);
    void removeHeadLocked(qsizetype n);
    void resumeTimerLocked();
    void suspendTimerLocked();
    void jobStarted();
    void jobEnded();

    KeyerHost &m_host;
    KeyingClock &m_clock;
    // Main-queue follow-ups do nothing once the keyer is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    mutable std::mutex m_mutex; // guards everything down to m_lastCountdown
    QString cw_stack;
    KeyerSettings m_settings;
    DispatchQueuePtr m_fetchQueue;
    std::shared_ptr<DispatchTimer> m_fetchTimer;
    bool cw_timer_running = false;
    bool m_stopped = false;
    std::chrono::nanoseconds cw_char_entered_date{0};
    bool keyerRepeat = false;
    bool keyerRepeatSendTriggrered = false;
    std::optional<std::chrono::nanoseconds> lastKeyerRepeat;
    int m_lastCountdown = -1;

    // A cancel moves the generation on; keying started before it stops at
    // the next character, whatever is queued after the cancel.
    std::atomic<quint64> m_cancelGeneration{0};
    // Each batch's number: a late end-of-batch for an older one is ignored.
    std::atomic<quint64> m_batchSerial{0};

    std::mutex m_jobsMutex;
    std::condition_variable m_jobsDone;
    int m_activeJobs = 0;
};
