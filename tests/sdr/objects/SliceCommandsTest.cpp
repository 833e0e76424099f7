/*
 * Checks the way from a Slice setter to the command text that reaches the radio link. A setter
 * stores and announces its value on the caller's thread, then leaves the command to the slice's
 * own serial queue, so tests drain that queue before they read what was sent. Some commands also
 * carry other stored values, which makes earlier setters and status lines matter. The last tests
 * cover refused text and a radio or slice that goes away while work is pending.
 */
#include "tests/sdr/objects/SliceTestFixture.h"
#include "tests/support/LogCapture.h"

#include <functional>

namespace {

// One setter call and the full text of the single command it must cause; what names the case when
// it fails.
struct SetterCase
{
    const char *what;
    std::function<void(Slice &)> set;
    const char *command;
};

} // namespace

TEST_F(SliceTest, EachSetterSendsItsCommandInItsValueForm)
{
    // The stored type does not settle the form on the wire; each command has its own. The integer
    // 2 goes out as 1 for xit_on but as 2 for nr, 8.9 is cut to 8, and 0.6 becomes 0.600 for the
    // repeater offset but 0.600000 for the transmit offset.
    const SetterCase cases[] = {
        {"tune", [](Slice &s) { s.setSliceFrequency(QStringLiteral("14.074000")); }, "slice tune 0 14.074000"},
        {"tune autopan", [](Slice &s) { s.setSliceFrequency(QStringLiteral("14.074000"), true); },
         "slice tune 0 14.074000 autopan=1"},
        {"tune no autopan", [](Slice &s) { s.setSliceFrequency(QStringLiteral("7.1"), false); },
         "slice tune 0 7.1 autopan=0"},
        {"mode", [](Slice &s) { s.setSliceMode(QStringLiteral("USB")); }, "slice set 0 mode=USB"},
        {"rx antenna", [](Slice &s) { s.setSliceRxAnt(QStringLiteral("ANT2")); }, "slice set 0 rxant=ANT2"},
        {"agc", [](Slice &s) { s.setSliceAgcMode(QStringLiteral("Fast")); }, "slice set 0 agc_mode=fast"},
        {"tx true", [](Slice &s) { s.setSliceTxEnabled(true); }, "slice set 0 tx=1"},
        {"tx false", [](Slice &s) { s.setSliceTxEnabled(false); }, "slice set 0 tx=0"},
        {"lock", [](Slice &s) { s.setSliceLocked(true); }, "slice lock 0"},
        {"unlock", [](Slice &s) { s.setSliceLocked(false); }, "slice unlock 0"},
        {"audio gain", [](Slice &s) { s.setSliceAudioLevel(50u); }, "audio client 0 slice 0 gain 50"},
        {"mute", [](Slice &s) { s.setSliceMuteEnabled(true); }, "audio client 0 slice 0 mute 1"},
        {"pan", [](Slice &s) { s.setSlicePanControl(30); }, "audio client 0 slice 0 pan 30"},
        {"tone", [](Slice &s) { s.setFmToneFreq(67); }, "slice set 0 fm_tone_value=67.0"},
        {"offset", [](Slice &s) { s.setFmRepeaterOffset(0.6); }, "slice set 0 fm_repeater_offset_freq=0.600"},
        {"tx offset", [](Slice &s) { s.setTxOffsetFreq(0.6f); }, "slice set 0 tx_offset_freq=0.600000"},
        {"xit truth", [](Slice &s) { s.setSliceXitEnabled(2); }, "slice set 0 xit_on=1"},
        {"nr integer", [](Slice &s) { s.setSliceNrEnabled(2); }, "slice set 0 nr=2"},
        {"nb truth", [](Slice &s) { s.setSliceNbEnabled(5); }, "slice set 0 nb=1"},
        {"real as integer", [](Slice &s) { s.setRfGain(8.9); }, "slice set 0 rfgain=8"},
        {"flag as integer", [](Slice &s) { s.setSquelchEnabled(true); }, "slice set 0 squelch=1"},
        {"wnb level", [](Slice &s) { s.setSliceWnbLevel(3); }, "slice set 0 wnb_level=3"},
        {"digu", [](Slice &s) { s.setDiguOffset(1500); }, "slice set 0 digu_offset=1500"},
        {"rit", [](Slice &s) { s.setSliceRitOffset(-120); }, "slice set 0 rit_freq=-120"},
        {"play", [](Slice &s) { s.setSlicePlaybackEnabled(true); }, "slice set 0 play=1"},
        {"pre-emphasis", [](Slice &s) { s.setFmPreDeEmphasis(true); }, "slice set 0 dfm_pre_de_emphasis=1"},
        {"repeater dir", [](Slice &s) { s.setRepeaterOffsetDir(QStringLiteral("up")); },
         "slice set 0 repeater_offset_dir=up"},
    };
    for (const SetterCase &c : cases) {
        // A new slice for each case keeps values stored by one setter out of the next command.
        auto fresh = Slice::create(link, 0);
        const qsizetype before = link->commands().size();
        c.set(*fresh);
        EXPECT_TRUE(fresh->sliceRunQueue()->drain());
        // Comparing everything sent since the mark also catches a second, unwanted command.
        const QStringList sent = link->commands().mid(before);
        EXPECT_EQ(sent, QStringList{QString::fromLatin1(c.command)}) << c.what;
    }
}

TEST_F(SliceTest, SetterStoresTheCallersValueAndAnnouncesBeforeSending)
{
    SliceAnnouncements announcements(slice);
    slice->setSliceAgcMode(QStringLiteral("Fast"));
    // Stored and announced on the caller's thread as the call returns.
    EXPECT_EQ(slice->sliceAgcMode(), QVariant(QStringLiteral("Fast")));
    EXPECT_EQ(announcements.events, (QStringList{QStringLiteral("will:sliceAgcMode"), QStringLiteral("did:sliceAgcMode")}));
    slice->setSliceTxEnabled(true);
    EXPECT_EQ(slice->sliceTxEnabled(), QVariant(true));
    // Plain properties store and announce without a command.
    slice->setSliceDaxClients(2);
    EXPECT_EQ(slice->sliceDaxClients(), QVariant(2));
    // The stored mode stays Fast as the caller wrote it; only the command is put in lower case.
    EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("slice set 0 agc_mode=fast"), QStringLiteral("slice set 0 tx=1")}));
}

TEST_F(SliceTest, FilterEdgesTravelTogether)
{
    // The filt command always carries both edges, so each setter fills in the other from the
    // stored values. No low edge is known yet and 0 goes out; later the 200 from status, not the
    // 2900 set before it, travels with -2800.
    slice->setSliceFilterHi(2900);
    applyStatus(QStringLiteral("filter_hi=200"));
    slice->setSliceFilterLo(-2800);
    slice->setSliceFilterHi(3000);
    EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("filt 0 0 2900"), QStringLiteral("filt 0 -2800 200"),
                                           QStringLiteral("filt 0 -2800 3000")}));
}

TEST_F(SliceTest, ApfLevelRestatesTheSwitch)
{
    // The level command also carries the switch, taken from the stored value. A new slice holds
    // false, hence apf=0; once status reports apf=1, changing the level must not turn the filter
    // off.
    slice->setSliceApfLevel(50);
    applyStatus(QStringLiteral("apf=1"));
    slice->setSliceApfLevel(60);
    EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("slice set 0 apf=0 apf_level=50"),
                                           QStringLiteral("slice set 0 apf=1 apf_level=60")}));
}

TEST_F(SliceTest, AudioLevelOnARadioWithTheV3Api)
{
    // With this flag the gain goes out as a slice setting instead of an audio client command.
    link->capabilities.supportsV3_API = true;
    slice->setSliceAudioLevel(50);
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("slice set 0 audio_level=50")});
}

TEST_F(SliceTest, ActiveIsSentOnlyWhenItChanges)
{
    SliceAnnouncements announcements(slice);
    slice->setSliceActive(false); // absent reads false: nothing to change
    slice->setSliceActive(true);
    slice->setSliceActive(true);
    slice->setSliceActive(qint64(1)); // an integer reads as the flag it means
    // Four calls give one will and did pair: only the step from false to true is a change.
    EXPECT_EQ(announcements.events.size(), 2);
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("slice set 0 active=1")});
    // Every other setter sends again for the same value.
    slice->setSliceMode(QStringLiteral("CW"));
    slice->setSliceMode(QStringLiteral("CW"));
    EXPECT_EQ(sentCommands().count(QStringLiteral("slice set 0 mode=CW")), 2);
}

TEST_F(SliceTest, CommandsOfOneSliceLeaveInOrder)
{
    QStringList expected;
    for (int level = 0; level < 50; ++level) {
        // Fifty numbered levels make any lost, doubled or swapped command visible.
        slice->setSliceNrLevel(level);
        expected.append(QStringLiteral("slice set 0 nr_level=%1").arg(level));
    }
    EXPECT_EQ(sentCommands(), expected);
}

TEST_F(SliceTest, TextThatWouldBreakTheCommandLineIsRefused)
{
    // This accepted value is the baseline: the refused texts below must neither replace it nor add
    // a command.
    slice->setSliceMode(QStringLiteral("USB"));
    LogCapture log;
    // Blanks separate the fields of a command and a line end closes it, so such text could add a
    // field or a whole second command.
    const QString hostile[] = {QStringLiteral("USB\nxmit 1"), QStringLiteral("USB\rxmit 1"), QStringLiteral("USB mode=CW"),
                               QString(QStringLiteral("USB")) + QChar(u'\0')};
    for (const QString &text : hostile) {
        slice->setSliceMode(text);
        slice->setFmToneMode(text);
        slice->setSliceFrequency(text, true);
        slice->setSliceTxEnabled(text);
    }
    EXPECT_EQ(slice->sliceMode(), QVariant(QStringLiteral("USB")));
    EXPECT_FALSE(slice->sliceFrequency().isValid());
    EXPECT_FALSE(slice->fmToneMode().isValid());
    EXPECT_EQ(sentCommands(), QStringList{QStringLiteral("slice set 0 mode=USB")});
    // Four texts through four setters make 16 refusals, including the transmit switch when it is
    // handed text.
    EXPECT_EQ(log.count(QStringLiteral("its text holds a blank, CR, LF or NUL")), 16);
}

TEST_F(SliceTest, WithoutItsRadioASetterStoresButSendsNothing)
{
    auto radio = std::make_shared<RecordingRadioLink>();
    auto orphan = Slice::create(radio, 3);
    // The weak pointer shows that neither the slice nor its queued work keeps the radio alive.
    const std::weak_ptr<RecordingRadioLink> watch = radio;
    radio.reset();
    orphan->setSliceMode(QStringLiteral("LSB"));
    EXPECT_EQ(orphan->sliceMode(), QVariant(QStringLiteral("LSB")));
    EXPECT_TRUE(orphan->sliceRunQueue()->drain());
    EXPECT_TRUE(watch.expired());
}

TEST_F(SliceTest, AQueuedCommandOfAGoneSliceIsDropped)
{
    auto doomed = Slice::create(link, 4);
    // The queue is held separately because it has to be drained after the slice is gone.
    const DispatchQueuePtr queue = doomed->sliceRunQueue();
    // Hold the queue so the command waits until the slice is gone.
    std::mutex gate;
    std::unique_lock hold(gate);
    // This block stops the serial queue at the gate, so the mode command behind it cannot run yet.
    // It refers to the local mutex and must finish before the test returns, which the drain below
    // ensures.
    queue->async([&gate] { std::lock_guard pass(gate); });
    doomed->setSliceMode(QStringLiteral("AM"));
    // The slice can only go here if the waiting command does not own it.
    doomed.reset();
    // The gate must open before the drain, or the queue could never empty.
    hold.unlock();
    EXPECT_TRUE(queue->drain());
    EXPECT_TRUE(link->commands().isEmpty());
}
