/*
 * Reads the stored preferences once into a plain value, so later changes to them do not reach a
 * copy already taken.
 */
#include "rig/core/KeyingSettings.h"

#include "platform/Preferences.h"
#include "rig/core/RigPreferences.h"

namespace {

constexpr int keyingDefaultBaud = 9600;

} // namespace

KeyingSettings KeyingSettings::fromPreferences()
{
    const Preferences prefs;
    KeyingSettings settings;
    settings.pttMethod = prefs.intValue(QStringLiteral("ptt_method"), 0);
    settings.cwMethod = prefs.intValue(QStringLiteral("cw_method"), 0);
    settings.portType = prefs.intValue(QStringLiteral("radioport_type"), RigPreferences::Serial);
    bool isNumber = false;
    // The rate is stored as text: " 19200 " gives 19200, while an empty text, "fast" or "-1" gives
    // the default of 9600.
    const int baud = prefs.stringValue(QStringLiteral("radiobaud_name")).trimmed().toInt(&isNumber);
    settings.baud = isNumber && baud > 0 ? baud : keyingDefaultBaud;
    settings.stopBitsIndex = prefs.intValue(QStringLiteral("radioport_stopbits"), 0);
    settings.pttPortName = prefs.stringValue(QStringLiteral("radio_ptt_port_name"));
    // The port type has to be read before this, since it picks the key under which the port's name
    // is stored.
    settings.rigPortName = prefs.stringValue(RigPreferences::portNameKey(settings.portType));
    settings.audioRouting = prefs.stringValue(QStringLiteral("radio_ptt_tx_parameter"));
    return settings;
}
