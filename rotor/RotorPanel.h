#pragma once

#include <QWidget>

class MyRotorController;
class QLabel;
class QPushButton;
class QSlider;

// The rotor panel of the main window's radio and rotor tab view: the on/off
// button, whether the rotor is connected, the bearing read back, the status
// lamp, the last poll's duration and the stop button. It shows what the
// controller says and hands the clicks back to it.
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
    QSlider *m_bearingSlider = nullptr;
};
