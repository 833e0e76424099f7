// Each radio type's tuning range, limits inclusive.

#include "rig/core/RadioTuningRange.h"

#include <gtest/gtest.h>

TEST(RadioTuningRange, LimitsAreInclusivePerRadioType)
{
    // Type 0 is pinned on both sides of both limits: 0.003 and 30.0 MHz tune, 0.0029 and 30.001 do
    // not, so a strict comparison in place of an inclusive one fails here.
    struct Row
    {
        int type;
        double megahertz;
        bool tunes;
    };
    const Row rows[] = {
        {0, 0.003, true},    {0, 0.0029, false},  {0, 30.0, true},   {0, 30.001, false}, {1, 49.9, false},
        {1, 54.0, true},     {4, 60.0, true},     {16, 512.0, true}, {26, 143.9, false}, {26, 144.0, true},
        {26, 1300.0, true},  {108, 0.49, false},  {110, 148.0, true}, {156, 9999.0, true}, {156, 0.002, false},
        {29, 10000.0, true}, {95, 0.1, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RadioTuningRange::canTune(row.type, row.megahertz), row.tunes) << row.type << " " << row.megahertz;
    // The TCI radios' limits come from the radio.
    EXPECT_TRUE(RadioTuningRange::canTune(148, 50.0, 100000, 60000000));
    // The limits are passed in hertz and the frequency in megahertz: 61.0 MHz is 61000000 Hz,
    // above the upper limit of 60000000.
    EXPECT_FALSE(RadioTuningRange::canTune(148, 61.0, 100000, 60000000));
    EXPECT_FALSE(RadioTuningRange::canTune(148, 0.05, 100000, 60000000));
}
