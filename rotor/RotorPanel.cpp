#include "rotor/RotorPanel.h"

#include "rotor/MyRotorController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

QIcon bulbIcon(MyRotorController::Bulb bulb)
{
    static const QColor colours[] = {Qt::gray, Qt::green, Qt::yellow, Qt::blue};
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[int(bulb)]);
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(1, 1, 14, 14);
    return QIcon(picture);
}

} // namespace

RotorPanel::RotorPanel(MyRotorController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("rotor_panel"));
    m_enabled = new QPushButton(this);
    m_enabled->setObjectName(QStringLiteral("rotor_enabled"));
    m_enabled->setCheckable(true);
    m_connected = new QLabel(this);
    m_connected->setObjectName(QStringLiteral("rotor_connected_text_field"));
    m_actualBearing = new QLabel(this);
    m_actualBearing->setObjectName(QStringLiteral("actualBearingDisplayTextField"));
    m_pollDuration = new QLabel(this);
    m_pollDuration->setObjectName(QStringLiteral("poll_duration_text_field"));
    m_pollButton = new QPushButton(this);
    m_pollButton->setObjectName(QStringLiteral("pollButton"));
    m_pollButton->setFlat(true);
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("rotor_stop_button"));
    m_bearingSlider = new QSlider(Qt::Horizontal, this);
    m_bearingSlider->setObjectName(QStringLiteral("bearingSlider"));
    m_bearingSlider->setRange(0, 360);
    // It shows the rotor's position; turning by hand is done on the compass.
    m_bearingSlider->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_enabled);
    buttons->addWidget(m_pollButton);
    buttons->addWidget(m_stop);
    auto *layout = new QFormLayout(this);
    layout->addRow(buttons);
    layout->addRow(QStringLiteral("Connected:"), m_connected);
    layout->addRow(m_actualBearing);
    layout->addRow(m_bearingSlider);
    layout->addRow(QStringLiteral("Poll:"), m_pollDuration);

    connect(m_enabled, &QPushButton::clicked, &m_controller, [this](bool on) { m_controller.setRotorEnabled(on); });
    connect(m_stop, &QPushButton::clicked, &m_controller, [this] { m_controller.immediateRotorStop(); });
    connect(&m_controller, &MyRotorController::panelChanged, this, &RotorPanel::refresh);
    refresh();
}

void RotorPanel::refresh()
{
    m_enabled->setEnabled(m_controller.rotorEnabledAvailable());
    m_enabled->setChecked(m_controller.rotorEnabled());
    m_enabled->setText(m_controller.enabledTitle());
    m_connected->setText(m_controller.connectedText());
    m_actualBearing->setText(m_controller.actualBearingText());
    m_pollDuration->setText(m_controller.pollDurationText());
    m_pollButton->setEnabled(m_controller.pollButtonEnabled());
    m_pollButton->setIcon(bulbIcon(m_controller.bulb()));
    m_stop->setEnabled(m_controller.beamControlsEnabled());
    m_bearingSlider->setValue(m_controller.sliderBearing());
}
