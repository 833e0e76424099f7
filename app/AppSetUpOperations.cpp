/*
 * Sets up the clock, speech, alert sounds and WSJT-X debug box, and keeps the stored settings, the
 * controls and the working objects in step. A change to the clock or the debug box is stored first
 * and then handed to the clock or the listener; if that does not exist yet, storing is all that
 * happens. The clock's controls are connected in initUTCClock(), which also creates the clock.
 * addControls() has to run before it for the View menu item to follow the clock, because the item
 * is picked up at that moment.
 */
#include "app/AppSetUpOperations.h"

#include "app/AppSettings.h"
#include "app/ClockAndSpeechPage.h"
#include "app/MainWindow.h"
#include "clock/UTC_WindowController.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/DebugLog.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>

namespace {
const QString kDefaultClockFont = QStringLiteral("Helvetica");

// A check box showing a setting; answers the box's state.
bool checkBoxShowing(QAbstractButton *box, const Setting<bool> &setting)
{
    box->setCheckable(true);
    box->setChecked(setting.value());
    // The state is read back from the box, so the clock starts with what the user sees.
    return box->isChecked();
}

} // namespace

// The alert objects hold on to m_sounds and m_speech, so those must stay declared ahead of them.
// The page starts without a parent.
AppSetUpOperations::AppSetUpOperations(AppSettings &settings, std::function<bool()> shuttingDown)
    : m_settings(settings)
    , m_speech(settings.general.selectedVoice)
    , m_alertSounds(m_sounds)
    , m_alertSpeech(m_speech, settings.general.selectedVoice, std::move(shuttingDown))
    , m_page(new ClockAndSpeechPage)
{
    // Connected once, however often the speech is set up.
    QObject::connect(m_page->voicesPopUp, &QComboBox::textActivated, m_page,
                     [this](const QString &title) { m_alertSpeech.voicesPopUpChanged(title); });
}

AppSetUpOperations::~AppSetUpOperations()
{
    // The clock goes first, while the page that its connections update still exists.
    m_utcWindowController.reset();
    // Adding the page to a tab view gives it a Qt parent, which then deletes it. Only a page that
    // was never placed is deleted here.
    if (!m_page->parent())
        delete m_page;
}

void AppSetUpOperations::addControls(QTabWidget *prefsTabView, MainWindow *mainWindow)
{
    if (prefsTabView)
        prefsTabView->addTab(m_page, QStringLiteral("Clock and Speech"));
    if (mainWindow) {
        mainWindow->viewMenu()->addSeparator();
        m_showClockAction = mainWindow->viewMenu()->addAction(QStringLiteral("UTC Clock"));
        m_showClockAction->setObjectName(QStringLiteral("show_utc_clock"));
        m_showClockAction->setCheckable(true);
        // The signal triggered is not sent by setChecked, so ticking the item from code does not
        // call setClockVisible() again.
        QObject::connect(m_showClockAction, &QAction::triggered, m_page, [this](bool on) { setClockVisible(on); });
    }
}

void AppSetUpOperations::loadSounds(const QString &soundsFolder)
{
    m_sounds.loadSounds(soundsFolder);
}

void AppSetUpOperations::setUpWsjtDebugBox(std::function<void(bool)> listenerDebug)
{
    m_listenerDebug = std::move(listenerDebug);
    QCheckBox *box = m_page->wsjtDebugCheckBox;
    // The setting can only switch the box on here; a box that is already on stays on when the
    // setting is off.
    if (m_settings.general.wsjtDebug.value())
        box->setChecked(true);
    QObject::connect(box, &QCheckBox::clicked, box, [this](bool on) { setWsjtDebug(on); });
    // The listener learns the starting state from the box, since no click has happened yet to tell
    // it.
    if (m_listenerDebug)
        m_listenerDebug(box->isChecked());
}

void AppSetUpOperations::setWsjtDebug(bool on)
{
    // For a click this changes nothing, but a call from code needs it to bring the box along.
    // setChecked does not send clicked, so there is no loop.
    m_page->wsjtDebugCheckBox->setChecked(on);
    m_settings.general.wsjtDebug.set(on);
    if (m_listenerDebug)
        m_listenerDebug(on);
}

void AppSetUpOperations::setWsjtDebugState(bool on)
{
    const QString state = on ? QStringLiteral("YES") : QStringLiteral("NO");
    // The comparison is with the box and not with the stored setting.
    if (m_page->wsjtDebugCheckBox->isChecked() == on) {
        debugLog(QStringLiteral("setDebugState:WSJT:%1 (already set)").arg(state));
        return;
    }
    debugLog(QStringLiteral("setDebugState:WSJT:%1").arg(state));
    setWsjtDebug(on);
}

void AppSetUpOperations::setUpSpeech()
{
    m_speech.setUpSpeech(m_page->voicesPopUp);
}

void AppSetUpOperations::initUTCClock()
{
    debugLog(QStringLiteral("initUTCClock"));
    QComboBox *fonts = m_page->utcFontPopup;
    loadPopupWithFonts(fonts);
    ClockSettings &clock = m_settings.clock;
    const QString stored = clock.utcClockFont.value();
    const int storedIndex = stored.isEmpty() ? -1 : fonts->findText(stored);
    // A stored font that is not in the list falls back to Helvetica: findText answers -1 for it,
    // so the default's index is looked up instead. If that is -1 too, the pop-up keeps its current
    // entry, and that font is used.
    const int index = storedIndex >= 0 ? storedIndex : fonts->findText(kDefaultClockFont);
    if (index >= 0)
        fonts->setCurrentIndex(index);
    const bool seconds = checkBoxShowing(m_page->includeSecondsButton, clock.utcClockIncludeSeconds);
    const bool local = checkBoxShowing(m_page->includeLocalButton, clock.utcClockIncludeLocal);
    const bool visible = clock.utcPanelVisible.value();
    // An empty pop-up has the index -1, and the clock then gets the default name.
    const QString family = fonts->currentIndex() >= 0 ? fonts->currentText() : kDefaultClockFont;
    m_utcWindowController = std::make_unique<UTC_WindowController>(clock, visible, family, seconds, local);
    // The box and the menu item show what the clock reports and not the stored wish.
    m_page->showUTCClockButton->setChecked(m_utcWindowController->visibility());
    if (m_showClockAction)
        m_showClockAction->setChecked(m_utcWindowController->visibility());
    connectClockControls();
}

// Each control stores its value and hands it to the clock.
void AppSetUpOperations::connectClockControls()
{
    UTC_WindowController *clock = m_utcWindowController.get();
    ClockAndSpeechPage *page = m_page;
    // The clock is the context of these connections, so they end with it. Calling initUTCClock()
    // again replaces the clock and does not leave each control connected twice.
    QObject::connect(page->utcFontPopup, &QComboBox::textActivated, clock,
                     [this](const QString &title) { clockFontChanged(title); });
    QObject::connect(page->includeSecondsButton, &QCheckBox::clicked, clock,
                     [this](bool on) { includeSecondsChanged(on); });
    QObject::connect(page->includeLocalButton, &QCheckBox::clicked, clock, [this](bool on) { includeLocalChanged(on); });
    QObject::connect(page->showUTCClockButton, &QCheckBox::clicked, clock, [this](bool on) { setClockVisible(on); });
    QAction *action = m_showClockAction;
    // This is the way back: when the clock reports a change of visibility, whatever caused it, the
    // box and the menu item follow.
    QObject::connect(clock, &UTC_WindowController::visibilityChanged, page, [page, action](bool visible) {
        page->showUTCClockButton->setChecked(visible);
        if (action)
            action->setChecked(visible);
    });
}

void AppSetUpOperations::setClockVisible(bool visible)
{
    // Stored even when there is no clock yet; initUTCClock() reads the value when it creates one.
    m_settings.clock.utcPanelVisible.set(visible);
    if (m_utcWindowController)
        m_utcWindowController->setVisibility(visible);
}

void AppSetUpOperations::startClock() { setClockVisible(true); }

void AppSetUpOperations::includeSecondsChanged(bool includeSeconds)
{
    m_settings.clock.utcClockIncludeSeconds.set(includeSeconds);
    // Showing the clock also stores it as visible. Unticking the seconds while the clock is hidden
    // therefore brings it up and sets utcPanelVisible to true.
    startClock();
    if (m_utcWindowController)
        m_utcWindowController->includeSecondsChanged(includeSeconds);
}

void AppSetUpOperations::includeLocalChanged(bool includeLocal)
{
    m_settings.clock.utcClockIncludeLocal.set(includeLocal);
    startClock();
    if (m_utcWindowController)
        m_utcWindowController->includeLocalChanged(includeLocal);
}

void AppSetUpOperations::clockFontChanged(const QString &title)
{
    m_settings.clock.utcClockFont.set(title);
    startClock();
    // The stored empty title leads to the same font on the next start, because initUTCClock()
    // treats it as not found and looks up Helvetica.
    if (m_utcWindowController)
        m_utcWindowController->clockFontChanged(title.isEmpty() ? kDefaultClockFont : title);
}

