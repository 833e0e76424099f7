/*
 * Stress-tests the speech queue: four threads queue 25 numbered texts each on one shared speech
 * object, and a serial dispatch queue speaks them to a fake speaker. After the threads are joined
 * and the queue drained, the recorded texts are checked for their total and for each thread's
 * order.
 */
#include "core/SettingsGroup.h"
#include "platform/DispatchQueue.h"
#include "spots/intake/AlertSpeech.h"
#include "tests/spots/intake/FakeAlertPlayers.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Alarms raised on several threads at once queue their texts: each is
// spoken once, and each thread's texts keep their order.
TEST(AlertSpeechConcurrency, TextsQueuedFromManyThreadsAreEachSpokenOnceInTheirOrder)
{
    SettingsGroup group;
    Setting<QString> selectedVoice{group, "selected_voice", QString()};
    FakeSpeaker speaker;
    const DispatchQueuePtr queue = DispatchQueue::createSerial(QLatin1String(AlertSpeech::speechQueueLabel));
    // Shut-down is never reported, so no text may be dropped.
    AlertSpeech speech(speaker, selectedVoice, [] { return false; });
    speech.setSpeechQueue(queue);

    constexpr int threads = 4;
    constexpr int textsEach = 25;
    std::vector<std::thread> alarms;
    for (int thread = 0; thread < threads; ++thread) {
        alarms.emplace_back([&speech, thread] {
            for (int text = 0; text < textsEach; ++text)
                speech.queueSpeechString(QStringLiteral("%1 %2").arg(thread).arg(text));
        });
    }
    for (std::thread &alarm : alarms)
        alarm.join();
    // Draining only after the joins guarantees that all 100 texts were queued before the result is
    // read.
    ASSERT_TRUE(queue->drain());

    const QStringList said = speaker.said();
    ASSERT_EQ(said.size(), threads * textsEach);
    for (int thread = 0; thread < threads; ++thread) {
        // Texts of different threads may interleave freely, so each thread's numbers are followed
        // separately and must run 0 to 24 without a gap or repeat.
        int next = 0;
        for (const QString &text : said) {
            const QStringList parts = text.split(QLatin1Char(' '));
            if (parts.at(0).toInt() == thread) {
                EXPECT_EQ(parts.at(1).toInt(), next++) << text.toStdString();
            }
        }
        EXPECT_EQ(next, textsEach);
    }
}

} // namespace
