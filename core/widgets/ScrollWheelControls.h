#pragma once

#include <QObject>

class QAbstractSlider;
class QAbstractSpinBox;
class QWheelEvent;

// Scroll-wheel handling of every slider and spin box of the program: each
// notch moves the control by a hundredth of its range, and a circular slider
// (a dial) wraps round at its ends. The application installs it once at start.
class ScrollWheelControls : public QObject
{
    Q_OBJECT
public:
    static void install(QObject *application);

    // deltaY is in notches (lines); natural scrolling turns the direction round.
    static float scrollStep(double deltaY, double minimum, double maximum, bool invertedFromDevice);
    static double scrolledValue(double value, float step, double minimum, double maximum, bool circular);

    // Both answer whether the control took the event.
    static bool scrollWheel(QAbstractSlider *slider, QWheelEvent *event);
    static bool scrollWheel(QAbstractSpinBox *spinBox, QWheelEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScrollWheelControls(QObject *parent);
};
