#pragma once

#include <QByteArray>
#include <QString>

// Chromium, under Qt WebEngine, will not run its sandbox for root: the
// engine's first view then ends the whole process. The program turns the
// sandbox off itself, and only for root, before the application object
// exists; a web view that still cannot start is not made.
class WebEngineSandbox
{
public:
    // What the engine reads at its start.
    struct Environment
    {
        unsigned effectiveUser = 0;
        // QTWEBENGINE_DISABLE_SANDBOX is set (the engine reads no value).
        bool disableSandboxSet = false;
        QByteArray chromiumFlags; // QTWEBENGINE_CHROMIUM_FLAGS
    };

    // This process's user and variables.
    static Environment current();

    // Turns the sandbox off when this process runs as root and nothing has
    // said otherwise; call before the QApplication is made.
    static void prepareForThisUser();

    // Whether the sandbox must be turned off for that user (root only).
    static bool needsSandboxOff(unsigned effectiveUser) { return effectiveUser == 0; }

    // Empty when the engine can start; otherwise why it cannot, for the
    // web view's place.
    static QString startRefusal(const Environment &environment);
};
