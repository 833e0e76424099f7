/*
 * Builds the rotor preferences from the stored settings and carries the operator's edits back. A
 * choice in a connection pop-up runs connectionChanged, which stores the pop-ups together, adjusts
 * the visible fields and then notifies the controller. The address and the debug box go straight
 * to the controller, while the auto-rotate boxes and offsets are written to the settings alone. In
 * the other direction the controller's signals refill the port list and the debug box, guarded so
 * that a refresh is not taken for an edit. Controller and settings are held by reference and must
 * outlive the page.
 */
#include "rotor/RotorPrefsPage.h"

#include "rotor/MyRotorController.h"
#include "rotor/RotorDrivers.h"
#include "rotor/RotorLink.h"
#include "rotor/RotorSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A stored title that is no longer among the items selects the first.
void selectTitle(QComboBox *popup, const QString &title)
{
    // findText gives -1 for an unknown title. With an empty list, index 0 does not exist either
    // and nothing is selected.
    const int index = popup->findText(title);
    popup->setCurrentIndex(index < 0 ? 0 : index);
}

// The box is made without a parent; the form layout it is added to takes care of that.
QComboBox *popup(const char *name, const QStringList &titles)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(titles);
    return box;
}

} // namespace

const QStringList &RotorPrefsPage::baudTitles()
{
    static const QStringList titles = {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                                       QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
                                       QStringLiteral("57600"), QStringLiteral("115200")};
    return titles;
}

// The position in this list is what gets stored and compared with RotorLink's port type constants,
// so reordering the titles would change the meaning of saved settings.
const QStringList &RotorPrefsPage::portTypeTitles()
{
    static const QStringList titles = {QStringLiteral("Serial Port"), QStringLiteral("Hamlib rotctld"),
                                       QStringLiteral("Rotor over TCP")};
    return titles;
}

RotorPrefsPage::RotorPrefsPage(MyRotorController &controller, RotorSettings &settings, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_settings(settings)
{
    setObjectName(QStringLiteral("rotor_prefs_page"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildConnectionBox());
    layout->addWidget(buildAutoRotateBox());
    layout->addStretch(1);
    // Both calls use widgets that the two build functions create, so they have to come after them.
    showAvailableRotorControls();
    enableAutoRotateButtons();
    connect(&m_controller, &MyRotorController::portsListChanged, this, &RotorPrefsPage::fillPorts);
    connect(&m_controller, &MyRotorController::panelChanged, this, [this] {
        // Without the blocker, setChecked would emit toggled and hand the controller's own state
        // back to it as if the operator had clicked.
        const QSignalBlocker quiet(m_debug);
        m_debug->setChecked(m_controller.debug());
    });
}

QWidget *RotorPrefsPage::buildConnectionBox()
{
    auto *box = new QGroupBox(QStringLiteral("Rotor"));
    auto *form = new QFormLayout(box);
    m_portType = popup("rotorPortTypePopUp", portTypeTitles());
    const int type = m_settings.portType.value();
    // The index comes from storage and may lie outside the list; such a value falls back to the
    // first type.
    m_portType->setCurrentIndex(type >= 0 && type < m_portType->count() ? type : 0);
    m_driver = popup("rotorDriverPopUp", RotorDrivers::driverTitles());
    selectTitle(m_driver, m_settings.driverName.value());
    m_port = popup("rotorPortNamePopUp", {});
    fillPorts();
    m_baud = popup("rotorBaudPopUp", baudTitles());
    // 9600 applies only while no baud rate has been stored. A stored title that is not in the list
    // selects the first one, 1200, instead.
    selectTitle(m_baud, m_settings.baudName.isStored() ? m_settings.baudName.value() : QStringLiteral("9600"));
    m_stopBits = popup("rotorPortStopBitsPopUp", {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    const int stopBits = m_settings.stopBits.value();
    // The index is stored, not the number of bits: 0 is "1", 1 is "1.5" and 2 is "2".
    m_stopBits->setCurrentIndex(stopBits >= 0 && stopBits <= 2 ? stopBits : 0);
    m_url = new QLineEdit(m_settings.url.value());
    m_url->setObjectName(QStringLiteral("rotctl_url_text_field"));
    m_rotorName = new QLabel;
    m_rotorName->setObjectName(QStringLiteral("rotctl_rotor_name_text_field"));
    m_debug = new QCheckBox(QStringLiteral("Debug"));
    m_debug->setObjectName(QStringLiteral("debug_enabled"));
    m_debug->setChecked(m_controller.debug());

    form->addRow(QStringLiteral("Port type:"), m_portType);
    form->addRow(QStringLiteral("Driver:"), m_driver);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Baud:"), m_baud);
    form->addRow(QStringLiteral("Stop bits:"), m_stopBits);
    form->addRow(QStringLiteral("Address:"), m_url);
    form->addRow(m_rotorName);
    form->addRow(m_debug);

    // activated reports the operator's choices and not setCurrentIndex, so restoring or refilling
    // a pop-up from code does not reopen the rotor.
    for (QComboBox *each : {m_portType, m_driver, m_port, m_baud, m_stopBits})
        connect(each, &QComboBox::activated, this, &RotorPrefsPage::connectionChanged);
    // editingFinished waits for Return or loss of focus, so a half-typed address is not passed on
    // at each keystroke.
    connect(m_url, &QLineEdit::editingFinished, this, [this] { m_controller.rotorTCPTextFieldChanged(m_url->text()); });
    connect(m_debug, &QCheckBox::toggled, this, [this](bool on) { m_controller.rotorDebugChanged(on); });
    return box;
}

QWidget *RotorPrefsPage::buildAutoRotateBox()
{
    auto *box = new QGroupBox(QStringLiteral("Auto-rotate"));
    auto *grid = new QGridLayout(box);
    m_autoRotate = new QCheckBox(QStringLiteral("Auto-rotate"));
    m_autoRotate->setObjectName(QStringLiteral("autoRotateButton"));
    m_autoRotate->setChecked(m_settings.autoRotate.value());
    m_shortPath = new QCheckBox(QStringLiteral("Short path"));
    m_shortPath->setObjectName(QStringLiteral("autoRotateShortPathButton"));
    m_shortPath->setChecked(m_settings.autoRotateShortPath.value());
    grid->addWidget(m_autoRotate, 0, 0);
    grid->addWidget(m_shortPath, 0, 1);
    connect(m_autoRotate, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.autoRotate.set(on);
        enableAutoRotateButtons();
    });
    connect(m_shortPath, &QCheckBox::toggled, this, [this](bool on) { m_settings.autoRotateShortPath.set(on); });
    // One validator, owned by the group box, serves every offset field: -360 to 360 with one
    // decimal.
    auto *validator = new QDoubleValidator(-360.0, 360.0, 1, box);
    for (int band = 0; band < RotorSettings::bandCount; ++band) {
        const QString name = QLatin1String(RotorSettings::bandNames()[std::size_t(band)]);
        auto *check = new QCheckBox(name);
        check->setObjectName(QStringLiteral("autoRotate%1Button").arg(name));
        check->setChecked(m_settings.autoRotateBand(band).value());
        auto *offset = new QLineEdit(m_settings.bandOffset(band).value());
        offset->setObjectName(QStringLiteral("offset%1TextField").arg(name));
        offset->setValidator(validator);
        offset->setPlaceholderText(QStringLiteral("0"));
        // Row 0 holds the two general boxes, so band 0 goes into row 1.
        grid->addWidget(check, band + 1, 0);
        grid->addWidget(offset, band + 1, 1);
        connect(check, &QCheckBox::toggled, this, [this, band](bool on) { m_settings.autoRotateBand(band).set(on); });
        connect(offset, &QLineEdit::editingFinished, this,
                [this, band, offset] { m_settings.bandOffset(band).set(offset->text()); });
        // The header sizes both arrays at 14, equal to RotorSettings::bandCount. The index is not
        // checked here, so the two numbers must change together.
        m_bandBoxes[std::size_t(band)] = check;
        m_offsets[std::size_t(band)] = offset;
    }
    return box;
}

void RotorPrefsPage::connectionChanged()
{
    if (m_filling)
        return;
    // As on the rig page: the rotctld port type picks its driver itself.
    const int driver = RotorDrivers::driverForPortType(m_portType->currentIndex(), m_driver->currentIndex());
    // Changing the driver from code does not emit activated, so this does not call
    // connectionChanged again.
    if (driver != m_driver->currentIndex())
        m_driver->setCurrentIndex(driver);
    m_settings.portType.set(m_portType->currentIndex());
    m_settings.driverName.set(m_driver->currentText());
    // With no ports listed, the stored name is kept rather than overwritten with an empty title.
    if (m_port->count() > 0)
        m_settings.portName.set(m_port->currentText());
    m_settings.baudName.set(m_baud->currentText());
    m_settings.stopBits.set(m_stopBits->currentIndex());
    showAvailableRotorControls();
    // Comes last because the controller reads its choices from the settings, which must all be
    // written by then.
    m_controller.rotorPrefsChanged();
}

void RotorPrefsPage::showAvailableRotorControls()
{
    const int type = m_portType->currentIndex();
    // Any type other than these two, including no selection, is treated as serial.
    const bool tcp = type == RotorLink::rotctldPort || type == RotorLink::tcpPort;
    m_url->setVisible(tcp);
    m_rotorName->setVisible(tcp);
    m_port->setVisible(!tcp);
    m_baud->setVisible(!tcp);
    m_stopBits->setVisible(!tcp);
    // The placeholder is only a hint in the field; its text() remains empty until something is
    // typed.
    m_url->setPlaceholderText(type == RotorLink::rotctldPort ? QStringLiteral("127.0.0.1:4533") : QString());
    m_url->setToolTip(type == RotorLink::rotctldPort ? QStringLiteral("Hamlib rotctld host:port")
                                                    : QStringLiteral("Rotor TCP host:port"));
}

// Selects by the stored name and not by what was shown before. If that port is not listed, the
// first one is shown but not stored, so the saved choice returns when its port does. m_filling
// makes connectionChanged ignore calls while the list is being rebuilt.
void RotorPrefsPage::fillPorts()
{
    m_filling = true;
    m_port->clear();
    m_port->addItems(m_controller.rotorPorts());
    selectTitle(m_port, m_settings.portName.value());
    m_filling = false;
}

// Greyed boxes keep their ticks, and the offset fields stay editable whether auto-rotate is on or
// off.
void RotorPrefsPage::enableAutoRotateButtons()
{
    const bool on = m_autoRotate->isChecked();
    m_shortPath->setEnabled(on);
    for (QCheckBox *box : m_bandBoxes)
        box->setEnabled(on);
}
