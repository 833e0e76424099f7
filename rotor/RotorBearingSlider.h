#pragma once

#include <QSlider>

class MyRotorController;

// A 0..360 slider that shows the beam's bearing; dragging it shows the
// bearing under the knob and letting go turns the beam there. The rotor
// panel has one, the main window's tool bar the other.
class RotorBearingSlider : public QSlider
{
    Q_OBJECT

public:
    enum class Place { panel, toolBar };
    RotorBearingSlider(MyRotorController &controller, Place place, QWidget *parent = nullptr);

private:
    void refresh();

    MyRotorController &m_controller;
};
