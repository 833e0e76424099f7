#pragma once

#include <QWidget>

#include <array>

class MyRotorController;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RotorSettings;

// The Rotor page of the preferences window: port type, driver, serial port,
// baud rate and stop bits, the TCP address, the debug box, and the
// auto-rotate boxes with each band's antenna offset. A connection setting
// that changes reopens the rotor through the controller; the boxes and
// offsets are only stored.
class RotorPrefsPage : public QWidget
{
    Q_OBJECT

public:
    RotorPrefsPage(MyRotorController &controller, RotorSettings &settings, QWidget *parent = nullptr);

    static const QStringList &baudTitles();
    static const QStringList &portTypeTitles();

private:
    QWidget *buildConnectionBox();
    QWidget *buildAutoRotateBox();
    void connectionChanged();
    void showAvailableRotorControls();
    void fillPorts();
    void enableAutoRotateButtons();

    MyRotorController &m_controller;
    RotorSettings &m_settings;
    QComboBox *m_portType = nullptr;
    QComboBox *m_driver = nullptr;
    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QComboBox *m_stopBits = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_rotorName = nullptr;
    QCheckBox *m_debug = nullptr;
    QCheckBox *m_autoRotate = nullptr;
    QCheckBox *m_shortPath = nullptr;
    std::array<QCheckBox *, 14> m_bandBoxes{};
    std::array<QLineEdit *, 14> m_offsets{};
    bool m_filling = false;
};
