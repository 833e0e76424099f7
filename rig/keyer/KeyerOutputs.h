#pragma once

#include <QString>
#include <functional>

class QColor;

// The keyer window's side of the keyer's status outputs; each is called on
// the main thread, and an empty one is skipped.
struct KeyerOutputs
{
    // Appends to the status view; an invalid colour is the text colour.
    std::function<void(const QString &text, const QColor &color, bool scroll)> appendStatusString;
    std::function<void(bool on)> startKeyerProgressIndicator;
    std::function<void(bool on)> enableKeyerSendControls;
    // Whole seconds to the next repeat; negative blanks the countdown.
    std::function<void(int seconds)> showCountdown;
    std::function<void()> clearRepeatBox;
    // Stops the voice keyer's speech and recorded message.
    std::function<void()> stopVoiceKeyer;
};
