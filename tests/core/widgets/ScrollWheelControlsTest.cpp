/*
 * Checks that the mouse wheel changes sliders, dials and spin boxes by a hundredth of their range
 * per notch, and that dials wrap around at their ends. The arithmetic is tested on its own first;
 * then made-up wheel events go through QApplication to real controls, where the handler installed
 * on the application gets to see them. The last test covers a slider that holds the logarithm of
 * its value.
 */
#include "core/widgets/ScrollWheelControls.h"

#include "core/widgets/LogarithmicSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDial>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

#include <cmath>

namespace {

// One wheel notch up (away from the user), or down.
void wheel(QWidget *control, int notches, bool inverted = false)
{
    // Runs for each event, so installing again must not make a notch count twice.
    ScrollWheelControls::install(qApp);
    // Qt reports 120 units of angle for one notch of an ordinary wheel.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, inverted);
    QApplication::sendEvent(control, &event);
}

} // namespace

TEST(ScrollWheelControls, StepIsAHundredthOfTheRange)
{
    // One notch on 0 to 200 is 1.0 * 200 / 100 = 2. Half a notch down gives -1, and an inverted
    // device turns the sign around.
    EXPECT_FLOAT_EQ(ScrollWheelControls::scrollStep(1.0, 0, 200, false), 2.0f);
    EXPECT_FLOAT_EQ(ScrollWheelControls::scrollStep(-0.5, 0, 200, false), -1.0f);
    EXPECT_FLOAT_EQ(ScrollWheelControls::scrollStep(1.0, 0, 200, true), -2.0f);
}

TEST(ScrollWheelControls, CircularValuesWrap)
{
    // Single precision, as the step is.
    EXPECT_NEAR(ScrollWheelControls::scrolledValue(359, 3.6f, 0, 360, true), 3.6, 1e-4);
    // A step past the end restarts from the other end with the whole step, and the overshoot isn't
    // carried over: 359 + 3.6 gives 3.6, not 2.6, and 1 - 3.6 gives 356.4, not 357.4.
    EXPECT_NEAR(ScrollWheelControls::scrolledValue(360, 3.6f, 0, 360, true), 3.6, 1e-4);
    EXPECT_NEAR(ScrollWheelControls::scrolledValue(1, -3.6f, 0, 360, true), 360 - 3.6, 1e-4);
    // Without wrapping the sum may leave the range; keeping it inside is left to the control.
    EXPECT_NEAR(ScrollWheelControls::scrolledValue(360, 3.6f, 0, 360, false), 363.6, 1e-4);
    EXPECT_NEAR(ScrollWheelControls::scrolledValue(10, 3.6f, 0, 360, true), 13.6, 1e-4);
}

TEST(ScrollWheelControls, SliderMovesAsAUserWouldMoveIt)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 200);
    slider.setValue(100);
    int actions = 0;
    int changes = 0;
    // actionTriggered comes with user actions and not with setValue(), so it shows that code
    // listening for the user is told about the wheel.
    QObject::connect(&slider, &QAbstractSlider::actionTriggered, [&actions] { ++actions; });
    QObject::connect(&slider, &QAbstractSlider::valueChanged, [&changes] { ++changes; });
    wheel(&slider, 1);
    EXPECT_EQ(slider.value(), 102);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(changes, 1);
    wheel(&slider, -3);
    EXPECT_EQ(slider.value(), 96);
    wheel(&slider, 1, true);
    EXPECT_EQ(slider.value(), 94);
    // 500 notches would be 1000 units, and the slider stops at its maximum.
    wheel(&slider, 500);
    EXPECT_EQ(slider.value(), 200);
}

TEST(ScrollWheelControls, DialAtItsMaximumWrapsToTheMinimumPlusAStep)
{
    QDial dial;
    dial.setRange(0, 360);
    dial.setValue(360);
    wheel(&dial, 1);
    EXPECT_EQ(dial.value(), 4); // 0 + |3.6|, in whole degrees
    dial.setValue(0);
    // 0 - 3.6 wraps to 360 - 3.6 = 356.4, which is 356 on a dial of whole numbers.
    wheel(&dial, -1);
    EXPECT_EQ(dial.value(), 356);
}

TEST(ScrollWheelControls, SmallRangesStillMove)
{
    QSlider slider;
    // A hundredth of this range is 0.1, which would be lost in whole numbers, so a notch moves at
    // least one unit.
    slider.setRange(0, 10);
    slider.setValue(5);
    wheel(&slider, 1);
    EXPECT_EQ(slider.value(), 6);
    wheel(&slider, -1);
    EXPECT_EQ(slider.value(), 5);
}

TEST(ScrollWheelControls, SpinBoxesStep)
{
    QSpinBox integer;
    integer.setRange(0, 1000);
    integer.setValue(500);
    wheel(&integer, 1);
    EXPECT_EQ(integer.value(), 510);

    QDoubleSpinBox decimal;
    decimal.setRange(0.0, 1.0);
    decimal.setDecimals(3);
    decimal.setValue(0.5);
    int changes = 0;
    QObject::connect(&decimal, &QDoubleSpinBox::valueChanged, [&changes] { ++changes; });
    // Two notches in one event are 2 * 0.01, applied as a single change.
    wheel(&decimal, 2);
    EXPECT_NEAR(decimal.value(), 0.52, 1e-6);
    EXPECT_EQ(changes, 1);
}

TEST(ScrollWheelControls, ScrollBarsAndDisabledControlsAreLeftAlone)
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    bar.setSingleStep(1);
    bar.setValue(500);
    wheel(&bar, 1);
    EXPECT_NE(bar.value(), 510); // Qt's own scrolling: lines, not a hundredth of the range

    QSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.setEnabled(false);
    wheel(&slider, 1);
    EXPECT_EQ(slider.value(), 50);
}

TEST(LogarithmicSlider, StoresTheLogarithm)
{
    QSlider slider;
    slider.setRange(-10, 10);
    setLogValue(&slider, std::exp(3.0));
    EXPECT_EQ(slider.value(), 3);
    EXPECT_NEAR(getLogValue(&slider), std::exp(3.0), 1e-9);
    // Zero and negative numbers have no logarithm, so they are ignored and the slider keeps its 3.
    setLogValue(&slider, 0.0);
    setLogValue(&slider, -1.0);
    EXPECT_EQ(slider.value(), 3);
    EXPECT_EQ(getLogValue(nullptr), 0.0);
}
