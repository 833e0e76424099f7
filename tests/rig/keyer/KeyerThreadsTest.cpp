/*
 * Drives one CwKeyer from several threads at once and checks that it comes to rest in order. The
 * test thread queues, types and cancels, while batches run on a serial queue and keying on a
 * global one. The simulated clock lets keying finish without real waiting.
 */
#include "platform/DispatchQueue.h"
#include "rig/keyer/CwKeyer.h"
#include "tests/rig/keyer/KeyerTestSupport.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

// The queue is filled and cancelled from this thread while the fetch timer,
// the send queue and the keying thread take text out: under the thread
// sanitizer this shows any access outside the keyer's lock.
TEST(KeyerThreads, QueueingTypingAndCancellingWhileBatchesAndKeyingRun)
{
    SteppingClock clock;
    RecordingKeyerHost host(clock);
    DispatchQueuePtr send = DispatchQueue::createSerial(QStringLiteral("test_send_cw"));
    DispatchQueuePtr fetch = DispatchQueue::createSerial(QStringLiteral("test_fetch_cw"));
    host.sendQueue = [send](std::function<void()> job) { send->async(std::move(job)); };
    host.keyingThread = [](std::function<void()> job) {
        DispatchQueue::global(DispatchQueue::Priority::High)->async(std::move(job));
    };
    {
        CwKeyer keyer(host, clock);
        KeyerSettings settings;
        settings.pttMethod = KeyerSettings::DtrRts;
        settings.cwMethod = KeyerSettings::DtrRts;
        settings.typeAheadDelayMs = 0;
        keyer.setSettings(settings);
        keyer.startFetchTimer(fetch);
        for (int round = 0; round < 200; ++round) {
            keyer.queueCWText(QStringLiteral("CQ TEST"));
            keyer.setTypeAhead(round % 2 == 0);
            keyer.typeAheadTextChanged(QStringLiteral("K1"));
            keyer.typeAheadBackspace();
            // Cancels in rounds 0, 7 and so on up to 196, so the text of the last three rounds has
            // no cancel after it and has to be worked off.
            if (round % 7 == 0)
                keyer.cancelCW();
        }
        // Both must hold: the timer has stopped fetching, and polling is back on after the last
        // batch.
        ASSERT_TRUE(TestWait::until([&] { return !keyer.fetchTimerRunning() && !host.polling_disabled; }));
        EXPECT_TRUE(keyer.queuedText().isEmpty());
        keyer.shutDown();
    }
    // Jobs left on either queue finish before the edges are read, so the last edge is final.
    send->drain();
    fetch->drain();
    const std::vector<RecordingKeyerHost::Edge> edges = host.edges();
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges.back().line, QStringLiteral("PTT"));
    EXPECT_FALSE(edges.back().level);
}
