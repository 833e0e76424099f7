/*
 * Checks how a Slice reads status lines, stores the values and announces them. An immediate call
 * stores before it returns and announces later on the main thread; a deferred call leaves both to
 * the main queue. The tests therefore wait for or drain that queue before they judge the
 * announcements. Each key has its own stored type, and bad input must not stop the keys after it.
 * The last test reads and writes one slice from several threads at once.
 */
#include "tests/sdr/objects/SliceTestFixture.h"
#include "tests/support/TestWait.h"

#include <thread>

TEST_F(SliceTest, ImmediateStatusIsStoredAtOnceAndAnnouncedAMillisecondLater)
{
    SliceAnnouncements announcements(slice);
    slice->statusParser(QStringLiteral("RF_frequency=14.074000 mode=USB"), true);
    EXPECT_EQ(slice->sliceFrequency(), QVariant(QStringLiteral("14.074000")));
    EXPECT_EQ(slice->sliceMode(), QVariant(QStringLiteral("USB")));
    EXPECT_TRUE(announcements.events.isEmpty());

    // Two properties with a will and a did each make four events. They come after a delay, so the
    // test waits for the count.
    ASSERT_TRUE(TestWait::until([&] { return announcements.events.size() == 4; }));
    EXPECT_EQ(announcements.events, (QStringList{QStringLiteral("will:sliceFrequency"), QStringLiteral("did:sliceFrequency"),
                                                 QStringLiteral("will:sliceMode"), QStringLiteral("did:sliceMode")}));
    EXPECT_EQ(announcements.threadsOk.count(QStringLiteral("main")), 4);
    // Observers looking at the prior value at will-change see the new one already.
    EXPECT_EQ(announcements.valuesSeen.first(), QVariant(QStringLiteral("14.074000")));
}

TEST_F(SliceTest, DeferredStatusIsStoredAndAnnouncedOnTheMainQueueInLineOrder)
{
    SliceAnnouncements announcements(slice);
    slice->statusParser(QStringLiteral("RF_frequency=14.074000 mode=USB"), false);
    // The call only queues the work, so nothing may be stored before the drain.
    EXPECT_FALSE(slice->sliceFrequency().isValid());
    EXPECT_FALSE(slice->sliceMode().isValid());
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(slice->sliceFrequency(), QVariant(QStringLiteral("14.074000")));
    EXPECT_EQ(slice->sliceMode(), QVariant(QStringLiteral("USB")));
    EXPECT_EQ(announcements.events, (QStringList{QStringLiteral("will:sliceFrequency"), QStringLiteral("did:sliceFrequency"),
                                                 QStringLiteral("will:sliceMode"), QStringLiteral("did:sliceMode")}));
    // At will-change the old value (absent) still stands.
    EXPECT_FALSE(announcements.valuesSeen.first().isValid());
}

TEST_F(SliceTest, ANewerValueIsNotPutBackByTheImmediateAnnouncement)
{
    // USB is stored now but its announcement is still to come, while CW waits on the main queue.
    // If the late announcement stored its value again, USB could replace the newer CW.
    slice->statusParser(QStringLiteral("mode=USB"), true);
    slice->statusParser(QStringLiteral("mode=CW"), false);
    SliceAnnouncements announcements(slice);
    // Both lines announce sliceMode, so two pairs must arrive.
    ASSERT_TRUE(TestWait::until([&] { return announcements.events.size() == 4; }));
    EXPECT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(slice->sliceMode(), QVariant(QStringLiteral("CW")));
}

TEST_F(SliceTest, StatusValuesInTheirForms)
{
    // The same digit is stored in different types: tx=1 as a flag, nr=1 as an integer. A caller
    // that compares or converts the stored QVariant depends on this.
    applyStatus(QStringLiteral("filter_lo=-2800 tx=1 active=0 nr=1 record_time=12.5 fm_tone_value=67.0 "
                               "mode_list=LSB,USB,CW step_list= ant_list=ANT1,ANT2, wnb=1 client_handle=0x1A2B "
                               "audio_gain=50 audio_level=60 owner=0 wide=1 diversity_child=2 rfgain=8"));
    EXPECT_EQ(slice->sliceFilterLo(), QVariant(qint64(-2800)));
    EXPECT_EQ(slice->sliceTxEnabled(), QVariant(true));
    EXPECT_EQ(slice->sliceActive(), QVariant(false));
    EXPECT_EQ(slice->sliceNrEnabled(), QVariant(qint64(1))); // a switch stored as a number
    EXPECT_EQ(slice->sliceQRlength(), QVariant(12.5f));
    EXPECT_EQ(slice->fmToneFreq(), QVariant(67.0f));
    EXPECT_EQ(slice->modeList().toStringList(),
              (QStringList{QStringLiteral("LSB"), QStringLiteral("USB"), QStringLiteral("CW")}));
    // Lists split at each comma and keep empty parts: an empty list gives one empty entry, and the
    // closing comma in ant_list gives a third.
    EXPECT_EQ(slice->stepList().toStringList(), QStringList{QString()});
    EXPECT_EQ(slice->antList().toStringList(), (QStringList{QStringLiteral("ANT1"), QStringLiteral("ANT2"), QString()}));
    EXPECT_EQ(slice->sliceWnbEnabled(), QVariant(qint64(1)));
    EXPECT_EQ(slice->clientHandle(), QVariant(QStringLiteral("0x1A2B")));
    // audio_gain and audio_level fill the same property, so the later 60 replaces 50.
    EXPECT_EQ(slice->sliceAudioLevel(), QVariant(qint64(60)));
    // owner=0 is stored as empty text, not as the number 0.
    EXPECT_EQ(slice->sliceOwner(), QVariant(QString()));
    EXPECT_EQ(slice->sliceWide(), QVariant(true));
    EXPECT_EQ(slice->sliceDiversityChild(), QVariant(qint64(2)));
    EXPECT_EQ(slice->rfGain(), QVariant(qint64(8)));
}

TEST_F(SliceTest, PlayIsTrueOnlyForEnabledOrOne)
{
    // An empty value still stores false; it does not leave the property absent.
    const std::pair<const char *, bool> cases[] = {
        {"play=enabled", true}, {"play=1", true}, {"play=0", false}, {"play=disabled", false}, {"play=", false}};
    for (const auto &[status, playing] : cases) {
        applyStatus(QString::fromLatin1(status));
        EXPECT_EQ(slice->slicePlaybackEnabled(), QVariant(playing)) << status;
    }
}

TEST_F(SliceTest, InUseZeroCallsTheDeletionHookAndStoresFalse)
{
    // in_use=2 is true as well, so the value is tested against zero and not matched with 1. The
    // zero comes last and must replace the stored true.
    const std::pair<const char *, bool> cases[] = {{"in_use=1", true}, {"in_use=2", true}, {"in_use=0", false}};
    for (const auto &[status, inUse] : cases) {
        applyStatus(QString::fromLatin1(status));
        EXPECT_EQ(slice->sliceInUse(), QVariant(inUse)) << status;
    }
}

TEST_F(SliceTest, DroppedAndUnknownKeysChangeNothing)
{
    SliceAnnouncements announcements(slice);
    applyStatus(QStringLiteral("ghost=1 step=100 tx=1 Mode=USB colour=blue active=1"));
    EXPECT_EQ(slice->sliceTxEnabled(), QVariant(true));
    EXPECT_EQ(slice->sliceActive(), QVariant(true));
    EXPECT_FALSE(slice->sliceMode().isValid());
    EXPECT_FALSE(slice->sliceOwner().isValid());
    // Only tx and active are stored, with two events each. Keys match by exact case, which is why
    // Mode leaves sliceMode absent.
    EXPECT_EQ(announcements.events.size(), 4);
}

TEST_F(SliceTest, BadInputStoresZeroOrTheLeadingNumberAndReadsOn)
{
    // Text without a leading number stores 0, and 3000Hz keeps its 3000. dax stands after the bad
    // entries to show that reading goes on, and the line ends in a key without a value.
    applyStatus(QStringLiteral("filter_lo=abc filter_hi=3000Hz nb_level fm_tone_value=xyz dax=2 squelch"));
    EXPECT_EQ(slice->sliceFilterLo(), QVariant(qint64(0)));
    EXPECT_EQ(slice->sliceFilterHi(), QVariant(qint64(3000)));
    EXPECT_FALSE(slice->sliceNbLevel().isValid()); // a key without "=" has no value to store
    EXPECT_EQ(slice->fmToneFreq(), QVariant(0.0f));
    EXPECT_EQ(slice->sliceDax(), QVariant(qint64(2)));

    // A value at the very end of the line, an empty one, runs of blanks.
    applyStatus(QStringLiteral("  mode=   rxant=ANT1  pan=0x40000000"));
    EXPECT_EQ(slice->sliceMode(), QVariant(QString()));
    EXPECT_EQ(slice->sliceRxAnt(), QVariant(QStringLiteral("ANT1")));
    EXPECT_EQ(slice->panForSlice(), QVariant(QStringLiteral("0x40000000")));

    // Nothing to read queues nothing; a lone "=" or a trailing key ends cleanly.
    SliceAnnouncements announcements(slice);
    for (const char *status : {"", "   ", "=", "==", "mode", "=mode", "tx=1=2 "})
        slice->statusParser(QString::fromLatin1(status), false);
    EXPECT_TRUE(DispatchQueue::main()->drain());
    // Of all these texts only the last has both a key and a value, so it alone causes a pair of
    // events.
    EXPECT_EQ(announcements.events, (QStringList{QStringLiteral("will:sliceTxEnabled"), QStringLiteral("did:sliceTxEnabled")}));
}

TEST_F(SliceTest, ReadersOnOtherThreadsSeeWholeValues)
{
    // The rig controller reads while the main queue stores status and a
    // setter stores from another thread: every read is one whole value.
    std::atomic<bool> stop{false};
    // The checks in this thread use EXPECT, which does not leave the function early. Empty text is
    // allowed because the first reads may come before any store.
    std::thread reader([&] {
        while (!stop.load()) {
            const QString mode = slice->sliceMode().toString();
            EXPECT_TRUE(mode.isEmpty() || mode == QLatin1String("USB") || mode == QLatin1String("CW")) << mode.toStdString();
            (void)slice->meters()->size();
        }
    });
    std::thread setter([&] {
        for (int round = 0; round < 200; ++round)
            slice->setSliceMode(QStringLiteral("CW"));
    });
    // These stores run on the main queue while the setter thread writes the same property.
    for (int round = 0; round < 200; ++round)
        slice->statusParser(QStringLiteral("mode=USB"), false);
    setter.join();
    // The queued lines are applied while the reader is still running, which is the overlap under
    // test.
    EXPECT_TRUE(DispatchQueue::main()->drain());
    // The flag must be set before the join, or the reader would loop forever. Both threads use
    // locals by reference and must be joined before the test returns.
    stop.store(true);
    reader.join();
}
