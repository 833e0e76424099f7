#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioLink.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <sys/ioctl.h>

// What the keyer window asks of the controller beyond the keyer itself: its
// settings, the scripting path of macros, and the rig port's DTR and RTS.

void MyRadioController::setKeyerPreference(const QString &key, const QVariant &value)
{
    m_prefs.set(key, value);
    Preferences prefs;
    m_prefs.writeKey(prefs, key);
    if (key == QLatin1String("keyer_font_size_string")) {
        m_windows.cwFontSize = value.toString().toInt();
        // The settings pane shows the same choice; its own save must not
        // bring back the old one.
        m_window->settingsPanel()->selectPopupTitle(key, value.toString());
    }
    applyKeyerSettings();
}

void MyRadioController::setCWMacroSender(std::function<void(const QString &)> sender)
{
    m_keyerHooks.cwMacroSender = std::move(sender);
}

void MyRadioController::dtrRtsChanged()
{
    if (!m_connection._vfo.load())
        return;
    RigSettingsPanel *panel = m_window->settingsPanel();
    const bool dtr = panel->isChecked(QStringLiteral("dtr_state"));
    const bool rts = panel->isChecked(QStringLiteral("rts_state"));
    m_prefs.set(QStringLiteral("dtr_state"), dtr);
    m_prefs.set(QStringLiteral("rts_state"), rts);
    if (!portIsOpen())
        return;
    const int fd = link().radioDescriptor();
    if (fd < 0)
        return;
    setDTR(fd, dtr);
    setRTS(fd, rts);
    int bits = 0;
    QString handshake;
    if (ioctl(fd, TIOCMGET, &bits) == 0) {
        for (int bit = 7; bit >= 0; --bit)
            handshake += (bits >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    }
    debugLog(QStringLiteral("dtrRtsChanged:radio:[%1] port:[%2] fd:[%3] handshake:[%4]")
                 .arg(m_prefs.driverName(), m_prefs.portName())
                 .arg(fd)
                 .arg(handshake));
}
