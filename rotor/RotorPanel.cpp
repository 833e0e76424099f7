/*
 * Shows the rotor controller's state in a narrow form and passes the operator's input back to it.
 * The constructor builds the widgets and connects them; a click or an entered bearing goes to the
 * controller, and its panelChanged signal brings refresh(), which reads everything anew. The panel
 * keeps no rotor state of its own, so what it shows is right only as of the last panelChanged. The
 * controller is held by reference and has to outlive the panel.
 */
#include "rotor/RotorPanel.h"

#include "rotor/MyRotorController.h"
#include "rotor/RotorBearingSlider.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

QIcon bulbIcon(MyRotorController::Bulb bulb)
{
    // Indexed by the bulb's numeric value, so the order here has to follow the Bulb enumeration,
    // and a fifth value there would need a fifth colour.
    static const QColor colours[] = {Qt::gray, Qt::green, Qt::yellow, Qt::blue};
    QPixmap picture(16, 16);
    // A new pixmap has undefined content; without this fill the corners around the circle could
    // show anything.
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
    // Only a checkable button reports its new state with clicked; a plain one would pass false
    // each time, and the rotor could never be switched on from here.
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
    m_bearingSlider = new RotorBearingSlider(m_controller, RotorBearingSlider::Place::panel, this);
    m_rotorName = new QLabel(this);
    m_rotorName->setObjectName(QStringLiteral("rotctl_rotor_name_text_field"));
    m_bearingDisplay = new QLineEdit(this);
    m_bearingDisplay->setObjectName(QStringLiteral("bearingDisplayTextField"));
    m_bearingDisplay->setMaximumWidth(80);
    m_distanceDisplay = new QLabel(this);
    m_distanceDisplay->setObjectName(QStringLiteral("distanceDisplayTextField"));
    m_band = new QLabel(this);
    m_band->setObjectName(QStringLiteral("bandTextField"));
    m_offset = new QLabel(this);
    m_offset->setObjectName(QStringLiteral("offsetTextField"));

    // The switch has a row of its own: its title ("Rotor NOT Connected")
    // is read whole in the narrow column.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pollButton);
    buttons->addWidget(m_stop);
    // Compact: the panel shares the column beside the main window's tabs with
    // the station pictures.
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);
    // A row given without a label spans both columns of the form, which leaves the long title the
    // full width.
    layout->addRow(m_enabled);
    layout->addRow(buttons);
    layout->addRow(QStringLiteral("Connected:"), m_connected);
    layout->addRow(QStringLiteral("Rotator:"), m_rotorName);
    layout->addRow(m_actualBearing);
    auto *beam = new QHBoxLayout;
    beam->addWidget(m_bearingDisplay);
    beam->addWidget(m_distanceDisplay);
    beam->addWidget(m_band);
    layout->addRow(QStringLiteral("Beam:"), beam);
    layout->addRow(m_offset);
    layout->addRow(m_bearingSlider);
    layout->addRow(QStringLiteral("Poll:"), m_pollDuration);

    // Bound to clicked and not to toggled: refresh() calls setChecked(), which emits toggled on a
    // change but not clicked, so showing the controller's state does not send it back as an order.
    connect(m_enabled, &QPushButton::clicked, &m_controller, [this](bool on) { m_controller.setRotorEnabled(on); });
    // The text is read when Return is pressed, not on each keystroke, so a half-typed bearing does
    // not reach the controller. The setText() in refresh() does not set this off either.
    connect(m_bearingDisplay, &QLineEdit::returnPressed, &m_controller,
            [this] { m_controller.bearingTextEntered(m_bearingDisplay->text()); });
    connect(m_stop, &QPushButton::clicked, &m_controller, [this] { m_controller.immediateRotorStop(); });
    connect(&m_controller, &MyRotorController::panelChanged, this, &RotorPanel::refresh);
    // Fills the widgets at once; otherwise they would stay blank until the controller's first
    // panelChanged.
    refresh();
}

void RotorPanel::refresh()
{
    m_enabled->setEnabled(m_controller.rotorEnabledAvailable());
    // A click flips the button before the controller has decided anything. This puts it back to
    // the controller's own state, should the two differ.
    m_enabled->setChecked(m_controller.rotorEnabled());
    m_enabled->setText(m_controller.enabledTitle());
    m_connected->setText(m_controller.connectedText());
    m_actualBearing->setText(m_controller.actualBearingText());
    m_pollDuration->setText(m_controller.pollDurationText());
    m_pollButton->setEnabled(m_controller.pollButtonEnabled());
    m_pollButton->setIcon(bulbIcon(m_controller.bulb()));
    m_stop->setEnabled(m_controller.beamControlsEnabled());
    m_rotorName->setText(m_controller.rotctlRotorName());
    // While the operator is in the field its text is left alone, or a report arriving in mid-entry
    // would wipe out the typing. The controller's text returns with the first refresh after the
    // focus has left.
    if (!m_bearingDisplay->hasFocus())
        m_bearingDisplay->setText(m_controller.bearingDisplayText());
    m_distanceDisplay->setText(m_controller.distanceDisplayText());
    m_band->setText(m_controller.bandText());
    m_offset->setText(m_controller.offsetText());
    // Starts from the panel's palette each time, not from the label's. A band that is neither red
    // nor grey thus gets the normal text colour again, where the label's own palette would keep
    // the last colour set.
    QPalette bandColours = palette();
    if (m_controller.bandColour() == MyRotorController::BandColour::red)
        bandColours.setColor(QPalette::WindowText, Qt::red);
    else if (m_controller.bandColour() == MyRotorController::BandColour::grey)
        bandColours.setColor(QPalette::WindowText, Qt::gray);
    m_band->setPalette(bandColours);
}
