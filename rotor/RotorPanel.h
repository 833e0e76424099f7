#pragma once

#include <QWidget>

class MyRotorController;
class QLabel;
class QLineEdit;
class QPushButton;
class RotorBearingSlider;

// The rotor panel of the main window's radio and rotor tab view: the on/off
// button, whether the rotor is connected (and rotctld's model), the bearing
// read back, the status lamp, the last poll's duration, the stop button, and
// the beam's bearing, distance, band and offset with the bearing field and
// slider that turn it. It shows what the controller says and hands the
// clicks back to it.
class RotorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RotorPanel(MyRotorController &controller, QWidget *parent = nullptr);

private:
    void refresh();

    MyRotorController &m_controller;
    QPushButton *m_enabled = nullptr;
    QLabel *m_connected = nullptr;
    QLabel *m_actualBearing = nullptr;
    QLabel *m_pollDuration = nullptr;
    QPushButton *m_pollButton = nullptr;
    QPushButton *m_stop = nullptr;
    RotorBearingSlider *m_bearingSlider = nullptr;
    QLabel *m_rotorName = nullptr;
    QLineEdit *m_bearingDisplay = nullptr;
    QLabel *m_distanceDisplay = nullptr;
    QLabel *m_band = nullptr;
    QLabel *m_offset = nullptr;
};
