/*
 * Checks how slider movements become frequencies to send. A gesture keeps the frequency at which
 * it began and adds slider position times step to it, so the radio's later reports do not shift
 * the result. Each input is passed with the radio's frequency, the slider position, the step,
 * whether the port is open, and a time in milliseconds. Inputs that end a gesture return a delay
 * and a ticket, and a newer ticket replaces an older one.
 */
#include "rig/core/FrequencySliderGesture.h"

#include <gtest/gtest.h>

using Input = FrequencySliderGesture::Input;

TEST(FrequencySliderGesture, DragSendsAbsoluteFrequenciesFromThePress)
{
    FrequencySliderGesture gesture;
    EXPECT_FALSE(gesture.handle(Input::Press, 7000000, 0, 1000, true, 0).send);
    // The radio's later reports do not move the base of the drag.
    EXPECT_EQ(gesture.handle(Input::Drag, 7003000, 3, 1000, true, 0).send, 7003000u);
    // The base is still 7000000 from the press, so 5 steps of 10 give 7000050, although the radio
    // now reports 7003000.
    EXPECT_EQ(gesture.handle(Input::Drag, 7003000, 5, 10, true, 0).send, 7000050u);
    EXPECT_FALSE(gesture.handle(Input::Drag, 7003000, 5, 10, false, 0).send) << "port closed";
    const auto release = gesture.handle(Input::Release, 7000050, 5, 10, true, 0);
    EXPECT_FALSE(release.send);
    EXPECT_EQ(release.endAfterSeconds, FrequencySliderGesture::releaseEndSeconds);
    EXPECT_TRUE(gesture.isCurrentEnd(release.endTicket));
}

// One step of 100000 below 50000 would be negative, which an unsigned frequency would turn into a
// huge number, so both kinds of input refuse it.
TEST(FrequencySliderGesture, BelowZeroIsRefusedNotWrapped)
{
    FrequencySliderGesture gesture;
    gesture.handle(Input::Press, 50000, 0, 100000, true, 0);
    const auto drag = gesture.handle(Input::Drag, 50000, -1, 100000, true, 0);
    EXPECT_TRUE(drag.refused);
    EXPECT_FALSE(drag.send);
    const auto scroll = gesture.handle(Input::Scroll, 50000, -1, 100000, true, 0);
    EXPECT_TRUE(scroll.refused);
    EXPECT_FALSE(scroll.send);
    EXPECT_TRUE(scroll.endAfterSeconds) << "the gesture still ends";
}

TEST(FrequencySliderGesture, ScrollNotchesWithinTwoSecondsShareTheirBase)
{
    FrequencySliderGesture gesture;
    const auto first = gesture.handle(Input::Scroll, 14000000, 1, 100, true, 10'000);
    EXPECT_EQ(first.send, 14000100u);
    EXPECT_EQ(first.endAfterSeconds, 2.0);
    // Exactly 2000 ms after the first notch still counts as the same gesture: 14000000 + 2 * 100 =
    // 14000200.
    const auto second = gesture.handle(Input::Scroll, 14000100, 2, 100, true, 12'000);
    EXPECT_EQ(second.send, 14000200u) << "still counted from the first notch's frequency";
    // The end scheduled by the first notch is out of date now, so it cannot cut off the scroll
    // that is still going on.
    EXPECT_FALSE(gesture.isCurrentEnd(first.endTicket));
    EXPECT_TRUE(gesture.isCurrentEnd(second.endTicket));
    // After a pause the radio's current frequency is the new base.
    const auto later = gesture.handle(Input::Scroll, 14000300, 3, 100, true, 14'001);
    EXPECT_EQ(later.send, 14000600u);
    // A closed port sends nothing but still ends the gesture.
    const auto closed = gesture.handle(Input::Scroll, 14000300, 4, 100, false, 14'500);
    EXPECT_FALSE(closed.send);
    EXPECT_TRUE(gesture.isCurrentEnd(closed.endTicket));
}

// An input of another kind sends no frequency, but it must still schedule the end, or the gesture
// would stay open.
TEST(FrequencySliderGesture, AnOtherInputEndsTheGestureAsAReleaseDoes)
{
    FrequencySliderGesture gesture;
    gesture.handle(Input::Press, 7000000, 0, 100, true, 0);
    const auto other = gesture.handle(Input::Other, 7000000, 1, 100, true, 0);
    EXPECT_FALSE(other.send);
    EXPECT_EQ(other.endAfterSeconds, FrequencySliderGesture::releaseEndSeconds);
    EXPECT_TRUE(gesture.isCurrentEnd(other.endTicket));
}
