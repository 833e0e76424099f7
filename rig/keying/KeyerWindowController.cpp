/*
 * Connects the keyer window to the radio controller and its CW keyer. User actions arrive through
 * the widgets' signals; the radio side answers through callbacks handed over at construction.
 * Macros from the pop-up, the submenu or the radio controller all end in sendCWMacro, which fills
 * the text field and sends it like typed text. The bulb's check mark is the shared open state: it
 * must be set before toggleKeyerOpenButton runs, which then opens or closes the port to match.
 * Callbacks and queued work hold guarded pointers, as either side may go first.
 */
#include "rig/keying/KeyerWindowController.h"

#include "core/ThreadChecks.h"
#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/KeyingSettings.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keyer/CwTextFilter.h"
#include "rig/keying/CwMacroFile.h"
#include "rig/keying/CwMacroMenu.h"
#include "rig/keying/KeyerLimits.h"
#include "rig/keying/KeyerWindow.h"
#include "rig/keying/MacroExpander.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <cerrno>
#include <cstring>

namespace {

// Holds the text of the last macro sent from the pop-up; loadCWMacros uses it to select that macro
// again.
const QString lastMacroKey = QStringLiteral("last_macro_file_used");
const QString cutNumbersKey = QStringLiteral("keyer_use_cut_numbers");

} // namespace

KeyerWindowController::KeyerWindowController(MyRadioController &rig, const MacroFieldProvider &fields,
                                             Services services, QObject *parent)
    : QObject(parent), m_rig(&rig), m_fields(fields), m_services(std::move(services)),
      m_window(std::make_unique<KeyerWindow>()), m_expander(std::make_unique<MacroExpander>(fields))
{
    // The menus need the window's pop-up, so the window comes first. Fields are filled before
    // connectWindow, so these first values reach no slot, and the callbacks are handed over before
    // loadKeyer shows the macros and status.
    m_menus = std::make_unique<CwMacroMenu>(m_window->macroPopUp());
    fillFontPopup();
    showPreferences();
    connectWindow();
    connectRigWindow();
    handOverOutputs();
    loadKeyer();
}

// The controller may already be gone (it goes first at shut-down); while it
// lives it must not call into a window that is going.
KeyerWindowController::~KeyerWindowController()
{
    if (m_rig) {
        // Empty callbacks replace the ones that reach into this window.
        m_rig->setKeyerOutputs({});
        m_rig->setCWMacroSender({});
        m_rig->setKeyerWindow(nullptr);
    }
}

QAction *KeyerWindowController::macroMenuItem() const { return m_menus->topMenuItem(); }

// Needs a living radio controller: m_rig is not tested here, so code that may run late tests it
// first, as showKeyerStatus does.
CwKeyer &KeyerWindowController::keyer() const { return m_rig->cwKeyer(); }

// There is no separate flag. Code that opens or closes the keyer sets this check itself and then
// calls toggleKeyerOpenButton.
bool KeyerWindowController::keyerOpen() const { return m_window->keyerStatusButton()->isChecked(); }

void KeyerWindowController::beep()
{
    if (m_services.beep)
        m_services.beep();
}

QString KeyerWindowController::methodTitle(const char *key) const
{
    // Gives the title the settings panel shows at the moment, or an empty string when it has no
    // such pop-up.
    QComboBox *popup = m_rig->window()->settingsPanel()->popup(QString::fromLatin1(key));
    return popup ? popup->currentText() : QString();
}

// ---- Construction ----

void KeyerWindowController::connectWindow()
{
    KeyerWindow *w = m_window.get();
    connect(w->cwTextField(), &QLineEdit::returnPressed, this, &KeyerWindowController::sendCW);
    // textEdited reports the user's edits and not setText, so a macro put into the field does not
    // pass for typing.
    connect(w->cwTextField(), &QLineEdit::textEdited, this, &KeyerWindowController::cwTextEdited);
    connect(w, &KeyerWindow::cwBackspace, this, [this] {
        if (keyer().settings().typeAhead)
            keyer().typeAheadBackspace();
    });
    connect(w->sendButton(), &QPushButton::clicked, this, &KeyerWindowController::sendCW);
    connect(w->cancelButton(), &QPushButton::clicked, this, &KeyerWindowController::cancelCW);
    connect(w->clearButton(), &QPushButton::clicked, this, &KeyerWindowController::clearText);
    // activated comes from the user's choice alone. Selecting an item from code, as load and
    // selectLine do, therefore sends nothing.
    connect(w->macroPopUp(), &QComboBox::activated, this, &KeyerWindowController::macroSelected);
    connect(m_menus.get(), &CwMacroMenu::lineChosen, this, &KeyerWindowController::topMacroSelected);
    // valueChanged also fires for changes made from code; where that is unwanted, a QSignalBlocker
    // goes around setValue.
    connect(w->speedStepper(), &QSpinBox::valueChanged, this, &KeyerWindowController::speedChanged);
    // The WinKeyer's speed pot moves the stepper without sending the speed back.
    connect(m_rig, &MyRadioController::cwSpeedFromWinKeyer, this, [w](int wordsPerMinute) {
        const QSignalBlocker quiet(w->speedStepper());
        w->speedStepper()->setValue(wordsPerMinute);
        // Read back from the stepper, so the text shows the clamped speed: 65 from the pot shows
        // as 60.
        w->speedTextField()->setText(QString::number(w->speedStepper()->value()));
    });
    connect(w->speedTextField(), &QLineEdit::editingFinished, this, [this] {
        bool isNumber = false;
        const int wpm = m_window->speedTextField()->text().trimmed().toInt(&isNumber);
        // With the stepper at 20, "25" goes through setValue, whose signal calls speedChanged;
        // "20" or "abc" changes no value, so speedChanged is called directly.
        if (isNumber && wpm != m_window->speedStepper()->value())
            m_window->speedStepper()->setValue(wpm); // clamped to the stepper's range
        else
            speedChanged();
    });
    connect(w->wordGapField(), &QLineEdit::editingFinished, this, &KeyerWindowController::keyerPrefsChanged);
    connect(w->repeatBox(), &QCheckBox::toggled, this, &KeyerWindowController::keyerRepeatChanged);
    connect(w->repeatIntervalField(), &QLineEdit::editingFinished, this,
            &KeyerWindowController::keyerRepeatIntervalChanged);
    connect(w->typeAheadBox(), &QCheckBox::toggled, this, &KeyerWindowController::keyerTypeAheadChanged);
    connect(w->typeAheadDelayField(), &QLineEdit::editingFinished, this,
            &KeyerWindowController::keyerTypeAheadFilterChanged);
    connect(w->fontPopUp(), &QComboBox::activated, this, &KeyerWindowController::keyerFontPopupChanged);
    // The click has already flipped the check when the slot runs, so keyerOpen gives the state now
    // wanted.
    connect(w->keyerStatusButton(), &QToolButton::clicked, this, &KeyerWindowController::toggleKeyerOpenButton);
    // Closing the window closes the keyer.
    connect(w, &KeyerWindow::closing, this, [this] {
        if (!keyerOpen())
            return;
        // setChecked does not emit clicked, so the closing steps are called by hand.
        m_window->keyerStatusButton()->setChecked(false);
        toggleKeyerOpenButton();
    });
}

void KeyerWindowController::connectRigWindow()
{
    RigWindow *rigWindow = m_rig->window();
    QToolButton *button = rigWindow->keyerButton();
    // The rig window's button holds no state of its own; the bulb in the keyer window does.
    button->setCheckable(false);
    button->show();
    connect(button, &QToolButton::clicked, this, &KeyerWindowController::keyerButtonPressed);
    RigSettingsPanel *panel = rigWindow->settingsPanel();
    for (const char *key : {"dtr_state", "rts_state"}) {
        // A box the panel does not have is skipped. The click goes to the radio controller without
        // passing through this class.
        if (QCheckBox *box = panel->checkBox(QString::fromLatin1(key)))
            connect(box, &QCheckBox::clicked, m_rig.data(), &MyRadioController::dtrRtsChanged);
    }
    for (const char *key : {"ptt_method", "cw_method", "radio_ptt_port_name"}) {
        if (QComboBox *popup = panel->popup(QString::fromLatin1(key)))
            connect(popup, &QComboBox::activated, this, [this] {
                // After the settings pane has stored its choice.
                QPointer<KeyerWindowController> self(this);
                DispatchQueue::main()->async([self] {
                    if (self)
                        self->keyerPrefsChanged();
                });
            });
    }
}

void KeyerWindowController::handOverOutputs()
{
    // The radio controller keeps copies of these callbacks, which may outlive this object. Each
    // one tests the guarded pointer, so a late call does nothing.
    QPointer<KeyerWindowController> self(this);
    KeyerOutputs outputs;
    outputs.appendStatusString = [self](const QString &text, const QColor &color, bool scroll) {
        if (self)
            self->appendStatusString(text, color, scroll);
    };
    outputs.startKeyerProgressIndicator = [self](bool on) {
        if (self)
            self->m_window->progressIndicator()->setVisible(on);
    };
    outputs.enableKeyerSendControls = [self](bool on) {
        if (self)
            self->enableKeyerSendControls(on);
    };
    outputs.showCountdown = [self](int seconds) {
        // A negative count blanks the field; 0 is still shown as "0".
        if (self)
            self->m_window->countdownField()->setText(seconds < 0 ? QString() : QString::number(seconds));
    };
    outputs.clearRepeatBox = [self] {
        if (!self)
            return;
        // Blocked so that clearing the box from the keyer's side does not run keyerRepeatChanged
        // as if the user had done it.
        const QSignalBlocker quiet(self->m_window->repeatBox());
        self->m_window->repeatBox()->setChecked(false);
    };
    outputs.stopVoiceKeyer = [self] {
        if (self && self->m_stopVoiceKeyer)
            self->m_stopVoiceKeyer();
    };
    m_rig->setKeyerOutputs(outputs);

    KeyingHooks hooks;
    hooks.showVoxStatus = [self](const QString &text) {
        if (self)
            self->m_window->voxStatusField()->setText(text);
    };
    hooks.enableKeyerControls = [self](bool on) {
        if (self)
            self->enableKeyerControls(on);
    };
    hooks.enableKeyerSendControls = [self](bool on) {
        if (self)
            self->enableKeyerSendControls(on);
    };
    m_rig->setKeyingHooks(hooks);
    // Macros the radio controller sends take the same path as those chosen in the pop-up,
    // including the check that the keyer is open.
    m_rig->setCWMacroSender([self](const QString &macro) {
        if (self)
            self->sendCWMacro(macro);
    });
    m_rig->setKeyerWindow(m_window.get());
}

// The window's fields show the stored settings, within their ranges.
void KeyerWindowController::showPreferences()
{
    KeyerWindow *w = m_window.get();
    const KeyerSettings settings = keyer().settings();
    {
        // Showing the stored speed must not count as a speed change; the same holds for the
        // type-ahead box below.
        const QSignalBlocker quiet(w->speedStepper());
        w->speedStepper()->setValue(settings.wordsPerMinute);
    }
    // Taken from the stepper, not the settings, so a stored speed outside its range shows as the
    // clamped one.
    w->speedTextField()->setText(QString::number(w->speedStepper()->value()));
    w->wordGapField()->setText(QString::number(settings.extraDitsPerSpace));
    w->repeatIntervalField()->setText(QString::number(settings.repeatIntervalSeconds));
    w->typeAheadDelayField()->setText(QString::number(int(settings.typeAheadDelayMs)));
    {
        const QSignalBlocker quiet(w->typeAheadBox());
        w->typeAheadBox()->setChecked(settings.typeAhead);
    }
    // The keyer starts closed. This also sets the word gap and type-ahead fields from the settings
    // and writes the status line.
    enableKeyerControls(false);
    enableKeyerSendControls(false);
}

// The titles of the rig settings' keyer font pop-up; the stored one chosen,
// else the second.
void KeyerWindowController::fillFontPopup()
{
    QComboBox *font = m_window->fontPopUp();
    const QString key = QStringLiteral("keyer_font_size_string");
    if (QComboBox *settings = m_rig->window()->settingsPanel()->popup(key)) {
        for (int i = 0; i < settings->count(); ++i)
            font->addItem(settings->itemText(i));
    }
    const int stored = font->findText(m_rig->keyerPreference(key).toString());
    // With no match and several titles this picks index 1; with one title, index 0; with none, -1,
    // which means no selection.
    font->setCurrentIndex(stored >= 0 ? stored : std::min(1, font->count() - 1));
    applyFont(font->currentText().toInt());
}

void KeyerWindowController::applyFont(int size)
{
    // A title that is no number, or an empty pop-up, converts to 0 and leaves the fonts as they
    // are.
    if (size <= 0)
        return;
    QFont font = QApplication::font();
    font.setPointSize(size);
    m_window->cwTextField()->setFont(font);
    // The view's text is in the default font: it takes the new size whole.
    m_window->statusView()->setFont(font);
    m_window->statusView()->document()->setDefaultFont(font);
    QScrollBar *bar = m_window->statusView()->verticalScrollBar();
    // The new size changes the height of the text, so the view is moved back to its last line.
    bar->setValue(bar->maximum());
}

// ---- Macros ----

void KeyerWindowController::loadKeyer()
{
    debugLog(QStringLiteral("RadioController:loadKeyer"));
    loadCWMacros();
    showKeyerStatus(false);
    m_window->keyerStatusButton()->setEnabled(true);
}

void KeyerWindowController::loadCWMacros()
{
    // A folder service that is not set gives an empty path, which CwMacroFile::load skips.
    auto folder = [](const std::function<QString()> &path) { return path ? path() : QString(); };
    const CwMacroFile file = CwMacroFile::load(folder(m_services.logFolder), folder(m_services.dataFolder),
                                               folder(m_services.shippedFolder));
    // Each refused file is reported even when a later folder supplied a usable one.
    for (const QString &problem : file.problems) {
        debugLog(QStringLiteral("loadCWMacros:%1").arg(problem));
        UserAlertPresenter::presentWarning(tr("Unable to load CW macros."), problem, QStringLiteral("loadCWMacros"));
    }
    // Without a usable file the list is empty, and both menus are cleared down to the "Macros"
    // title.
    m_menus->load(file.lines, Preferences().stringValue(lastMacroKey));
}

void KeyerWindowController::topMacroSelected(int tag)
{
    debugLog(QStringLiteral("topMacroSelected:tag:[%1]").arg(tag));
    // selectLine moves the pop-up without emitting activated, so the macro is started here. A tag
    // out of range does nothing.
    if (m_menus->selectLine(tag))
        macroSelected();
}

void KeyerWindowController::macroSelected()
{
    QComboBox *popup = m_window->macroPopUp();
    const int index = popup->currentIndex();
    // Index 0 is the "Macros" title and -1 means no selection; neither is a macro.
    if (index <= 0)
        return;
    const QString title = popup->itemText(index);
    debugLog(QStringLiteral("macroSelected:string:[%1]").arg(title));
    // Tested before anything is stored, so a macro refused because the keyer is closed does not
    // become the last one used.
    if (!keyerOpen()) {
        keyerClosedAlert();
        return;
    }
    const QString text = CwTextFilter::filter(title, keyer().settings().textDelimiters());
    Preferences().setString(lastMacroKey, text);
    // Moves the check mark to the pop-up's current item, which covers a choice made in either
    // menu.
    m_menus->setCWMacroSubmenuSelection();
    sendCWMacro(text);
}

void KeyerWindowController::sendCWMacro(const QString &text)
{
    // The widgets below may be used on the main thread alone. A call from another thread is logged
    // as a warning and repeated there, with its own copy of the text.
    if (!DispatchQueue::isMainThread()) {
        threadCheckWarning();
        QPointer<KeyerWindowController> self(this);
        DispatchQueue::main()->async([self, text] {
            if (self)
                self->sendCWMacro(text);
        });
        return;
    }
    if (!keyerOpen()) {
        keyerClosedAlert();
        return;
    }
    debugLog(QStringLiteral("sendCWMacro:[%1]").arg(text));
    // Runs before the new text is put in the field, so the cancel cannot affect the macro about to
    // be sent.
    cancelCW();
    {
        // The box is cleared silently and the preference written directly, so the two agree
        // without running keyerTypeAheadChanged.
        const QSignalBlocker quiet(m_window->typeAheadBox());
        m_window->typeAheadBox()->setChecked(false);
    }
    m_rig->setKeyerPreference(QStringLiteral("cw_typeahead"), false);
    // Text from the radio controller has not been filtered yet; text from macroSelected passes
    // through a second time. The filter runs before expansion, so it sees the macro's own text and
    // not the field values put into it.
    const QString filtered = CwTextFilter::filter(text, keyer().settings().textDelimiters());
    // By now the cancel and the switch-off of type-ahead have already taken place, even though
    // nothing is sent.
    if (filtered.isEmpty())
        return;
    m_window->cwTextField()->setText(expandMacroString(filtered));
    sendCW();
}

QString KeyerWindowController::expandMacroString(const QString &text) const
{
    // The preference is read for each expansion, so a change applies from the next macro on.
    // Without a stored value, cut numbers are off.
    return m_expander->expand(text, Preferences().boolValue(cutNumbersKey, false));
}

void KeyerWindowController::keyerClosedAlert()
{
    beep();
    UserAlertPresenter::presentWarning(QStringLiteral("Keyer Port is closed."),
                                       QStringLiteral("PTT Method: %1 CW Generation Method: %2\n"
                                                      "Please Open Keyer before sending Macro. ")
                                           .arg(methodTitle("ptt_method"), methodTitle("cw_method")),
                                       QStringLiteral("keyerClosedAlert"));
}

// ---- Opening and closing ----

void KeyerWindowController::keyerButtonPressed()
{
    debugLog(QStringLiteral("keyerButtonPressed"));
    // An open keyer skips all of this: the press then just brings the window to the front.
    if (!keyerOpen()) {
        loadCWMacros();
        if (m_loadSoundFiles)
            m_loadSoundFiles();
        // Setting the check does not emit clicked, so toggleKeyerOpenButton is called by hand and
        // finds the new state.
        m_window->keyerStatusButton()->setChecked(true);
        toggleKeyerOpenButton();
        // Read after opening, then passed to the keyer so that it matches the box. With type-ahead
        // on, the field starts empty.
        const bool typeAhead = m_window->typeAheadBox()->isChecked();
        keyer().setTypeAhead(typeAhead);
        if (typeAhead)
            m_window->cwTextField()->clear();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool KeyerWindowController::keyingMethodSet()
{
    const KeyingSettings keying = KeyingSettings::fromPreferences();
    // One method is enough: PTT set to None with a CW method chosen still counts as a keyer.
    return keying.pttMethod != KeyingMethods::None || keying.cwMethod != KeyingMethods::None;
}

// Without a PTT or a CW method there is no port to open: the operator never
// set a keyer up, so no port has failed and no alert is due. The bulb goes
// back off and the status line names what to choose.
void KeyerWindowController::showNoKeyerSet()
{
    debugLog(QStringLiteral("toggleKeyerOpenButton:no PTT or CW method set"));
    // Unchecking emits no clicked signal, so the closing steps do not run for a port that was
    // never opened.
    m_window->keyerStatusButton()->setChecked(false);
    showKeyerStatus(false);
    // Must follow showKeyerStatus, which writes its own text to the same field.
    m_window->keyerStatusField()->setText(noKeyerSetText());
}

QString KeyerWindowController::noKeyerSetText()
{
    return QStringLiteral("No keyer set: choose a PTT or CW method in the rig window's settings.");
}

void KeyerWindowController::toggleKeyerOpenButton()
{
    // The check already shows the state wanted, so checked here means open now, not that the port
    // is open.
    if (keyerOpen()) {
        if (!keyingMethodSet()) {
            showNoKeyerSet();
            return;
        }
        showKeyerStatus(true);
        debugLog(QStringLiteral("toggleKeyerOpenButton:Open Keyer --------------------------"));
        keyer().cancelCW();
        m_window->voxStatusField()->clear();
        // Cleared so that a failure which sets no error code is not reported with one left over
        // from an earlier call.
        errno = 0;
        if (!m_rig->openPTTPort()) {
            // Copied at once, because the calls that build the alert could change errno.
            const int error = errno;
            UserAlertPresenter::presentWarning(
                QStringLiteral("Unable to Open Keyer Port."),
                QStringLiteral("PTT Method: %1 CW Generation Method: %2\n%3 - %4")
                    .arg(methodTitle("ptt_method"), methodTitle("cw_method"))
                    .arg(error)
                    .arg(QString::fromLocal8Bit(std::strerror(error))),
                QStringLiteral("toggleKeyerOpenButton"));
            return;
        }
        enableKeyerControls(true);
        enableKeyerSendControls(true);
        applySpeedRange();
        // When the radio itself does the keying, its VOX setting is asked for on opening; closing
        // calls restoreVox under the same condition.
        if (m_rig->radioKeying())
            m_rig->getVox();
        debugLog(QStringLiteral("toggleKeyerOpenButton:Keyer Open"));
        return;
    }
    showKeyerStatus(false);
    debugLog(QStringLiteral("toggleKeyerOpenButton:Close Keyer --------------------------"));
    // Repeating is stopped before the current text is cancelled and well before the port goes.
    keyer().cancelRepeat();
    cancelCW();
    if (m_rig->radioKeying())
        m_rig->restoreVox();
    // The port is closed on the radio's open and close queue, so the window does not wait for it.
    // The task guards the radio controller rather than this object, so it still closes the port if
    // this window has gone meanwhile.
    QPointer<MyRadioController> rig = m_rig;
    m_rig->queues().openCloseRadio->async([rig] {
        if (rig)
            rig->closePTTPort();
    });
    enableKeyerControls(false);
    enableKeyerSendControls(false);
    debugLog(QStringLiteral("toggleKeyerOpenButton:Keyer Closed"));
}

void KeyerWindowController::enableKeyerControls(bool enabled)
{
    // The radio controller's callbacks reach this method too, so it may be called when m_rig is
    // already null.
    if (!m_rig)
        return;
    KeyerWindow *w = m_window.get();
    const KeyerSettings settings = keyer().settings();
    // The word gap applies to DTR or RTS keying. This field and the type-ahead and repeat fields
    // follow the settings, not the enabled argument, which affects the rig window's button and the
    // status.
    w->wordGapField()->setEnabled(settings.dtrRtsKeying());
    if (settings.typeAhead) {
        // Type-ahead and repeating exclude each other, so a running repeat ends here.
        keyer().cancelRepeat();
        w->typeAheadDelayField()->setEnabled(true);
    } else {
        w->repeatBox()->setEnabled(true);
        w->typeAheadDelayField()->setEnabled(false);
    }
    m_rig->window()->keyerButton()->setEnabled(!enabled);
    showKeyerStatus(enabled);
}

void KeyerWindowController::enableKeyerSendControls(bool enabled) { m_window->sendButton()->setEnabled(enabled); }

void KeyerWindowController::showKeyerStatus(bool open)
{
    if (!m_rig)
        return;
    // While the keyer is open the rig window's button is off; it comes back on when the keyer is
    // closed.
    m_rig->window()->keyerButton()->setEnabled(!open);
    const KeyerSettings settings = keyer().settings();
    const QString audio = Preferences().stringValue(QStringLiteral("sound_output_device_name"));
    QString status;
    // These two kinds of keying go through the keyer port, so the status line names that port as
    // well.
    if (settings.dtrRtsKeying() || settings.wkusbKeying()) {
        // All four titles go into one arg call, which replaces the markers in a single pass; a
        // "%1" inside a device name therefore stays as it is.
        status = QStringLiteral("PTT: %1, CW: %2, PTT: %3, Audio: %4")
                     .arg(methodTitle("ptt_method"), methodTitle("cw_method"),
                          m_rig->window()->settingsPanel()->popupTitle(QStringLiteral("radio_ptt_port_name")), audio);
    } else {
        status = QStringLiteral("PTT: %1, CW: %2, Audio: %3")
                     .arg(methodTitle("ptt_method"), methodTitle("cw_method"), audio);
    }
    m_window->keyerStatusField()->setText(status);
    const QImage bulb = m_rig->lamp(open ? QStringLiteral("green_ball") : QStringLiteral("gray_ball"));
    QToolButton *button = m_window->keyerStatusButton();
    // Without a lamp image the button shows the action a click would take: "Close" while open,
    // "Open" while closed. The check mark is not touched here; callers set it.
    if (bulb.isNull())
        button->setText(open ? tr("Close") : tr("Open"));
    else
        button->setIcon(QPixmap::fromImage(bulb));
}
