/*
 * Steps a CW keyer through queueing, sending, repeating and cancelling without a radio or real
 * time. Text enters the queue through queueCWText or the type-ahead calls, and each
 * checkCWAvailableBlock call plays one tick of the fetch timer, which may send a batch. The
 * recording host logs what the keyer asks for, and the clock moves only when a test advances it.
 * The host's polling_disabled flag doubles as the sign that a batch is under way, so tests clear
 * it by hand or run the host's later jobs to end one.
 */
#include "rig/keyer/CwKeyer.h"
#include "tests/rig/keyer/KeyerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// In the tests below CW method 1 sends through the radio, 3 through the router and 4 through the
// WinKeyer, while 0 selects none.
KeyerSettings methods(int ptt, int cw, const QString &radioDelimiters = QString())
{
    KeyerSettings settings;
    settings.pttMethod = ptt;
    settings.cwMethod = cw;
    settings.radioTextDelimiters = radioDelimiters;
    return settings;
}

} // namespace

class CwKeyerTest : public ::testing::Test
{
protected:
    // The order matters: the host is built on the clock, and the keyer on both.
    SteppingClock clock;
    RecordingKeyerHost host{clock};
    CwKeyer keyer{host, clock};
};

TEST_F(CwKeyerTest, TheFilterKeepsCwCharactersAndDropsTheRadiosCommandDelimiter)
{
    const struct
    {
        KeyerSettings settings;
        QString text;
        QString queued; // empty: a beep and nothing queued
    } cases[] = {
        {methods(1, 1, QStringLiteral(";")), QStringLiteral("cq;TX;de k1abc"), QStringLiteral("cqTXde k1abc")},
        {methods(1, 1, QStringLiteral(";")), QStringLiteral(";;;"), QString()},
        {methods(2, 2, QStringLiteral(";")), QStringLiteral("R;5NN"), QStringLiteral("R;5NN")},
        {methods(2, 2), QStringLiteral("\t\u00e9\u00fc\n"), QString()},
        {methods(2, 2), QStringLiteral("73 \u00e9 GL"), QStringLiteral("73  GL")},
    };
    for (const auto &c : cases) {
        SteppingClock stepping;
        RecordingKeyerHost recording(stepping);
        CwKeyer cw(recording, stepping);
        cw.setSettings(c.settings);
        EXPECT_EQ(cw.queueCWText(c.text), !c.queued.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(cw.queuedText(), c.queued);
        EXPECT_EQ(recording.count(QStringLiteral("beep")), c.queued.isEmpty() ? 1 : 0);
        EXPECT_EQ(cw.fetchTimerRunning(), !c.queued.isEmpty()) << "only queueing resumes the fetch tick";
    }
}

TEST_F(CwKeyerTest, RadioBatchesTakeTheQueueInUpperCaseWithoutTheDelimiterAndEndByTheClock)
{
    keyer.setSettings(methods(1, 1, QStringLiteral(";")));
    keyer.queueCWText(QStringLiteral("cq test"));
    keyer.checkCWAvailableBlock();
    EXPECT_EQ(host.calls(), QStringList{QStringLiteral("radio:CQ TEST")});
    EXPECT_TRUE(host.polling_disabled) << "the poll waits while the radio keys";
    // The end of a radio batch is a job left with the host for later; running it lets polling go
    // on.
    host.runLaterJobs();
    EXPECT_FALSE(host.polling_disabled);
    keyer.checkCWAvailableBlock();
    EXPECT_FALSE(keyer.fetchTimerRunning()) << "an empty queue suspends the tick";
}

TEST_F(CwKeyerTest, RouterBatchesTakeTenCharactersAndWinKeyerBatchesThirtyTwo)
{
    const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"); // 40
    keyer.setSettings(methods(3, 3));
    keyer.queueCWText(text);
    // Of the 40 characters the first tick takes 10. The second sends nothing while the flag is
    // set, and the third takes 10 more, leaving 20.
    keyer.checkCWAvailableBlock();
    keyer.checkCWAvailableBlock(); // the batch is still under way: nothing more
    host.polling_disabled = false;  // the router reports idle
    keyer.checkCWAvailableBlock();
    EXPECT_EQ(host.calls(), (QStringList{QStringLiteral("router:ABCDEFGHIJ"), QStringLiteral("router:KLMNOPQRST")}));
    EXPECT_EQ(keyer.queuedText(), text.mid(20));

    // Empties the remaining 20 characters so that the WinKeyer part starts from the full text
    // again.
    keyer.cancelCW();
    keyer.setSettings(methods(4, 4));
    keyer.queueCWText(text);
    // Both ticks send, with no idle report between them: 32 characters, then the last 8.
    keyer.checkCWAvailableBlock();
    keyer.checkCWAvailableBlock();
    // The host's log still holds the router batches, hence the filter.
    EXPECT_EQ(host.calls().filter(QStringLiteral("winkeyer:")), (QStringList{QStringLiteral("winkeyer:") + text.left(32),
                                                QStringLiteral("winkeyer:") + text.mid(32)}));
}

TEST_F(CwKeyerTest, NoUsableMethodOrPortEmptiesTheQueueWithABeep)
{
    // Each case fails for one reason: no method chosen, the rig port closed, or the keyer port
    // closed. An empty alert means that only the beep is expected.
    const struct
    {
        KeyerSettings settings;
        bool rigOpen;
        bool keyerOpen;
        QString alert;
    } cases[] = {
        {methods(0, 0), true, true, QStringLiteral("alert:Invalid PTT or CW Method Selected in Radio Prefs.")},
        {methods(1, 2), false, true, QString()},
        {methods(4, 4), true, false, QString()},
    };
    for (const auto &c : cases) {
        SteppingClock stepping;
        RecordingKeyerHost recording(stepping);
        recording.rigOpen = c.rigOpen;
        recording.keyerOpen = c.keyerOpen;
        CwKeyer cw(recording, stepping);
        cw.setSettings(c.settings);
        cw.queueCWText(QStringLiteral("CQ"));
        cw.checkCWAvailableBlock();
        EXPECT_TRUE(cw.queuedText().isEmpty());
        EXPECT_EQ(recording.count(QStringLiteral("beep")), 1);
        EXPECT_EQ(recording.calls().contains(c.alert), !c.alert.isEmpty());
    }
}

TEST_F(CwKeyerTest, ACwMethodOfNoneReachedThroughDtrPttDropsTheTextWithItsAlert)
{
    // A PTT method of 2 gets past the check that turns down 0 and 0, so the missing CW method is
    // found later and has its own alert.
    keyer.setSettings(methods(2, 0));
    keyer.queueCWText(QStringLiteral("CQ"));
    keyer.checkCWAvailableBlock();
    EXPECT_TRUE(host.calls().contains(QStringLiteral("alert:No CW Method Selected in Radio Prefs.")));
    EXPECT_TRUE(keyer.queuedText().isEmpty());
    // Dropping the text must not leave polling switched off, as no batch is there to end it.
    EXPECT_FALSE(host.polling_disabled);
}

TEST_F(CwKeyerTest, RepeatSendsAgainAfterIntervalPlusSendTimeWithACountdown)
{
    KeyerSettings settings = methods(3, 3);
    // Sending time and interval add up to 2 + 5 = 7 s, so repeats fall due at 7, 14 and 21.
    settings.wordsPerMinute = 12; // "CQ": 2 s to send
    settings.repeatIntervalSeconds = 5;
    keyer.setSettings(settings);
    keyer.setRepeat(true);
    keyer.queueCWText(QStringLiteral("CQ"));
    // Takes seconds since the start, not a step: the clock's reading of 1000 ms counts as zero,
    // and only the difference is advanced. Times must therefore rise from call to call.
    const auto tickAt = [&](double seconds) {
        clock.advanceMs(seconds * 1000 - (clock.nowMs() - 1000));
        keyer.checkCWAvailableBlock();
    };
    tickAt(0);
    host.polling_disabled = false;
    tickAt(1);   // still sending: no countdown yet
    tickAt(3);   // 7 - 3 + 1
    tickAt(6.5); // 7 - 6.5 + 1
    tickAt(7);
    // Entries without a colon are left out. The countdown is cut to whole seconds, so 7 - 6.5 + 1
    // = 1.5 shows as 1, and -1 comes just before each batch.
    EXPECT_EQ(host.calls().filter(QStringLiteral(":")),
              (QStringList{QStringLiteral("countdown:-1"), QStringLiteral("router:CQ"), QStringLiteral("countdown:5"),
                           QStringLiteral("countdown:1"), QStringLiteral("countdown:-1"), QStringLiteral("router:CQ")}));
    EXPECT_EQ(keyer.queuedText(), QStringLiteral("CQ")) << "repeat keeps the text queued";

    // Due while that batch is still under way: skipped, and the interval restarts.
    tickAt(14);
    EXPECT_EQ(host.count(QStringLiteral("router:CQ")), 2);
    host.polling_disabled = false;
    // The skipped repeat at 14 moved the next one to 14 + 7 = 21, so the idle report alone brings
    // nothing at 15.
    tickAt(15);
    EXPECT_EQ(host.count(QStringLiteral("router:CQ")), 2);
    tickAt(21);
    EXPECT_EQ(host.count(QStringLiteral("router:CQ")), 3);

    keyer.cancelRepeat();
    EXPECT_FALSE(keyer.repeatOn());
}

TEST_F(CwKeyerTest, TypeAheadWaitsForTypingToPauseByItsDelay)
{
    // With no delay the first tick, 99 ms after the last change, already sends. With 100 it stays
    // silent until one more millisecond has passed. Both end with a single batch, since the second
    // tick of the first round finds the queue empty.
    for (double delayMs : {0.0, 100.0}) {
        SteppingClock stepping;
        RecordingKeyerHost recording(stepping);
        CwKeyer cw(recording, stepping);
        KeyerSettings settings = methods(1, 1);
        settings.typeAhead = true;
        settings.typeAheadDelayMs = delayMs;
        cw.setSettings(settings);
        EXPECT_EQ(cw.typeAheadTextChanged(QStringLiteral("c")), QStringLiteral("c"));
        EXPECT_EQ(cw.typeAheadTextChanged(QStringLiteral("cq")), QStringLiteral("cq"));
        stepping.advanceMs(99);
        cw.checkCWAvailableBlock();
        EXPECT_EQ(recording.calls().isEmpty(), delayMs > 0) << delayMs;
        stepping.advanceMs(1);
        cw.checkCWAvailableBlock();
        EXPECT_EQ(recording.calls(), QStringList{QStringLiteral("radio:CQ")}) << delayMs;
    }
}

TEST_F(CwKeyerTest, TypeAheadRefusesABadCharacterAndBackspaceTakesBackTheLastOne)
{
    KeyerSettings settings = methods(1, 1, QStringLiteral(";"));
    settings.typeAhead = true;
    keyer.setSettings(settings);
    keyer.typeAheadTextChanged(QStringLiteral("T"));
    // The returned text is what was accepted, so the refused ";" is missing from it.
    EXPECT_EQ(keyer.typeAheadTextChanged(QStringLiteral("T;")), QStringLiteral("T"));
    EXPECT_EQ(host.count(QStringLiteral("beep")), 1);
    // Carries on from the accepted "T", so only the new "U" joins the queue.
    keyer.typeAheadTextChanged(QStringLiteral("TU"));
    EXPECT_EQ(keyer.queuedText(), QStringLiteral("TU"));
    keyer.typeAheadBackspace();
    EXPECT_EQ(keyer.queuedText(), QStringLiteral("T"));
}

TEST_F(CwKeyerTest, CancelStopsTheRadioEmptiesTheQueueAndEndsTheBatchLater)
{
    keyer.setSettings(methods(1, 1));
    // Set by hand in place of sending a batch, so the queued text is still there for the cancel to
    // remove.
    host.polling_disabled = true; // a batch under way
    keyer.queueCWText(QStringLiteral("CQ CQ"));
    keyer.cancelCW();
    EXPECT_TRUE(keyer.queuedText().isEmpty());
    EXPECT_EQ(host.count(QStringLiteral("cancelRadioCW")), 1);
    // Cancelling leaves the end of the batch to a later job, and polling resumes only once that
    // has run.
    host.runLaterJobs();
    EXPECT_FALSE(host.polling_disabled);
}
