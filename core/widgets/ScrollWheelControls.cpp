/*
 * Takes over the wheel for sliders, dials and integer or decimal spin boxes through one event
 * filter on the application. The filter sees a wheel event before the control does and hands it to
 * the matching scrollWheel, which gets a step from scrollStep, a new value from scrolledValue and,
 * for integer controls, a whole number from integerTarget. A true answer ends the event there;
 * false lets it go on to the control as usual. Nothing is remembered between events.
 */
#include "core/widgets/ScrollWheelControls.h"

#include <QDial>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double notch = 120.0; // QWheelEvent's eighths of a degree per notch

double notchesOf(const QWheelEvent *event)
{
    return event->angleDelta().y() / notch;
}

// Integer controls would swallow a step smaller than one unit; such a step
// still moves them by one.
int integerTarget(int current, double target, float step)
{
    // Clamped first so that the rounded value fits an int. In a range of 0 to 10 one notch is a
    // step of 0.1: from 5 the target 5.1 rounds back to 5, so the answer is 6. A zero step, as
    // from a purely sideways wheel, leaves the value alone.
    const long long rounded = std::llround(std::clamp(target, double(INT_MIN), double(INT_MAX)));
    if (rounded == current && step != 0.0f)
        return step > 0 ? current + (current < INT_MAX ? 1 : 0) : current - (current > INT_MIN ? 1 : 0);
    return int(rounded);
}

} // namespace

ScrollWheelControls::ScrollWheelControls(QObject *parent)
    : QObject(parent)
{
}

void ScrollWheelControls::install(QObject *application)
{
    // A second call finds the first filter among the direct children and adds none. The
    // application owns the filter.
    if (!application || application->findChild<ScrollWheelControls *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new ScrollWheelControls(application));
}

float ScrollWheelControls::scrollStep(double deltaY, double minimum, double maximum, bool invertedFromDevice)
{
    // One notch over a range of 0 to 200 gives 1 * 200 / 100 = 2, or -2 when inverted.
    const float step = float(deltaY) * float(maximum - minimum) / 100.0f;
    return invertedFromDevice ? -step : step;
}

double ScrollWheelControls::scrolledValue(double value, float step, double minimum, double maximum, bool circular)
{
    double target = double(float(value) + step);
    // On a dial from 0 to 100, a step of 1 up from 100 lands on 1, and one down from 0 lands on
    // 99. Without wrapping the target may leave the range; the control's own setter bounds it.
    if (circular) {
        if (target < minimum)
            target = maximum - std::fabs(step);
        if (target > maximum)
            target = minimum + std::fabs(step);
    }
    return target;
}

bool ScrollWheelControls::scrollWheel(QAbstractSlider *slider, QWheelEvent *event)
{
    if (!slider || !event || !slider->isEnabled())
        return false;
    const float step = scrollStep(notchesOf(event), slider->minimum(), slider->maximum(), event->inverted());
    const bool circular = qobject_cast<QDial *>(slider) != nullptr;
    const double target = scrolledValue(slider->value(), step, slider->minimum(), slider->maximum(), circular);
    // Moved as the user's hand would move it: actionTriggered, then valueChanged.
    slider->setSliderPosition(integerTarget(slider->value(), target, step));
    // With tracking off the slider position has moved but the value has not; the action carries it
    // over.
    if (slider->sliderPosition() != slider->value())
        slider->triggerAction(QAbstractSlider::SliderMove);
    event->accept();
    return true;
}

bool ScrollWheelControls::scrollWheel(QAbstractSpinBox *spinBox, QWheelEvent *event)
{
    if (!spinBox || !event || !spinBox->isEnabled())
        return false;
    if (auto *integer = qobject_cast<QSpinBox *>(spinBox)) {
        const float step = scrollStep(notchesOf(event), integer->minimum(), integer->maximum(), event->inverted());
        const double target = scrolledValue(integer->value(), step, integer->minimum(), integer->maximum(), false);
        integer->setValue(integerTarget(integer->value(), target, step));
    } else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(spinBox)) {
        const float step = scrollStep(notchesOf(event), decimal->minimum(), decimal->maximum(), event->inverted());
        decimal->setValue(scrolledValue(decimal->value(), step, decimal->minimum(), decimal->maximum(), false));
    } else {
        return false;
    }
    event->accept();
    return true;
}

bool ScrollWheelControls::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    // Scroll bars keep scrolling their views; date and time editors keep their
    // section stepping.
    if (qobject_cast<QSlider *>(watched) || qobject_cast<QDial *>(watched))
        return scrollWheel(static_cast<QAbstractSlider *>(watched), wheel);
    if (qobject_cast<QSpinBox *>(watched) || qobject_cast<QDoubleSpinBox *>(watched))
        return scrollWheel(static_cast<QAbstractSpinBox *>(watched), wheel);
    return false;
}
