#pragma once

#include <QPalette>
#include <QString>

// Questions and small jobs for the desktop that need the GUI.
class DesktopQueries
{
public:
    // Opens a web address (http, https or mailto) in the user's default
    // application; anything else, or a failure, is logged and answers false.
    static bool openUrlWithString(const QString &address);

    // The palette to give windows: a dark one, or the style's standard light one.
    static QPalette desiredAppearanceObject(bool dark);

    // Whether the Option key (Alt on this platform) is held down at this
    // moment, as the window system reports it; callable from any thread.
    static bool alternateKeyHeld();
};
