/*
 * Checks the translation between mode names and mode numbers, which start at 1, the choice of a
 * data mode from a support mask, and the mask queries themselves. In a mask, mode n is bit n - 1.
 */
#include "rig/core/RadioModeNames.h"

#include <gtest/gtest.h>

using namespace RadioModeNames;

namespace {
// Modes must be 1 to 64, since 0 would shift by -1. {1, 64} sets bits 0 and 63.
std::uint64_t maskOf(std::initializer_list<int> modes)
{
    std::uint64_t mask = 0;
    for (int mode : modes)
        mask |= std::uint64_t(1) << (mode - 1);
    return mask;
}
} // namespace

TEST(RadioModeNamesTest, NamesAndNumbers)
{
    EXPECT_EQ(names().size(), 55);
    struct Case { QString name; int number; };
    // Matching is case-sensitive, and a name without a match, even an empty one, becomes 12, USB.
    for (const Case &c : {Case{"", 12}, Case{"usb", 12}, Case{"Olivia", 12}, Case{"USB-D", 13}, Case{"CW", 1},
                          Case{"Spectral", 55}, Case{"Data-U", 45}})
        EXPECT_EQ(modeStringToNum(c.name), c.number) << c.name.toStdString();
    EXPECT_EQ(modeToString(0), QString());
    EXPECT_EQ(modeToString(56), QString());
    EXPECT_EQ(modeToString(55), QStringLiteral("Spectral"));
    EXPECT_EQ(modeToString(12), QStringLiteral("USB"));
}

TEST(RadioModeNamesTest, DataModesFollowWhatTheRadioSupports)
{
    EXPECT_EQ(mappedUSBDMode(maskOf({45, 48})), QStringLiteral("Data-U"));
    // With both offered, USB-D goes before Data-U.
    EXPECT_EQ(mappedUSBDMode(maskOf({13, 45})), QStringLiteral("USB-D"));
    EXPECT_EQ(mappedUSBDMode(0), QStringLiteral("USB"));
    EXPECT_EQ(mappedLSBDMode(maskOf({31})), QStringLiteral("Digital"));
    EXPECT_EQ(mappedLSBDMode(maskOf({12})), QStringLiteral("LSB"));
}

TEST(RadioModeNamesTest, MaskQueries)
{
    const std::uint64_t mask = maskOf({1, 64});
    EXPECT_TRUE(maskHasMode(mask, 1));
    EXPECT_FALSE(maskHasMode(mask, 2));
    EXPECT_TRUE(maskHasMode(mask, 64));
    EXPECT_TRUE(maskHasMode(mask, 0)) << "0 wraps to bit 63";
    EXPECT_TRUE(maskHasModeIndex(mask, 0));
    // 64 modulo 64 is 0, the bit of mode 1.
    EXPECT_TRUE(maskHasModeIndex(mask, 64)) << "the index wraps at 64";
}
