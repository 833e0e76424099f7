/*
 * Ties a slider to the rotor controller in both directions: drags and releases go to the
 * controller's methods for the slider's place, and its panelChanged signal brings bearing and
 * enabled state back through refresh().
 */
#include "rotor/RotorBearingSlider.h"

#include "rotor/MyRotorController.h"

RotorBearingSlider::RotorBearingSlider(MyRotorController &controller, Place place, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_controller(controller)
{
    const bool toolBar = place == Place::toolBar;
    setObjectName(toolBar ? QStringLiteral("toolBarBearingSlider") : QStringLiteral("bearingSlider"));
    setRange(0, 360);
    setToolTip(QStringLiteral("Drag to turn the beam"));
    // sliderMoved comes only from the operator's drag, never from refresh().
    connect(this, &QSlider::sliderMoved, &m_controller, [this, toolBar](int value) {
        if (toolBar)
            m_controller.toolBarBearingSliderMoved(value);
        else
            m_controller.bearingSliderMoved(value);
    });
    connect(this, &QSlider::sliderReleased, &m_controller, [this, toolBar] {
        if (toolBar)
            m_controller.toolBarBearingSliderReleased(value());
        else
            m_controller.bearingSliderReleased(value());
    });
    connect(&m_controller, &MyRotorController::panelChanged, this, &RotorBearingSlider::refresh);
    refresh();
}

void RotorBearingSlider::refresh()
{
    setEnabled(m_controller.beamControlsEnabled());
    // While the knob is held the operator's value stands; a poll arriving mid-drag would otherwise
    // pull it back. Bearings are rounded, so 359.6 shows as 360.
    if (!isSliderDown())
        setValue(qRound(m_controller.sliderBearing()));
}
