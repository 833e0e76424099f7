#pragma once

#include <QString>
#include <functional>

class QColor;

// What the keyer window, the voice keyer and the program's views hand the
// rig controller; main thread.
struct RigKeyerHooks
{
    // Macros from scripting, to the keyer window.
    std::function<void(const QString &)> cwMacroSender;
    // The voice keyer's stop, run by every cancel of the keyer.
    std::function<void()> voiceKeyerStop;
    // The link colour for the radio's decoded CW text.
    std::function<QColor()> radioCWLinksColor;
};
