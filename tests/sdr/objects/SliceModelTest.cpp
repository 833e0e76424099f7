/*
 * Checks what a Slice holds and derives apart from its commands: starting values, the status key
 * table, its title, frequency and filter texts, and its map of meters. Most values are absent
 * until a status line or setter stores them, and the derived texts are worked out from whatever is
 * stored at the time. The tests therefore apply a status line and then read the result. The last
 * test covers the BoxedValue readers, which accept flags, numbers and text alike.
 */
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Meter.h"
#include "tests/sdr/objects/SliceTestFixture.h"
#include "tests/support/LogCapture.h"

#include <set>

TEST_F(SliceTest, ANewSliceHoldsOnlyItsFourSwitchesAndSendsNothing)
{
    EXPECT_EQ(slice->thisSliceNumber(), 0);
    EXPECT_EQ(slice->sliceRunQueue()->label(), QStringLiteral("com.quenbrysoftware.qbsdr.sliceQueue-0"));
    EXPECT_EQ(slice->radio(), link);
    // These four start as a real false, while other properties start as an invalid QVariant. Code
    // that reads a property has to tell absent from false.
    for (auto property : {Slice::Property::sliceApfEnabled, Slice::Property::sliceAnfEnabled,
                          Slice::Property::sliceNrEnabled, Slice::Property::sliceNr2Enabled})
        EXPECT_EQ(slice->value(property), QVariant(false)) << Slice::propertyName(property).toStdString();
    EXPECT_FALSE(slice->sliceFrequency().isValid());
    EXPECT_FALSE(slice->sliceActive().isValid());
    EXPECT_TRUE(slice->meters()->isEmpty());
    EXPECT_TRUE(sentCommands().isEmpty());
}

TEST(SliceStatusTokens, SeventySixKeysWithCodesOneToSeventySix)
{
    const QHash<QString, int> &tokens = Slice::statusSliceTokens();
    EXPECT_EQ(tokens.size(), 76);
    // 76 distinct codes with 1 as the lowest and 76 as the highest leave no gap, so a new key
    // needs the next code and new counts here.
    std::set<int> codes;
    for (int code : tokens)
        codes.insert(code);
    EXPECT_EQ(codes.size(), 76u);
    EXPECT_EQ(*codes.begin(), 1);
    EXPECT_EQ(*codes.rbegin(), 76);
    EXPECT_EQ(tokens.value(QStringLiteral("RF_frequency")), 1);
    EXPECT_EQ(tokens.value(QStringLiteral("sample_rate")), 76);
}

TEST_F(SliceTest, TitleIsTheLetterOrTheReportedIndexLetter)
{
    // The letter follows the slice number, counted from A: 0 is A, 2 is C and 7 is H.
    EXPECT_EQ(slice->sliceTitle(), QVariant(QStringLiteral("A")));
    EXPECT_EQ(Slice::create(link, 2)->sliceTitle(), QVariant(QStringLiteral("C")));
    EXPECT_EQ(Slice::create(link, 7)->sliceTitle(), QVariant(QStringLiteral("H")));

    link->capabilities.supportsV3_API = true;
    // With the V3 flag set there is no title until the radio reports a letter; the slice number is
    // not used in its place.
    EXPECT_FALSE(slice->sliceTitle().isValid());
    applyStatus(QStringLiteral("index_letter=D"));
    EXPECT_EQ(slice->sliceTitle(), QVariant(QStringLiteral("D")));

    // Without its radio the slice falls back to the letter.
    auto goneRadio = std::make_shared<RecordingRadioLink>();
    goneRadio->capabilities.supportsV3_API = true;
    auto orphan = Slice::create(goneRadio, 1);
    // This drops the only owner of the radio, so its V3 flag can no longer be read.
    goneRadio.reset();
    EXPECT_EQ(orphan->sliceTitle(), QVariant(QStringLiteral("B")));
}

TEST(SliceText, FrequencyTextToHertz)
{
    // The decimals are filled up to six digits, so .074 counts as 074000 hertz. Longer ones are
    // cut and not rounded: 14.07400099 stays 14074000. A second point does not fail but gives an
    // odd reading: 1.2.3 becomes 123000.
    const std::pair<const char *, qint64> cases[] = {
        {"14.074", 14074000},   {"7", 7000000},         {"14.074000", 14074000}, {"0.5", 500000},
        {"", 0},                {"1.2.3", 123000},      {"abc", 0},              {" 3.5735", 3573500},
        // Past the sixth decimal the digits are below a hertz and dropped.
        {"14.0740001", 14074000}, {"14.07400099", 14074000},
    };
    for (const auto &[text, hertz] : cases)
        EXPECT_EQ(Slice::freqStringToHertz(QString::fromLatin1(text)), hertz) << text;
}

TEST_F(SliceTest, FrequencyTexts)
{
    // The input is in hertz and the text in megahertz, always with six decimals.
    EXPECT_EQ(Slice::formatFrequencyNumberAsCommandString(14074000), QStringLiteral("14.074000"));
    EXPECT_EQ(Slice::formatFrequencyNumberAsCommandString(7000000), QStringLiteral("7.000000"));
    EXPECT_EQ(Slice::formatFrequencyNumberAsString(500000), QStringLiteral("0.500000"));
    // The shown form splits the decimals into groups of three: 0.1357 is filled up to 0.135700 and
    // appears as 0.135.700.
    const std::pair<const char *, const char *> cases[] = {
        {"14.074", "14.074.000"}, {"0.1357", "0.135.700"}, {"3.5735", "3.573.500"}};
    for (const auto &[frequency, shown] : cases) {
        applyStatus(QStringLiteral("RF_frequency=%1").arg(QLatin1String(frequency)));
        EXPECT_EQ(slice->formatSliceFrequency(), QLatin1String(shown));
    }
    // This reads the frequency left by the last round of the loop, so the order of the cases
    // matters.
    EXPECT_EQ(slice->formatSliceFrequencyAsNumber(), 3573500);
}

TEST_F(SliceTest, FilterWidthText)
{
    EXPECT_EQ(slice->formatSliceFilterBandwidth(), QStringLiteral("0 Hz"));
    // The width is the distance between the edges, whichever is higher: 2900 and 100 give 2800.
    // KHz starts at exactly 1000, and the single decimal is cut, so 2750 shows as 2.7.
    const std::tuple<int, int, const char *> cases[] = {
        {-2800, -100, "2.7 KHz"}, {100, 2900, "2.8 KHz"}, {2900, 100, "2.8 KHz"}, {-250, 250, "500 Hz"},
        {0, 2750, "2.7 KHz"},     {0, 999, "999 Hz"},     {0, 1000, "1.0 KHz"},
    };
    for (const auto &[low, high, shown] : cases) {
        applyStatus(QStringLiteral("filter_lo=%1 filter_hi=%2").arg(low).arg(high));
        EXPECT_EQ(slice->formatSliceFilterBandwidth(), QLatin1String(shown)) << low << " " << high;
    }
}

TEST_F(SliceTest, AgcOffOnlyForTheExactText)
{
    // An absent mode does not count as off.
    EXPECT_FALSE(slice->sliceAGCOff());
    const std::pair<const char *, bool> cases[] = {{"off", true}, {"Off", false}, {"slow", false}};
    for (const auto &[mode, off] : cases) {
        applyStatus(QStringLiteral("agc_mode=%1").arg(QLatin1String(mode)));
        EXPECT_EQ(slice->sliceAGCOff(), off) << mode;
    }
}

TEST_F(SliceTest, MetersAreKeptByShortName)
{
    // Each call builds a separate meter with the same number, so the name alone decides which
    // entry it takes.
    auto meterNamed = [this](const QString &name) {
        auto meter = Meter::create();
        meter->setupMeter(link, QStringLiteral("1.src=SLC#1.num=0#1.nam=%1#").arg(name));
        return meter;
    };
    auto first = meterNamed(QStringLiteral("LEVEL"));
    auto second = meterNamed(QStringLiteral("LEVEL"));
    slice->addMeter(first);
    const auto before = slice->meters();
    slice->addMeter(second);
    EXPECT_EQ(slice->meterNamed(QStringLiteral("LEVEL")), second);
    // A reader's earlier snapshot stays whole while the map changes.
    EXPECT_EQ(before->value(QStringLiteral("LEVEL")), first);

    // No entry has this name, so the removal changes nothing.
    slice->removeMeter(meterNamed(QStringLiteral("AGC")));
    EXPECT_EQ(slice->meters()->size(), 1);
    slice->removeMeter(first); // the entry under its name goes, whichever meter it holds
    EXPECT_TRUE(slice->meters()->isEmpty());
}

TEST_F(SliceTest, SelfStatusEntryOnlyLogs)
{
    LogCapture log;
    slice->statusParserSelfStatus(QStringLiteral("mode=USB"), true);
    // The drain gives a deferred store the chance to run, so the absent mode below proves that
    // nothing was queued.
    EXPECT_TRUE(DispatchQueue::main()->drain());
    EXPECT_TRUE(log.contains(QStringLiteral("Slice statusParser use updateWithNotifyImmediate")));
    EXPECT_FALSE(slice->sliceMode().isValid());
}

TEST(BoxedValueTest, ReadersTakeAFlagOrAnIntegerAlike)
{
    EXPECT_TRUE(BoxedValue::truth(QVariant(true)));
    EXPECT_TRUE(BoxedValue::truth(QVariant(qint64(2))));
    EXPECT_FALSE(BoxedValue::truth(QVariant(qint64(0))));
    EXPECT_FALSE(BoxedValue::truth(QVariant()));
    // Text counts as true when a digit other than zero follows the blanks, sign and zeros.
    EXPECT_TRUE(BoxedValue::truth(QVariant(QStringLiteral("  -0007"))));
    EXPECT_TRUE(BoxedValue::truth(QVariant(QStringLiteral("Yes"))));
    EXPECT_FALSE(BoxedValue::truth(QVariant(QStringLiteral("no"))));
    EXPECT_EQ(BoxedValue::integer(QVariant(true)), 1);
    EXPECT_EQ(BoxedValue::integer(QVariant(false)), 0);
    EXPECT_EQ(BoxedValue::integer(QVariant(2.9)), 2);
    // Text is read up to the first character that does not belong to the number, and a value too
    // large stops at the limit instead of wrapping.
    EXPECT_EQ(BoxedValue::integer(QVariant(QStringLiteral(" -2800Hz"))), -2800);
    EXPECT_EQ(BoxedValue::integer(QVariant(QStringLiteral("99999999999999999999999"))),
              std::numeric_limits<qint64>::max());
    // A flag becomes 1 and not the word true, which is the form commands carry.
    EXPECT_EQ(BoxedValue::text(QVariant(true)), QStringLiteral("1"));
    EXPECT_EQ(BoxedValue::text(QVariant(qint64(50))), QStringLiteral("50"));
}
