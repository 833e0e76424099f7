#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class CwKeyer;
class CwMacroMenu;
class KeyerWindow;
class MacroExpander;
class MacroFieldProvider;
class MyRadioController;
class QAction;
class QColor;

// The operator's side of the keyer: the keyer window's actions, the macros
// and their tokens, opening and closing the keyer, and the keyer settings
// the window holds. It hands the controller the window's status outputs,
// its keying hooks and the scripting path of macros.
class KeyerWindowController : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // Where "cwmacros.dat" is looked for, in this order.
        std::function<QString()> logFolder;
        std::function<QString()> dataFolder;
        std::function<QString()> shippedFolder;
        std::function<void()> beep;
    };

    KeyerWindowController(MyRadioController &rig, const MacroFieldProvider &fields, Services services,
                          QObject *parent = nullptr);
    ~KeyerWindowController() override;

    KeyerWindow *window() const { return m_window.get(); }
    // The item that carries the macro submenu, for the application's menu.
    QAction *macroMenuItem() const;
    CwMacroMenu &macroMenu() const { return *m_menus; }
    // Stops the voice keyer when CW starts; set by app/ with the voice panel.
    void setStopVoiceKeyer(std::function<void()> stop) { m_stopVoiceKeyer = std::move(stop); }
    // Reloads the voice files whenever the rig window opens the keyer.
    void setLoadSoundFiles(std::function<void()> load) { m_loadSoundFiles = std::move(load); }

    bool keyerOpen() const;

    // Start-up: macros read, the bulb grey and enabled.
    void loadKeyer();
    void loadCWMacros();
    void topMacroSelected(int tag);
    void macroSelected();
    // Scripting and the macro items: the keyer must be open; the text is
    // filtered, its tokens expanded, and it is queued as typed.
    void sendCWMacro(const QString &text);
    QString expandMacroString(const QString &text) const;
    void keyerClosedAlert();

    void keyerButtonPressed();
    // Opens or closes the keyer as the bulb now says. With neither a PTT nor
    // a CW method set the keyer stays closed, quietly, and says so.
    void toggleKeyerOpenButton();
    static QString noKeyerSetText();
    void enableKeyerControls(bool enabled);
    void enableKeyerSendControls(bool enabled);
    void showKeyerStatus(bool open);

    void sendCW();
    void cancelCW();
    void clearText();
    void speedChanged();
    void keyerRepeatChanged(bool on);
    void keyerRepeatIntervalChanged();
    void keyerTypeAheadChanged(bool on);
    void keyerTypeAheadFilterChanged();
    void keyerFontPopupChanged();
    // The word gap or the keying settings of the rig window changed.
    void keyerPrefsChanged();
    void saveKeyerPrefs();

private:
    void connectWindow();
    void connectRigWindow();
    void handOverOutputs();
    void showPreferences();
    void fillFontPopup();
    void applyFont(int size);
    void applySpeedRange();
    void appendStatusString(const QString &text, const QColor &color, bool scroll);
    void cwTextEdited(const QString &text);
    void beep();
    QString methodTitle(const char *key) const;
    CwKeyer &keyer() const;
    static bool keyingMethodSet();
    void showNoKeyerSet();

    QPointer<MyRadioController> m_rig;
    const MacroFieldProvider &m_fields;
    Services m_services;
    std::unique_ptr<KeyerWindow> m_window;
    std::unique_ptr<CwMacroMenu> m_menus;
    std::unique_ptr<MacroExpander> m_expander;
    std::function<void()> m_stopVoiceKeyer;
    std::function<void()> m_loadSoundFiles;
    // The radio's VOX state when type-ahead went on, restored when it goes off.
    bool m_voxBeforeTypeAhead = false;
};
