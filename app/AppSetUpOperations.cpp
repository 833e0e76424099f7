#include "app/AppSetUpOperations.h"

#include "app/ClockAndSpeechPage.h"
#include "app/MainWindow.h"
#include "app/UTC_WindowController.h"
#include "core/widgets/PrefBinding.h"
#include "core/widgets/WindowHelpers.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>

namespace {
const QString kClockFontKey = QStringLiteral("utc_clock_font");
const QString kIncludeSecondsKey = QStringLiteral("utc_clock_include_seconds");
const QString kIncludeLocalKey = QStringLiteral("utc_clock_include_local");
const QString kPanelVisibleKey = QStringLiteral("utc_panel_visible");
const QString kWsjtDebugKey = QStringLiteral("wsjt_debug");
const QString kDefaultClockFont = QStringLiteral("Helvetica");
} // namespace

AppSetUpOperations::AppSetUpOperations()
    : m_page(new ClockAndSpeechPage)
{
}

AppSetUpOperations::~AppSetUpOperations()
{
    m_utcWindowController.reset();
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
    if (Preferences().boolValue(kWsjtDebugKey, false))
        box->setChecked(true);
    QObject::connect(box, &QCheckBox::clicked, box, [this](bool on) { setWsjtDebug(on); });
    if (m_listenerDebug)
        m_listenerDebug(box->isChecked());
}

void AppSetUpOperations::setWsjtDebug(bool on)
{
    m_page->wsjtDebugCheckBox->setChecked(on);
    Preferences().setBool(kWsjtDebugKey, on);
    if (m_listenerDebug)
        m_listenerDebug(on);
}

void AppSetUpOperations::setUpSpeech()
{
    m_speech.setUpSpeech(m_page->voicesPopUp);
    QObject::connect(m_page->voicesPopUp, &QComboBox::textActivated, m_page,
                     [this](const QString &voice) { m_speech.voiceChosen(voice); });
}

void AppSetUpOperations::initUTCClock()
{
    debugLog(QStringLiteral("initUTCClock"));
    QComboBox *fonts = m_page->utcFontPopup;
    loadPopupWithFonts(fonts);
    Preferences preferences;
    const QString stored = preferences.stringValue(kClockFontKey);
    const int storedIndex = stored.isEmpty() ? -1 : fonts->findText(stored);
    const int index = storedIndex >= 0 ? storedIndex : fonts->findText(kDefaultClockFont);
    if (index >= 0)
        fonts->setCurrentIndex(index);
    const bool seconds = setCheckBoxWithPrefAndDefault(m_page->includeSecondsButton, kIncludeSecondsKey, false);
    const bool local = setCheckBoxWithPrefAndDefault(m_page->includeLocalButton, kIncludeLocalKey, false);
    const bool visible = preferences.boolValue(kPanelVisibleKey, false);
    const QString family = fonts->currentIndex() >= 0 ? fonts->currentText() : kDefaultClockFont;
    m_utcWindowController = std::make_unique<UTC_WindowController>(visible, family, seconds, local);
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
    QObject::connect(page->utcFontPopup, &QComboBox::textActivated, clock, [clock](const QString &family) {
        Preferences().setString(kClockFontKey, family);
        clock->clockFontChanged(family);
    });
    QObject::connect(page->includeSecondsButton, &QCheckBox::clicked, clock, [clock](bool on) {
        Preferences().setBool(kIncludeSecondsKey, on);
        clock->includeSecondsChanged(on);
    });
    QObject::connect(page->includeLocalButton, &QCheckBox::clicked, clock, [clock](bool on) {
        Preferences().setBool(kIncludeLocalKey, on);
        clock->includeLocalChanged(on);
    });
    QObject::connect(page->showUTCClockButton, &QCheckBox::clicked, clock, [this](bool on) { setClockVisible(on); });
    QAction *action = m_showClockAction;
    QObject::connect(clock, &UTC_WindowController::visibilityChanged, page, [page, action](bool visible) {
        page->showUTCClockButton->setChecked(visible);
        if (action)
            action->setChecked(visible);
    });
}

void AppSetUpOperations::setClockVisible(bool visible)
{
    Preferences().setBool(kPanelVisibleKey, visible);
    if (m_utcWindowController)
        m_utcWindowController->setVisibility(visible);
}

