/*
 * Keeps the rig settings in a map keyed by preference name and moves them to and from the
 * preference store. One table gives the kind, default and saving rule of the keys, and both
 * directions follow it. Reading fills the map in table order, replacing unusable numbers and port
 * types on the way; writing sends back the values the map holds in the form their kind asks for.
 * The port name is the special case: its place in the store depends on the port type already in
 * the map, so the type has to be settled first.
 */
#include "rig/core/RigPreferences.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"

namespace {

using K = RigPreferences::Kind;
using Key = RigPreferences::Key;

// An invalid default makes read() leave an absent key out of the map, so has() answers false and
// the settings panel skips its control.
QVariant none() { return QVariant(); }

} // namespace

// The position in the list is the stored port type, so the order must match PortType: 3 gives "TCI
// Server". A number outside the list gives an empty string.
QString RigPreferences::portTypeTitle(int portType)
{
    static const QStringList titles{QStringLiteral("Serial Port"),     QStringLiteral("microHAM Router"),
                                    QStringLiteral("FlexRadio SmartSDR"), QStringLiteral("TCI Server"),
                                    QStringLiteral("Hamlib rigctld"),  QStringLiteral("TCP Socket")};
    return portType >= 0 && portType < titles.size() ? titles.at(portType) : QString();
}

// The two TCP types share one address key, so switching between them keeps the address. Serial and
// unknown numbers fall to the serial key.
QString RigPreferences::portNameKey(int portType)
{
    switch (portType) {
    case Router:
        return QStringLiteral("router_port_name");
    case FlexRadio:
        return QStringLiteral("flexradio_port_name");
    case TciServer:
        return QStringLiteral("sunsdr_tci_port_name");
    case Rigctld:
    case RawTcp:
        return QStringLiteral("radio_tcp_address");
    default:
        return QStringLiteral("radio_serial_port_name");
    }
}

// The order matters: radioport_type must stand before the port name, because read() looks up the
// port name's key from the type it has just stored. The list is static and constant, so pointers
// returned by key() stay valid.
const QList<Key> &RigPreferences::keys()
{
    static const QList<Key> list{
        {"radio_settings_set", K::Int, 0, true},
        {"icom_address", K::Text, none(), true},
        {"echo_icom_address", K::Text, none(), true},
        {"radio_command_delay", K::NumberText, QStringLiteral("0.0"), true},
        {"split_delay", K::NumberText, QStringLiteral("100.0"), true},
        {"cw_speed", K::Number, none(), false},
        {"keyer_repeat_interval", K::Text, none(), false},
        {"keyer_font_size_string", K::Title, QStringLiteral("12"), false},
        {"cw_dit_interval", K::Text, none(), false},
        {"radioport_type", K::Int, 0, true},
        {"qb_virtual_serial_port", K::Text, none(), false},
        {portNamePseudoKey, K::Title, QString(), true},
        {"radio_ptt_port_name", K::Title, QString(), false},
        {"echo_port_name", K::Title, QString(), false},
        {"debug_state", K::Bool, false, true},
        {"radiodriver_name", K::Title, QString(), true},
        {"radiobaud_name", K::Title, QString(), true},
        {"radioport_stopbits", K::Int, 0, true},
        {"ptt_method", K::Int, 0, false},
        {"cw_method", K::Int, 0, false},
        {"radio_ptt_tx_parameter", K::Title, QString(), true},
        {"dtr_state", K::Bool, true, true},
        {"rts_state", K::Bool, true, true},
        {"adaptive_poll_enabled_hidden", K::Bool, false, false},
        {"allow_qsx_tuning", K::Bool, true, true},
        {"report_power", K::Int, 0, true},
        {"power_multiplier_string", K::NumberText, QStringLiteral("1.0"), true},
        {"decoding_enabled", K::Bool, false, true},
        {"auto_tune_mode_first", K::Bool, true, true},
        {"send_icom_filter_width_state", K::Bool, true, true},
        {"requires_icom_echo", K::Bool, true, true},
        {"vfo_enabled_state", K::Bool, false, true},
        {"cw_typeahead", K::Bool, false, false},
        {"cw_typeahead_filter_string", K::NumberText, QStringLiteral("100"), false},
        {"k3_second_rx", K::Bool, false, true},
        {"power_standby_on_quit", K::Bool, false, true},
        {"set_time_string", K::Title, QString(), true},
        {"echo_format", K::Title, QString(), true},
        {"echo_baud", K::Title, QString(), true},
        // The multiFLEX GUI client whose slices the rig follows; its pop-up
        // lists the radio's clients and binds on a choice.
        {"flex_selected_gui_client", K::Title, QString(), false},
        // The frequency displays show the 1 Hz digit; its check box stores it.
        {"radio_show_hertz_digit", K::Bool, false, false},
    };
    return list;
}

// Compares exact names and gives nullptr for a name outside the table, which callers use to tell
// preference keys from other control names.
const Key *RigPreferences::key(const QString &name)
{
    for (const Key &k : keys()) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

// storedName is where the value lies in the store; it differs from the key's own name for the port
// name alone. An absent value returns the default, which may be invalid.
QVariant RigPreferences::readKey(const Preferences &prefs, const Key &key, const QString &storedName) const
{
    if (!prefs.contains(storedName))
        return key.defaultValue;
    switch (key.kind) {
    case Kind::Bool:
        return prefs.boolValue(storedName, key.defaultValue.toBool());
    case Kind::Int:
        return prefs.intValue(storedName, key.defaultValue.toInt());
    case Kind::Number:
        return prefs.doubleValue(storedName, key.defaultValue.toDouble());
    // The number stays text, so "100.0" is kept as typed. Trimming serves the test alone; the
    // returned text keeps its spaces. Empty text or "fast" fails the test and gives the default,
    // with a log line.
    case Kind::NumberText: {
        const QString text = prefs.stringValue(storedName, key.defaultValue.toString());
        bool isNumber = false;
        text.trimmed().toDouble(&isNumber);
        if (isNumber)
            return text;
        debugLog(QStringLiteral("readRadioPrefs: \"%1\" holds \"%2\", not a number; using %3")
                     .arg(storedName, text, key.defaultValue.toString()));
        return key.defaultValue;
    }
    case Kind::Text:
    case Kind::Title:
        return prefs.stringValue(storedName, key.defaultValue.toString());
    }
    // Reached only if kind holds a number outside the enumeration.
    return key.defaultValue;
}

// Clearing first means that a key with neither a stored value nor a default ends up absent, not
// left over from an earlier read.
void RigPreferences::read(const Preferences &prefs)
{
    m_values.clear();
    for (const Key &k : keys()) {
        const QString name = QString::fromLatin1(k.name);
        // portType() reads the map being filled, so this relies on radioport_type having been
        // handled in an earlier pass of the loop.
        const QString stored = name == QLatin1String(portNamePseudoKey) ? portNameKey(portType()) : name;
        const QVariant value = readKey(prefs, k, stored);
        if (value.isValid())
            m_values.insert(name, value);
        // Corrected here, before the port name is reached: a stored type 9 becomes 0, and the port
        // name is then read from radio_serial_port_name.
        if (name == QLatin1String("radioport_type") && (portType() < 0 || portType() >= portTypeCount)) {
            debugLog(QStringLiteral("readRadioPrefs: port type %1 is unknown; using the serial port").arg(portType()));
            m_values.insert(name, 0);
        }
    }
}

void RigPreferences::write(Preferences &prefs) const
{
    for (const Key &k : keys()) {
        if (k.savedBySave)
            writeKey(prefs, QString::fromLatin1(k.name));
    }
}

// Does not look at savedBySave, so it also stores the keys that write() passes over. A key that is
// unknown or has no value leaves the store untouched.
void RigPreferences::writeKey(Preferences &prefs, const QString &name) const
{
    const Key *k = key(name);
    if (!k || !m_values.contains(name))
        return;
    QString stored = name;
    if (name == QLatin1String(portNamePseudoKey)) {
        stored = portNameKey(portType());
        // The other port types store their name whether or not rig control is on.
        if (portType() == Serial && !rigControlOn())
            return;
    }
    const QVariant value = m_values.value(name);
    switch (k->kind) {
    case Kind::Bool:
        prefs.setBool(stored, value.toBool());
        break;
    case Kind::Int:
        prefs.setInt(stored, value.toInt());
        break;
    case Kind::Number:
        prefs.setDouble(stored, value.toDouble());
        break;
    // Text, NumberText and Title are stored as strings, so a multiplier of "1.0" keeps its form.
    default:
        prefs.setString(stored, value.toString());
        break;
    }
}

// This and the next two getters convert on each call and give 0.0 for a missing value or text that
// is not a number. read() filters such text, set() does not.
double RigPreferences::splitDelay() const { return text(QStringLiteral("split_delay")).toDouble(); }

double RigPreferences::commandDelay() const { return text(QStringLiteral("radio_command_delay")).toDouble(); }

double RigPreferences::powerMultiplier() const { return text(QStringLiteral("power_multiplier_string")).toDouble(); }

// A title such as "19200" converts directly; text that is not a whole number gives 0, since the
// 9600 applies to an empty title alone.
int RigPreferences::echoBaud() const
{
    const QString title = text(QStringLiteral("echo_baud"));
    return title.isEmpty() ? 9600 : title.toInt();
}
