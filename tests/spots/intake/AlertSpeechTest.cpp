/*
 * Checks that queued texts wait for other speech to end, are dropped once shut-down begins, and
 * are spoken whole, and that choosing a voice updates the setting and speaks a demonstration. The
 * wait is driven without real time: the speech object calls the fixture's pause callback, which
 * advances a manual clock and, at set moments, ends the other speech or starts the shut-down.
 * Tests queue texts, drain the queue and then read what the fake speaker recorded.
 */
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "spots/intake/AlertSpeech.h"
#include "core/SettingsGroup.h"
#include "tests/spots/intake/FakeAlertPlayers.h"
#include "tests/support/LogCapture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

class AlertSpeechTest : public ::testing::Test
{
protected:
    // The speech queue's waits move the test clock; the other speech ends
    // two seconds in, or the program starts shutting down after one.
    void pauseOnTheClock(std::chrono::milliseconds step)
    {
        ++pauses;
        clock.advanceMSecs(step.count());
        // A pause means the queue is still waiting, so anything already said at this point was
        // spoken over the other speech.
        if (speaker.said().size() > 0)
            spokeWhileBusy = true;
        if (clock.now() >= kStart.addSecs(2))
            speaker.speaking = false;
        if (shutDownAfterOneSecond && clock.now() >= kStart.addSecs(1))
            shuttingDown = true;
    }

    // The fatal assertion leaves only this helper, not the calling test, so a failed drain is
    // reported but the test's later checks still run.
    void drainSpeech() { ASSERT_TRUE(queue->drain()); }

    ManualClock clock{kStart};
    SettingsGroup group;
    Setting<QString> selectedVoice{group, "selected_voice", QString()};
    FakeSpeaker speaker;
    // The pause callback runs during the queue's work while the test body reads the results, so
    // these are atomic. The plain flag shutDownAfterOneSecond has to be set before any text is
    // queued.
    std::atomic<bool> shuttingDown{false};
    std::atomic<int> pauses{0};
    std::atomic<bool> spokeWhileBusy{false};
    bool shutDownAfterOneSecond = false;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QLatin1String(AlertSpeech::speechQueueLabel));
    // Declared last because it is built from speaker and selectedVoice, and its callbacks use the
    // members above.
    AlertSpeech speech{speaker, selectedVoice, [this] { return shuttingDown.load(); },
                       [this](std::chrono::milliseconds step) { pauseOnTheClock(step); }};
};

TEST_F(AlertSpeechTest, TextsQueuedDuringSpeechFollowInOrderOnceItEnds)
{
    speech.setSpeechQueue(queue);
    speaker.speaking = true;
    speech.queueSpeechString(QStringLiteral("3Y0J on 20 meters"));
    speech.queueSpeechString(QStringLiteral("VP8PJ on 17 meters"));
    drainSpeech();
    EXPECT_EQ(speaker.said(), (QStringList{QStringLiteral("3Y0J on 20 meters"), QStringLiteral("VP8PJ on 17 meters")}));
    EXPECT_FALSE(spokeWhileBusy);
    EXPECT_EQ(pauses, 200); // two seconds in 10 ms steps
}

TEST_F(AlertSpeechTest, NothingIsSpokenOnceShutDownHasBegun)
{
    speech.setSpeechQueue(queue);
    speaker.speaking = true;
    shutDownAfterOneSecond = true;
    speech.queueSpeechString(QStringLiteral("3Y0J on 20 meters"));
    speech.queueSpeechString(QStringLiteral("VP8PJ on 17 meters"));
    drainSpeech();
    EXPECT_TRUE(speaker.said().isEmpty());
    // One second in 10 ms steps; the second text must add no pause of its own.
    EXPECT_EQ(pauses, 100); // the wait ends with the shut-down

    // With the speaker free again, only the shut-down flag can hold the next text back.
    speaker.speaking = false;
    speech.queueSpeechString(QStringLiteral("too late"));
    drainSpeech();
    EXPECT_TRUE(speaker.said().isEmpty());
}

TEST_F(AlertSpeechTest, ALongTextIsSpokenWhole)
{
    speech.setSpeechQueue(queue);
    const QString longText(10 * 1024, QLatin1Char('a'));
    speech.queueSpeechString(longText);
    drainSpeech();
    EXPECT_EQ(speaker.said(), QStringList{longText});
}

TEST_F(AlertSpeechTest, AVoiceTitleChoosesTheFirstVoiceOfThatNameOrNone)
{
    speaker.voices = {QStringLiteral("Daniel")};
    // The stored voice is not among those offered, so the empty title below must leave it alone
    // rather than check or clear it.
    selectedVoice.set(QStringLiteral("voice.Karen"));

    speech.voicesPopUpChanged(QString());
    EXPECT_EQ(selectedVoice.value(), QStringLiteral("voice.Karen"));
    EXPECT_TRUE(speaker.said().isEmpty());

    LogCapture debug;
    speech.voicesPopUpChanged(QStringLiteral("Daniel"));
    EXPECT_EQ(selectedVoice.value(), QStringLiteral("voice.Daniel"));
    EXPECT_TRUE(debug.contains(QStringLiteral("voicesPopUpChanged:selectedVoiceID:[voice.Daniel]")));

    // Moira is not offered, so the setting is cleared, yet a demonstration is still spoken with
    // the empty voice.
    speech.voicesPopUpChanged(QStringLiteral("Moira"));
    EXPECT_EQ(selectedVoice.value(), QString());
    EXPECT_TRUE(debug.contains(QStringLiteral("voicesPopUpChanged:selectedVoiceID:[]")));
    // No speech queue is set in this test and nothing is drained: the demonstrations are expected
    // by the time each call returns.
    EXPECT_EQ(speaker.said(), (QStringList{QStringLiteral("demonstration of [voice.Daniel]"),
                                           QStringLiteral("demonstration of []")}));
}

} // namespace
