/*
 * Pins the numbering of the radio model table and the capabilities derived from a type number.
 * Types run from 0 to itemCount - 1 and include separators, which take a number but are no models.
 * The checks lean on range edges, where a shifted entry would give a radio its neighbour's
 * features.
 */
#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioModelTable.h"

#include <gtest/gtest.h>

#include <vector>

// Walks the types in ascending order, so the found list must match in order as well as content. 16
// separators and 141 models make up the 157 items.
TEST(RadioModelTableTest, SeparatorsKeepTheirNumbers)
{
    const std::vector<int> separators{18, 24, 70, 100, 105, 111, 113, 125, 127, 129, 132, 134, 144, 147, 153, 155};
    std::vector<int> found;
    int models = 0;
    for (int type = 0; type < RadioModelTable::itemCount; ++type) {
        if (RadioModelTable::isSeparator(type))
            found.push_back(type);
        else
            ++models;
    }
    EXPECT_EQ(found, separators);
    EXPECT_EQ(models, 141);
    EXPECT_EQ(RadioModelTable::itemCount, 157);
    EXPECT_EQ(RadioModelTable::title(0), QStringLiteral("Kenwood TS-50"));
    EXPECT_EQ(RadioModelTable::title(156), QStringLiteral("Hamlib NET rigctl"));
    // 157 is one past the last item and gives an empty title.
    EXPECT_EQ(RadioModelTable::title(157), QString());
    EXPECT_EQ(RadioModelTable::typeOfTitle(QStringLiteral("Flex 6600")), 138);
    // The optional keeps "not found" apart from type 0, which is a real model.
    EXPECT_FALSE(RadioModelTable::typeOfTitle(QStringLiteral("Kenwood TS-9999")).has_value());
    EXPECT_FALSE(RadioModelTable::typeOfTitle(QString()).has_value());
}

TEST(RadioModelTableTest, FamiliesFollowTheCodeThatRunsThem)
{
    // The arrow reads the optional unchecked, so these must be types that have a model.
    for (int type : {122, 123, 145, 146})
        EXPECT_EQ(RadioModelTable::model(type)->family, RadioFamily::IcomCIV) << type;
    EXPECT_EQ(RadioModelTable::model(133)->family, RadioFamily::KenwoodAscii);
    EXPECT_EQ(RadioModelTable::model(156)->family, RadioFamily::HamlibRigctld);
}

// Without a second argument the preference counts as on. Type 5 keeps its support with the
// preference off, and type 0 gains none with it on.
TEST(RadioCapabilitiesTest, VolumeAndSquelchPreferenceDecidesOnlyForTheTS480)
{
    EXPECT_TRUE(RadioCapabilities::forType(4).mVolumeAndSquelchSupported);
    EXPECT_FALSE(RadioCapabilities::forType(4, false).mVolumeAndSquelchSupported);
    EXPECT_TRUE(RadioCapabilities::forType(4, true).mVolumeAndSquelchSupported);
    EXPECT_TRUE(RadioCapabilities::forType(5, false).mVolumeAndSquelchSupported);
    EXPECT_FALSE(RadioCapabilities::forType(0, true).mVolumeAndSquelchSupported);
}

TEST(RadioCapabilitiesTest, ReceiverModelsLackTransmitFeatures)
{
    const RadioCapabilities r5000 = RadioCapabilities::forType(17);
    EXPECT_FALSE(r5000.mCanDoSoftwarePTT);
    EXPECT_FALSE(r5000.mSMeterSupported);
    EXPECT_FALSE(r5000.mReportPowerSupported);
    EXPECT_FALSE(r5000.mPowerStandBySupported);
    EXPECT_TRUE(r5000.mAlternateVFOReadSupported);

    const RadioCapabilities ar3000 = RadioCapabilities::forType(19);
    EXPECT_FALSE(ar3000.mVFOSupported);
    EXPECT_FALSE(ar3000.mSplitSupported);
    // Type 118 shows that VFO support does not imply split support.
    EXPECT_TRUE(RadioCapabilities::forType(118).mVFOSupported);
    EXPECT_FALSE(RadioCapabilities::forType(118).mSplitSupported);
}

TEST(RadioCapabilitiesTest, OnlyTheFlexModelsTune)
{
    // Types 135 to 143 lie between the separators 134 and 144, so the sweep tests both edges of
    // the range as well as the separators themselves.
    for (int type = 0; type < RadioModelTable::itemCount; ++type)
        EXPECT_EQ(RadioCapabilities::forType(type).mCanTune, type >= 135 && type <= 143) << type;
}

TEST(RadioCapabilitiesTest, RangesSkipSeparatorsAndDefaultsHoldForThem)
{
    // 133-143 spans the separator at 134.
    EXPECT_TRUE(RadioCapabilities::forType(133).mVolumeAndSquelchSupported);
    EXPECT_TRUE(RadioCapabilities::forType(135).mVolumeAndSquelchSupported);
    EXPECT_EQ(RadioCapabilities::forType(134), RadioCapabilities{});
    const RadioCapabilities k3 = RadioCapabilities::forType(107);
    EXPECT_FALSE(k3.mCanSetActiveReceiveVFO);
    EXPECT_TRUE(k3.mSecondReceiverSupported);
    EXPECT_FALSE(RadioCapabilities::forType(75).mCanSetSplitVFOMode);
    // 11 and 12 are neighbours on either side of a capability edge.
    EXPECT_TRUE(RadioCapabilities::forType(12).mCanDoAudioRouting);
    EXPECT_FALSE(RadioCapabilities::forType(11).mCanDoAudioRouting);
}
