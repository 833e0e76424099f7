/*
 * Builds a form of check boxes, pop-ups and fields from the table of rig preference keys and
 * carries values between them and a RigPreferences. The controls are made once, in the
 * constructor, and registered by name in m_controls, which the later lookups, the showing and
 * collecting of settings and the enabling rules all go through. What the operator does is reported
 * by signals that carry the key; storing the value is left to the receiver. The port name is
 * handled apart from the other keys, because a pop-up and an address field share it and the port
 * type decides between them.
 */
#include "rig/core/RigSettingsPanel.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigSettingsRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

// Keys read for the keyer window or kept without a control.
bool hasNoControlHere(const QString &key)
{
    // These keys get no entry in m_controls, so showPrefs and collectPrefs pass them by and their
    // values in the RigPreferences stay as they were.
    static const QStringList keys{"cw_speed",     "keyer_repeat_interval",      "cw_dit_interval",
                                  "cw_typeahead", "cw_typeahead_filter_string", "adaptive_poll_enabled_hidden"};
    return keys.contains(key);
}

// Check boxes use the text as their own caption, other controls as the label of their row. A key
// missing here is shown by its raw name.
const QHash<QString, QString> &labels()
{
    static const QHash<QString, QString> map{
        {"radio_settings_set", "Radio set:"},
        {"flex_selected_gui_client", "GUI client:"},
        {"icom_address", "CI-V address:"},
        {"echo_icom_address", "Echo CI-V address:"},
        {"radio_command_delay", "Command delay (ms):"},
        {"split_delay", "Split delay (ms):"},
        {"radioport_type", "Port type:"},
        {"qb_virtual_serial_port", "Virtual serial port:"},
        {"radio_ptt_port_name", "PTT port:"},
        {"echo_port_name", "Echo port:"},
        {"debug_state", "Debug"},
        {"radiodriver_name", "Radio:"},
        {"radiobaud_name", "Baud rate:"},
        {"radioport_stopbits", "Stop bits:"},
        {"ptt_method", "PTT method:"},
        {"cw_method", "CW method:"},
        {"radio_ptt_tx_parameter", "Transmit audio:"},
        {"dtr_state", "DTR"},
        {"rts_state", "RTS"},
        {"allow_qsx_tuning", "Tune to QSX"},
        {"report_power", "Report power"},
        {"power_multiplier_string", "Power multiplier:"},
        {"decoding_enabled", "Router decoding"},
        {"auto_tune_mode_first", "Set mode before frequency"},
        {"send_icom_filter_width_state", "Send filter width with mode"},
        {"requires_icom_echo", "Radio echoes CI-V commands"},
        {"vfo_enabled_state", "Rig control"},
        {"k3_second_rx", "Second receiver"},
        {"power_standby_on_quit", "Power standby on quit"},
        {"set_time_string", "Set radio clock:"},
        {"echo_format", "Echo format:"},
        {"echo_baud", "Echo baud rate:"},
        {"keyer_font_size_string", "Keyer font size:"},
        {"radio_show_hertz_digit", "Show the 1 Hz digit"},
    };
    return map;
}

// Item data is tried before the visible text because the radio list shows translated names but
// keeps the English title as data. A title found in neither selects the first item.
void selectTitle(QComboBox *popup, const QString &title)
{
    int index = popup->findData(title);
    if (index < 0)
        index = popup->findText(title);
    popup->setCurrentIndex(index >= 0 ? index : 0);
}

// The counterpart of selectTitle: an item with data yields the data, so the radio comes back under
// its English title in any language; plain items yield their text.
QString selectedTitle(const QComboBox *popup)
{
    const QVariant data = popup->currentData();
    return data.isValid() ? data.toString() : popup->currentText();
}

// A stored index the pop-up does not have selects its first item, logged.
void selectStoredIndex(QComboBox *popup, const QString &key, int index)
{
    // Example: radioport_stopbits has two items, so a stored 2 is out of range and item 0, "1", is
    // selected.
    if (index < 0 || index >= popup->count()) {
        debugLog(QStringLiteral("readRadioPrefs: \"%1\" holds %2, not an item of its pop-up; using the first")
                     .arg(key)
                     .arg(index));
        index = 0;
    }
    popup->setCurrentIndex(index);
}

// A single item can be disabled only through the item model. QComboBox uses a QStandardItemModel
// by default; with another model, or an index without an item, nothing happens.
void setItemEnabled(QComboBox *popup, int index, bool on)
{
    auto *model = qobject_cast<QStandardItemModel *>(popup->model());
    if (QStandardItem *item = model ? model->item(index) : nullptr)
        item->setEnabled(on);
}

} // namespace

// The rows of the form follow the order of the key table.
RigSettingsPanel::RigSettingsPanel(QWidget *parent) : QWidget(parent), m_form(new QFormLayout(this))
{
    setObjectName(QStringLiteral("rigSettingsPanel"));
    for (const RigPreferences::Key &key : RigPreferences::keys())
        addControl(key);
}

// For Int keys the position is what gets stored, so reordering or inserting items changes the
// meaning of saved settings: "DTR/RTS keying" is stored as 2. Title keys such as radiobaud_name
// store the text itself. A key without a list here gets an empty pop-up, to be filled through
// setPopupTitles or setPopupItems.
QStringList RigSettingsPanel::popupTitles(const QString &key)
{
    static const QHash<QString, QStringList> lists{
        {"radio_settings_set",
         {"Radio 1 Setting", "Radio 2 Setting", "Radio 3 Setting", "Radio 4 Setting", "Radio 5 Setting",
          "Radio 6 Setting", "Radio 7 Setting", "Radio 8 Setting"}},
        {"radiobaud_name", {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}},
        {"radioport_stopbits", {"1", "2"}},
        {"ptt_method", {"None (VOX)", "CAT command", "DTR line", "Router", "RTS line"}},
        {"cw_method", {"None", "Radio CW", "DTR/RTS keying", "Router", "WinKeyer"}},
        {"radio_ptt_tx_parameter", {"None", "Mic", "ACC", "USB"}},
        {"set_time_string", {"No Time Set", "UTC", "Local Time"}},
        {"echo_format", {"Off", "Icom", "Kenwood", "Yaesu"}},
        {"echo_baud", {"4800", "9600", "19200", "38400"}},
    };
    return lists.value(key);
}

// Picks the widget by name first and by kind second. The named cases must come first:
// radioport_type is an Int and would otherwise become a plain, empty pop-up, and report_power is
// an Int shown as a check box.
void RigSettingsPanel::addControl(const RigPreferences::Key &key)
{
    const QString name = QString::fromLatin1(key.name);
    if (hasNoControlHere(name))
        return;
    if (name == QLatin1String(RigPreferences::portNamePseudoKey)) {
        addPortControls();
        return;
    }
    QWidget *control = nullptr;
    // The radio and port type pop-ups have handlers of their own and do not emit settingChanged.
    if (name == QLatin1String("radiodriver_name")) {
        m_driver = new QComboBox(this);
        addRadioDriverNamesToPopup(m_driver);
        connect(m_driver, &QComboBox::activated, this, &RigSettingsPanel::driverChanged);
        control = m_driver;
    } else if (name == QLatin1String("radioport_type")) {
        m_portType = new QComboBox(this);
        for (int type = 0; type < RigPreferences::portTypeCount; ++type)
            m_portType->addItem(RigPreferences::portTypeTitle(type));
        connect(m_portType, &QComboBox::activated, this, &RigSettingsPanel::portTypeChanged);
        control = m_portType;
    } else if (key.kind == RigPreferences::Kind::Bool || name == QLatin1String("report_power")) {
        control = makeCheckBox(name);
    } else if (key.kind == RigPreferences::Kind::Int || key.kind == RigPreferences::Kind::Title) {
        control = makePopup(name, popupTitles(name));
    } else {
        // The kinds left over, Text, NumberText and Number, are edited as text.
        control = makeField(name);
    }
    control->setObjectName(name);
    // The switch emits settingChanged too, from makeCheckBox; that connection is older, so it runs
    // first. The same holds for radio_settings_set and makePopup.
    if (name == QLatin1String("vfo_enabled_state"))
        connect(qobject_cast<QCheckBox *>(control), &QCheckBox::clicked, this, &RigSettingsPanel::rigControlClicked);
    if (name == QLatin1String("radio_settings_set"))
        connect(qobject_cast<QComboBox *>(control), &QComboBox::activated, this, &RigSettingsPanel::radioSetChosen);
    if (!key.savedBySave)
        connectOwnStore(control, name);
    // Registered before the early return below, so the rig control switch is still shown,
    // collected and ruled like the others although it has no row here.
    m_controls.insert(name, control);
    // The switch that opens the radio is placed by the window, at its top,
    // where it never scrolls out of sight.
    if (name == QLatin1String("vfo_enabled_state"))
        return;
    // A check box carries its own caption, so its row gets no label.
    if (qobject_cast<QCheckBox *>(control))
        m_form->addRow(QString(), control);
    else
        m_form->addRow(labels().value(name, name), control);
}

// Saving the settings leaves these keys alone: the control's own action
// stores its key.
void RigSettingsPanel::connectOwnStore(QWidget *control, const QString &key)
{
    // The key is captured by value because the connection outlives this call. These controls also
    // emit settingChanged, connected when they were made.
    auto emitKey = [this, key] { emit ownKeyChanged(key); };
    if (auto *box = qobject_cast<QCheckBox *>(control))
        connect(box, &QCheckBox::clicked, this, emitKey);
    else if (auto *list = qobject_cast<QComboBox *>(control))
        connect(list, &QComboBox::activated, this, emitKey);
    else if (auto *field = qobject_cast<QLineEdit *>(control))
        connect(field, &QLineEdit::editingFinished, this, emitKey);
}

QWidget *RigSettingsPanel::makeCheckBox(const QString &key)
{
    auto *box = new QCheckBox(labels().value(key, key), this);
    // clicked, unlike toggled, is not emitted by setChecked, so showing stored settings does not
    // report a change.
    connect(box, &QCheckBox::clicked, this, [this, key] { emit settingChanged(key); });
    return box;
}

QWidget *RigSettingsPanel::makePopup(const QString &key, const QStringList &titles)
{
    auto *popup = new QComboBox(this);
    popup->addItems(titles);
    // activated comes from the operator's choice, not from setCurrentIndex, so filling or
    // selecting from code stays silent. It also comes when the same item is chosen again.
    connect(popup, &QComboBox::activated, this, [this, key] { emit settingChanged(key); });
    return popup;
}

QWidget *RigSettingsPanel::makeField(const QString &key)
{
    auto *field = new QLineEdit(this);
    // Reports once editing ends, by Return or loss of focus, not on each keystroke.
    connect(field, &QLineEdit::editingFinished, this, [this, key] { emit settingChanged(key); });
    return field;
}

// The port is a pop-up of device or server names for most port types and an
// address field for the TCP types, which also show the rig's name.
void RigSettingsPanel::addPortControls()
{
    m_portName = new QComboBox(this);
    m_portName->setObjectName(QStringLiteral("port_name_popup"));
    // Editable, so that a port missing from the list can be typed in.
    m_portName->setEditable(true);
    connect(m_portName, &QComboBox::activated, this, [this] { emit settingChanged(QStringLiteral("port_name_popup")); });
    m_tcpAddress = new QLineEdit(this);
    m_tcpAddress->setObjectName(QStringLiteral("radio_tcp_address"));
    connect(m_tcpAddress, &QLineEdit::editingFinished, this,
            [this] { emit settingChanged(QStringLiteral("radio_tcp_address")); });
    m_rigName = new QLineEdit(this);
    m_rigName->setObjectName(QStringLiteral("rig_name"));
    m_rigName->setReadOnly(true);
    // None of these three names is in the key table, so the loops of showPrefs and collectPrefs
    // skip them. They are registered so that applyRules and the lookups by name can reach them.
    m_controls.insert(QStringLiteral("port_name_popup"), m_portName);
    m_controls.insert(QStringLiteral("radio_tcp_address"), m_tcpAddress);
    m_controls.insert(QStringLiteral("rig_name"), m_rigName);
    m_form->addRow(tr("Port:"), m_portName);
    m_form->addRow(tr("Address:"), m_tcpAddress);
    m_form->addRow(tr("Rig name:"), m_rigName);
}

void RigSettingsPanel::addRadioDriverNamesToPopup(QComboBox *popup)
{
    popup->clear();
    // Each type takes exactly one row, separators included, so the row number equals the radio
    // type. selectedDriverType and selectDriverType depend on this; skipping a row would shift the
    // types after it.
    for (int type = 0; type < RadioModelTable::itemCount; ++type) {
        if (RadioModelTable::isSeparator(type)) {
            popup->insertSeparator(popup->count());
            continue;
        }
        const QString title = RadioModelTable::title(type);
        // Shown translated, stored in English, so a change of language keeps the radio.
        popup->addItem(QCoreApplication::translate("RadioModelTable", title.toUtf8().constData()), title);
    }
}

// Gives null for an unknown key and for a control of another class; field and popup below work the
// same way, and their callers test for it.
QCheckBox *RigSettingsPanel::checkBox(const QString &key) const
{
    return qobject_cast<QCheckBox *>(m_controls.value(key));
}

QLineEdit *RigSettingsPanel::field(const QString &key) const { return qobject_cast<QLineEdit *>(m_controls.value(key)); }

// Callers use the result without a null test. That holds as long as vfo_enabled_state stays in the
// key table as a Bool, since the constructor then makes its check box.
QCheckBox *RigSettingsPanel::rigControlCheckBox() const
{
    return qobject_cast<QCheckBox *>(m_controls.value(QStringLiteral("vfo_enabled_state")));
}

// Returns the English title kept as item data, not the translated text on screen; empty when
// nothing is selected.
QString RigSettingsPanel::selectedDriverTitle() const
{
    return m_driver->currentIndex() < 0 ? QString() : selectedTitle(m_driver);
}

// The row is the type, as addRadioDriverNamesToPopup lays it out; -1 when nothing is selected.
int RigSettingsPanel::selectedDriverType() const { return m_driver->currentIndex(); }

void RigSettingsPanel::selectDriverType(int type) { m_driver->setCurrentIndex(type); }

int RigSettingsPanel::selectedPortType() const { return m_portType->currentIndex(); }

void RigSettingsPanel::selectPortType(int portType) { m_portType->setCurrentIndex(portType); }

void RigSettingsPanel::setPortNames(const QStringList &names)
{
    // A name the new list lacks belongs to another port type or to a device
    // that has gone; the stored name is shown again by showPortName.
    const QString current = m_portName->currentText();
    // Clearing also empties the edit line, so the current text has to be copied beforehand.
    m_portName->clear();
    m_portName->addItems(names);
    const int index = m_portName->findText(current);
    // Falls back to the first name, or to no selection for an empty list. With "COM3" shown, the
    // list "COM1", "COM3" selects index 1, while "COM1", "COM2" selects index 0.
    m_portName->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
}

QComboBox *RigSettingsPanel::popup(const QString &key) const
{
    return qobject_cast<QComboBox *>(m_controls.value(key));
}

// Gives the visible text, which for the radio list is the translated name; selectedDriverTitle
// gives the one to store.
QString RigSettingsPanel::popupTitle(const QString &key) const
{
    const QComboBox *list = popup(key);
    return list ? list->currentText() : QString();
}

// Keeps the selection by its text, not its position, and falls back to the first item when the new
// list lacks that text.
void RigSettingsPanel::setPopupTitles(const QString &key, const QStringList &titles)
{
    QComboBox *list = popup(key);
    if (!list)
        return;
    const QString current = list->currentText();
    list->clear();
    list->addItems(titles);
    const int index = list->findText(current);
    list->setCurrentIndex(index >= 0 ? index : 0);
}

bool RigSettingsPanel::selectPopupTitle(const QString &key, const QString &title)
{
    // The serial port key names a stored preference, not a control, so it is directed to the port
    // pop-up. An empty title counts as not found, and a failed search leaves the selection
    // unchanged.
    QComboBox *list = key == QLatin1String("radio_serial_port_name") ? m_portName : popup(key);
    const int index = list && !title.isEmpty() ? list->findText(title) : -1;
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

// A key without a value leaves its control showing what it shows, which is how keys without a
// default behave.
void RigSettingsPanel::showPrefs(const RigPreferences &prefs)
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const RigPreferences::Key *key = RigPreferences::key(it.key());
        if (!key || !prefs.has(it.key()))
            continue;
        const QVariant value = prefs.value(it.key());
        // An Int key on a check box, report_power, counts as checked for any value but 0.
        if (auto *box = qobject_cast<QCheckBox *>(it.value()))
            box->setChecked(key->kind == RigPreferences::Kind::Int ? value.toInt() != 0 : value.toBool());
        else if (auto *popup = qobject_cast<QComboBox *>(it.value())) {
            // Int keys hold a position, the others a title; the two must match what collectPrefs
            // stores.
            if (key->kind == RigPreferences::Kind::Int)
                selectStoredIndex(popup, it.key(), value.toInt());
            else
                selectTitle(popup, value.toString());
        } else if (auto *field = qobject_cast<QLineEdit *>(it.value()))
            field->setText(value.toString());
    }
    // The loop cannot reach the port widgets, whose names are not preference keys.
    showPortName(prefs);
}

void RigSettingsPanel::showPortName(const RigPreferences &prefs)
{
    const QString name = prefs.portName();
    const int type = prefs.portType();
    // The TCP types use the address field and leave the port pop-up untouched.
    if (type == RigPreferences::Rigctld || type == RigPreferences::RawTcp) {
        m_tcpAddress->setText(name);
        return;
    }
    // A stored port that is not listed at present is added, so it stays visible and collectPrefs
    // reads it back instead of another port. An empty name changes nothing.
    if (!name.isEmpty() && m_portName->findText(name) < 0)
        m_portName->addItem(name);
    if (!name.isEmpty())
        m_portName->setCurrentIndex(m_portName->findText(name));
}

// The inverse of showPrefs. Values of keys without a control remain as the caller passed them in.
void RigSettingsPanel::collectPrefs(RigPreferences &prefs) const
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const RigPreferences::Key *key = RigPreferences::key(it.key());
        if (!key)
            continue;
        if (auto *box = qobject_cast<QCheckBox *>(it.value())) {
            // An Int key on a check box becomes 1 or 0, so a stored 3 that was shown as checked
            // comes back as 1.
            prefs.set(it.key(), key->kind == RigPreferences::Kind::Int ? QVariant(box->isChecked() ? 1 : 0)
                                                                       : QVariant(box->isChecked()));
        } else if (auto *popup = qobject_cast<QComboBox *>(it.value())) {
            if (key->kind == RigPreferences::Kind::Int)
                prefs.set(it.key(), popup->currentIndex());
            else
                prefs.set(it.key(), selectedTitle(popup));
        } else if (auto *field = qobject_cast<QLineEdit *>(it.value())) {
            if (it.key() != QLatin1String("radio_tcp_address"))
                prefs.set(it.key(), field->text());
        }
    }
    // Has to follow the loop, which has just put the type chosen in the pop-up into prefs; read
    // earlier, it would pick the port widget by the previous type.
    const int type = prefs.portType();
    const bool tcp = type == RigPreferences::Rigctld || type == RigPreferences::RawTcp;
    prefs.set(QString::fromLatin1(RigPreferences::portNamePseudoKey),
              tcp ? m_tcpAddress->text() : m_portName->currentText());
}

// The rules are asked by control name, so they also cover the port widgets that have no preference
// key.
void RigSettingsPanel::applyRules(const RigSettingsRules &rules)
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        it.value()->setEnabled(rules.isEnabled(it.key()));
        const bool visible = rules.isVisible(it.key());
        it.value()->setVisible(visible);
        // Hiding a control leaves its row label standing, so the label is switched along with it.
        // The result is null for a control without a label, such as the rig control switch, which
        // has no row in this form.
        if (QWidget *label = m_form->labelForField(it.value()))
            label->setVisible(visible);
    }
    // Five is the number of items popupTitles gives both pop-ups, and the rule arrays use the same
    // positions. A change to either list has to be matched here.
    for (int i = 0; i < 5; ++i) {
        setItemEnabled(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("ptt_method"))), i,
                       rules.pttMethodItemEnabled[i]);
        setItemEnabled(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("cw_method"))), i,
                       rules.cwMethodItemEnabled[i]);
    }
    setItemEnabled(m_portType, RigPreferences::Router, rules.routerPortTypeEnabled);
}

bool RigSettingsPanel::isRigControlChecked() const { return rigControlCheckBox()->isChecked(); }

// Does not emit clicked, so the handler of an operator's click does not run.
void RigSettingsPanel::setRigControlChecked(bool on) { rigControlCheckBox()->setChecked(on); }

void RigSettingsPanel::setRigControlToolTip(const QString &text) { rigControlCheckBox()->setToolTip(text); }

QString RigSettingsPanel::rigControlToolTip() const { return rigControlCheckBox()->toolTip(); }

// An empty title brings back the standard caption.
void RigSettingsPanel::setRigControlTitle(const QString &title)
{
    const QString key = QStringLiteral("vfo_enabled_state");
    rigControlCheckBox()->setText(title.isEmpty() ? labels().value(key, key) : title);
}

QString RigSettingsPanel::rigControlTitle() const { return rigControlCheckBox()->text(); }

void RigSettingsPanel::setPortNameToolTip(const QString &text) { m_portName->setToolTip(text); }

QString RigSettingsPanel::portNameText() const { return m_portName->currentText(); }

// Changes the edit line without adding an item or moving the selection; collectPrefs reads that
// line, so this text is what it collects.
void RigSettingsPanel::setPortNameText(const QString &text) { m_portName->setEditText(text); }

QString RigSettingsPanel::tcpAddressText() const { return m_tcpAddress->text(); }

void RigSettingsPanel::setTcpAddressText(const QString &text) { m_tcpAddress->setText(text); }

QString RigSettingsPanel::portTypeTitle() const { return m_portType->currentText(); }

bool RigSettingsPanel::hasPortTypes() const { return m_portType->count() > 0; }

// A title not in the list leaves the selection alone.
void RigSettingsPanel::selectPortTypeTitle(const QString &title)
{
    const int index = m_portType->findText(title);
    if (index >= 0)
        m_portType->setCurrentIndex(index);
}

bool RigSettingsPanel::hasDrivers() const { return m_driver->count() > 0; }

// Counts separators as well, so it is the number of rows, not of radios.
int RigSettingsPanel::driverCount() const { return m_driver->count(); }

void RigSettingsPanel::setTcpAddressHints(const QString &toolTip, const QString &placeholder)
{
    m_tcpAddress->setToolTip(toolTip);
    m_tcpAddress->setPlaceholderText(placeholder);
}

// Lasts until the next applyRules, which sets the state of each registered control again. An
// unknown key is ignored.
void RigSettingsPanel::setControlEnabled(const QString &key, bool on)
{
    if (QWidget *control = m_controls.value(key))
        control->setEnabled(on);
}

// False also stands for a key that has no check box.
bool RigSettingsPanel::isChecked(const QString &key) const
{
    const QCheckBox *box = checkBox(key);
    return box && box->isChecked();
}

void RigSettingsPanel::setChecked(const QString &key, bool on)
{
    if (QCheckBox *box = checkBox(key))
        box->setChecked(on);
}

// Works for the address and rig name fields too, under their control names. Empty text may mean an
// empty field or no such field.
QString RigSettingsPanel::fieldText(const QString &key) const
{
    const QLineEdit *line = field(key);
    return line ? line->text() : QString();
}

void RigSettingsPanel::setFieldText(const QString &key, const QString &text)
{
    if (QLineEdit *line = field(key))
        line->setText(text);
}

// -1 means either no such pop-up or nothing selected.
int RigSettingsPanel::popupIndex(const QString &key) const
{
    const QComboBox *list = popup(key);
    return list ? list->currentIndex() : -1;
}

int RigSettingsPanel::popupCount(const QString &key) const
{
    const QComboBox *list = popup(key);
    return list ? list->count() : 0;
}

// An index outside the list is ignored, so -1 cannot be used to clear the selection.
void RigSettingsPanel::setPopupIndex(const QString &key, int index)
{
    QComboBox *list = popup(key);
    if (list && index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}

// Unlike setPopupTitles, this drops the old selection; the first of the new items becomes current.
void RigSettingsPanel::setPopupItems(const QString &key, const QStringList &titles)
{
    if (QComboBox *list = popup(key)) {
        list->clear();
        list->addItems(titles);
    }
}

// Only the visible text changes. A key stored by position, such as radio_settings_set, keeps its
// stored value, while a key stored by title would be collected under the new text.
void RigSettingsPanel::setPopupItemText(const QString &key, int index, const QString &title)
{
    QComboBox *list = popup(key);
    if (list && index >= 0 && index < list->count())
        list->setItemText(index, title);
}
