#pragma once

#include <QPointer>
#include <functional>
#include <memory>

class AppController;
class KeyerWindowController;
class MyRadioController;
class QAction;
class QWidget;

// The keyer window composed into the program: the macro tokens read the
// station settings and the entry panel, "CW Macros" joins the Window menu,
// and the voice keyer's panel (when there is one) sits in the window.
class AppRigKeyer
{
public:
    AppRigKeyer(AppController &app, MyRadioController &rig);
    ~AppRigKeyer();

    KeyerWindowController &keyer() const { return *m_keyer; }
    // The voice keyer's controls, what stops its playing when CW starts, and
    // what reloads its files when the rig window opens the keyer.
    void setVoicePanel(QWidget *panel, std::function<void()> stopVoiceKeyer, std::function<void()> loadSoundFiles);

private:
    class Fields;
    AppController &m_app;
    std::unique_ptr<Fields> m_fields;
    std::unique_ptr<KeyerWindowController> m_keyer;
    QPointer<QAction> m_menuItem;
};
