#pragma once

#include <QString>

// What the update runs and the installer download show of their progress: a
// status line, a busy bar and the panel that holds them. The program's panel
// is a small window; tests record the calls. Called on the main queue only.
class UpdateProgress
{
public:
    virtual ~UpdateProgress() = default;

    virtual void setStatusText(const QString &text) = 0;
    // Brings the panel to the front as the key window, starts its bar and
    // keeps it working while a modal window is up.
    virtual void showProgress() = 0;
    // Stops the bar and hides the panel.
    virtual void hideProgress() = 0;
};
