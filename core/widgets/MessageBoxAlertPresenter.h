#pragma once

class QWidget;

// Shows user alerts as message boxes, window-modal over the main window when
// there is one.
class MessageBoxAlertPresenter
{
public:
    static void install(QWidget *parentWindow);
};
