/*
 * Moves the log, maps and bands panels out of their main-window pages into top-level windows and
 * back again. A detach starts from a menu item or a saved state, passes a guard on the panel's
 * active flag, then hands the live panel widget to a window while a picture or a line of text
 * fills the emptied page. Attaching reverses this, whether it is asked for from the menu or by
 * closing the window. One panel number indexes the table rows, the per-panel parts and the tab
 * pages alike, so their orders must agree. Float preferences and the program's activation decide
 * whether a window stays on top, and the log's width decides which of its search fields show.
 */
#include "app/DetachedWindows.h"

#include "app/ControllerSet.h"
#include "app/GeneralSettings.h"
#include "app/MainTabs.h"
#include "app/ViewSettings.h"
#include "log/window/LogTablePanel.h"
#include "maps/NullMapsControl.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/views/NullBandsControl.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <climits>

namespace {

// One panel's fixed texts, object names and settings. The last two entries are pointers to
// members, so a row names a setting without holding it, and the value is reached through the
// ViewSettings instance at the time of use.
struct DetachedPanelRow
{
    const char *placeKeeperImage;
    const char *windowTitle;
    const char *detachTitle;
    const char *attachTitle;
    const char *detachName;
    const char *attachName;
    const char *windowName;
    Setting<bool> ViewSettings::*displayKey;
    Setting<QByteArray> ViewSettings::*frame;
};

// The row order is the panel number: log, maps, bands. The menu array in createMenuItems follows
// the same order, so moving a row here means moving its menu there too.
const DetachedPanelRow detachedPanelRows[DetachedWindows::PanelCount] = {
    {"log.png", "Log (Detached)", "Detach Log", "Attach Log", "logMenuDetachLogMenuItem", "logMenuAttachLogMenuItem",
     "detachedLogWindow", &ViewSettings::displayDetachedLog, &ViewSettings::detachedLogWindowFrame},
    {"maps.png", "Maps (Detached)", "Detach Maps", "Attach Maps", "mapMenuDetachMapMenuItem",
     "mapMenuAttachMapMenuItem", "detachedMapWindow", &ViewSettings::displayDetachedMap,
     &ViewSettings::detachedMapWindowFrame},
    {"bands.png", "Bands (Detached)", "Detach Bands", "Attach Bands", "viewMenuDetachBandsMenuItem",
     "viewMenuAttachBandsMenuItem", "detachedBandsWindow", &ViewSettings::displayDetachedBands,
     &ViewSettings::detachedBandsWindowFrame},
};

} // namespace

// A detached panel's window: its close box attaches the panel again, its
// size changes reach the owner.
class DetachedWindows::Window : public QWidget
{
public:
    Window(DetachedWindows &owner, int panel, QWidget *parent)
        : QWidget(parent, Qt::Window)
        , m_owner(owner)
        , m_panel(panel)
    {
        // enterDetachedWindowMode adds the panel through window->layout() without a check, so the
        // layout has to exist from construction on. Zero margins let the panel fill the whole
        // window.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        // Passing false leaves the display setting as it was; only the Attach menu item clears it.
        // The window is hidden rather than deleted, so a later detach finds it again.
        m_owner.exitDetachedMode(m_panel, false);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_owner.windowDidResize(this);
    }

private:
    DetachedWindows &m_owner;
    int m_panel;
};

// What one panel keeps between detaching and attaching. Window and place keeper are children of
// other widgets and can be destroyed with them, so they sit in QPointers that turn null by
// themselves.
struct DetachedWindows::PanelParts
{
    QPointer<Window> window;
    QPointer<QWidget> placeKeeper;
    QAction *detach = nullptr;
    QAction *attach = nullptr;
    // Exists only while the panel is detached, and belongs to the Windows menu. The plain pointer
    // must be reset when the item is removed, because a null here is what lets the next detach add
    // a new one.
    QAction *windowsItem = nullptr;
};

const char *const DetachedWindows::unconfirmedSearchButtonName = "log_unconfirmed_search_button";
const char *const DetachedWindows::countrySearchFieldName = "log_country_search_field";
const char *const DetachedWindows::modeSearchFieldName = "log_mode_search_field";
const char *const DetachedWindows::bandSearchFieldName = "log_band_search_field";

const std::array<const char *, 5> &DetachedWindows::logAwardFieldNames()
{
    return LogTablePanel::awardSummaryFieldNames();
}

// Fields drop out in steps as the width shrinks, and each limit is exclusive. At 700 the award
// fields, the unconfirmed button and the country search are hidden, while mode and band searches
// stay; at exactly 832 nothing is hidden.
DetachedWindows::NarrowLogFields DetachedWindows::narrowLogFieldsHidden(int width)
{
    NarrowLogFields hidden;
    hidden.awardsAndUnconfirmed = width < 832;
    hidden.countrySearch = width < 708;
    hidden.modeSearch = width < 612;
    hidden.bandSearch = width < 514;
    return hidden;
}

DetachedWindows::DetachedWindows(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_parts(std::make_unique<std::array<PanelParts, PanelCount>>())
{
    createMenuItems();
    GeneralSettings &general = *m_services.general;
    // The signal reports every key of the group, so keys not listed here fall through without
    // effect. The value is read back from the setting, as the signal carries only the key.
    connect(&general, &SettingsGroup::changed, this, [this, &general](const QString &key) {
        if (key == general.floatWhenLogDetached.key())
            floatWhenLogDetachedChanged(general.floatWhenLogDetached.value());
        else if (key == general.floatWhenBandsDetached.key())
            floatWhenBandsDetachedChanged(general.floatWhenBandsDetached.value());
        else if (key == general.floatWhenMapDetached.key())
            floatWhenMapDetachedChanged(general.floatWhenMapDetached.value());
        else if (key == general.floatMapWithinApp.key())
            floatWhithinAppChanged(general.floatMapWithinApp.value());
        else if (key == general.allowSplitView.key())
            allowSplitViewCheckBoxChanged(general.allowSplitView.value());
    });
    if (m_services.mainWindow)
        m_services.mainWindow->installEventFilter(this);
}

// The main window may be gone already; its event filter goes with this object.
DetachedWindows::~DetachedWindows() = default;

// Runs once, from the constructor. The actions are children of this object and are made even when
// a menu is null; they are then simply in no menu but still reachable through detachItem and
// attachItem.
void DetachedWindows::createMenuItems()
{
    QMenu *menus[PanelCount] = {m_services.logMenu, m_services.mapMenu, m_services.viewMenu};
    for (int panel = 0; panel < PanelCount; ++panel) {
        const DetachedPanelRow &row = detachedPanelRows[panel];
        PanelParts &parts = (*m_parts)[panel];
        parts.detach = new QAction(QString::fromLatin1(row.detachTitle), this);
        parts.detach->setObjectName(QString::fromLatin1(row.detachName));
        parts.attach = new QAction(QString::fromLatin1(row.attachTitle), this);
        parts.attach->setObjectName(QString::fromLatin1(row.attachName));
        // Panels start out attached, so only Detach is offered at first. setPanelItems then keeps
        // exactly one of the pair enabled.
        parts.attach->setEnabled(false);
        // The panel number is captured by value; a reference to the loop variable would dangle by
        // the time the action is triggered.
        connect(parts.detach, &QAction::triggered, this, [this, panel] { enterDetachedMode(panel); });
        connect(parts.attach, &QAction::triggered, this, [this, panel] { exitDetachedMode(panel, true); });
        if (menus[panel]) {
            menus[panel]->addSeparator();
            menus[panel]->addAction(parts.detach);
            menus[panel]->addAction(parts.attach);
        }
    }
    m_enterFullScreenMapItem = new QAction(QStringLiteral("Enter Full Screen Map"), this);
    m_enterFullScreenMapItem->setObjectName(QStringLiteral("mapMenuEnterFullScreenMenuItem"));
    m_enterFullScreenMapItem->setEnabled(false);
    m_exitFullScreenMapItem = new QAction(QStringLiteral("Exit Full Screen Map"), this);
    m_exitFullScreenMapItem->setObjectName(QStringLiteral("mapMenuExitFullScreenMenuItem"));
    m_exitFullScreenMapItem->setEnabled(false);
    connect(m_enterFullScreenMapItem, &QAction::triggered, this, &DetachedWindows::enterFullScreenMapMode);
    connect(m_exitFullScreenMapItem, &QAction::triggered, this, &DetachedWindows::exitFullScreenMapMode);
    m_lionFullScreenMenuItem = new QAction(QStringLiteral("Enter Full Screen"), this);
    m_lionFullScreenMenuItem->setObjectName(QStringLiteral("lionFullScreenMenuItem"));
    connect(m_lionFullScreenMenuItem, &QAction::triggered, this, &DetachedWindows::toggleFullScreen);
    if (m_services.mapMenu) {
        m_services.mapMenu->addAction(m_enterFullScreenMapItem);
        m_services.mapMenu->addAction(m_exitFullScreenMapItem);
    }
    if (m_services.viewMenu)
        m_services.viewMenu->addAction(m_lionFullScreenMenuItem);
}

// Answers null for a number out of range, and also for a panel never detached, since windows are
// made on first use. The four accessors below use at(), which throws std::out_of_range instead.
QWidget *DetachedWindows::detachedWindow(int panel) const
{
    return panel >= 0 && panel < PanelCount ? (*m_parts)[panel].window.data() : nullptr;
}

QAction *DetachedWindows::detachItem(int panel) const { return (*m_parts).at(panel).detach; }
QAction *DetachedWindows::attachItem(int panel) const { return (*m_parts).at(panel).attach; }
QAction *DetachedWindows::windowsMenuItem(int panel) const { return (*m_parts).at(panel).windowsItem; }
QWidget *DetachedWindows::placeKeeper(int panel) const { return (*m_parts).at(panel).placeKeeper.data(); }

// Creates the window on the first detach and returns the same one afterwards, so the stored frame
// is read only at creation. The number is not checked here; callers have done that.
DetachedWindows::Window *DetachedWindows::windowFor(int panel)
{
    PanelParts &parts = (*m_parts)[panel];
    if (!parts.window) {
        const DetachedPanelRow &row = detachedPanelRows[panel];
        parts.window = new Window(*this, panel, m_services.mainWindow);
        parts.window->setObjectName(QString::fromLatin1(row.windowName));
        parts.window->setWindowTitle(QString::fromLatin1(row.windowTitle));
        const QByteArray frame = (m_services.views->*row.frame).value();
        // An empty frame means none is stored, and restoreGeometry returns false for data it
        // cannot use. Both cases end in the default 900 by 600.
        if (frame.isEmpty() || !parts.window->restoreGeometry(frame))
            parts.window->resize(900, 600);
    }
    return parts.window;
}

// ---- DetachedWindowsControl ----

void DetachedWindows::saveDetachedWindowFrames()
{
    for (int panel = 0; panel < PanelCount; ++panel) {
        const PanelParts &parts = (*m_parts)[panel];
        // A hidden window is skipped, so the frame stored for it earlier stays in place.
        if (parts.window && parts.window->isVisible())
            (m_services.views->*detachedPanelRows[panel].frame).set(parts.window->saveGeometry());
    }
}

// With detached false no widget is moved: only the menu items are set to the attached state.
// Returning a panel to its page is the work of exitDetachedMode.
void DetachedWindows::handleDetachedPanel(int panel, bool detached)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    if (detached)
        enterDetachedMode(panel);
    else
        setPanelItems(panel, false);
}

// ---- Detach and attach ----

void DetachedWindows::enterDetachedMode(int panel)
{
    if (panel < 0 || panel >= PanelCount || m_services.panelActive(panel))
        return;
    enterDetachedWindowMode(panel);
    // The detach can give up early when the panel or its page is missing. The active flag is set
    // only once the window is really visible, otherwise a later attempt would be refused by the
    // guard above.
    if (!(*m_parts)[panel].window || !(*m_parts)[panel].window->isVisible())
        return;
    m_services.setPanelActive(panel, true);
    // The panel has just moved to a window of another width, so the fields are fitted to it at
    // once instead of waiting for the next resize.
    if (panel == LogPanel)
        adjustDetachedLogWindow();
}

void DetachedWindows::exitDetachedMode(int panel, bool fromMenu)
{
    if (panel < 0 || panel >= PanelCount)
        return;
    // The flag is cleared before the panel is moved back, so a second call for the same panel does
    // not repeat the move. The display setting is still cleared on a menu request, even when the
    // panel was not active.
    if (m_services.panelActive(panel)) {
        m_services.setPanelActive(panel, false);
        exitDetachedWindowMode(panel);
    }
    if (fromMenu)
        (m_services.views->*detachedPanelRows[panel].displayKey).set(false);
}

void DetachedWindows::setPanelItems(int panel, bool detached)
{
    PanelParts &parts = (*m_parts)[panel];
    parts.detach->setEnabled(!detached);
    parts.attach->setEnabled(detached);
}

// Does the widget work of a detach. The order matters: nothing changes until panel and page are
// both known to exist, and the window is shown before the panel is put into it.
void DetachedWindows::enterDetachedWindowMode(int index)
{
    if (index < 0 || index >= PanelCount)
        return;
    const DetachedPanelRow &row = detachedPanelRows[index];
    QWidget *panelView = m_services.tabs->panelView(index);
    QWidget *content = m_services.tabs->pageContentView(index);
    if (!panelView || !content) {
        debugLog(QStringLiteral("enterDetachedWindowMode:no panel for page %1").arg(index));
        return;
    }
    Window *window = windowFor(index);
    setPanelItems(index, true);
    if (index == MapsPanel) {
        m_enterFullScreenMapItem->setEnabled(false);
        m_exitFullScreenMapItem->setEnabled(false);
    }
    // Set before show(), so a new window gets its stay-on-top flag when its native window is first
    // created.
    applyLevel(index);
    window->show();
    window->raise();
    PanelParts &parts = (*m_parts)[index];
    if (m_services.windowsMenu && !parts.windowsItem) {
        parts.windowsItem = m_services.windowsMenu->addAction(QString::fromLatin1(row.windowTitle));
        // The window is the connection's context object, so the connection ends with the window
        // and the captured pointer is not used after that.
        connect(parts.windowsItem, &QAction::triggered, window, [window] {
            window->show();
            window->raise();
            window->activateWindow();
        });
    }
    // Adding the panel to this layout gives it a new parent, which takes it out of its page. Qt
    // hides a widget when its parent changes, hence the explicit show().
    window->layout()->addWidget(panelView);
    panelView->show();
    // A keeper left from an earlier detach is reused. Attaching only hid it and took it out of the
    // page's layout, so it is added again here each time.
    if (!parts.placeKeeper)
        parts.placeKeeper = makePlaceKeeper(index, content);
    content->layout()->addWidget(parts.placeKeeper);
    parts.placeKeeper->show();
    if (index == MapsPanel)
        window->setMouseTracking(m_services.tabs->getMapTabIndex() != MainTabs::WebMap);
    if (index == BandsPanel)
        window->setMouseTracking(true);
    (m_services.views->*row.displayKey).set(true);
    if (index == BandsPanel)
        orNull<NullBandsControl>(m_services.controllers->bands).setNeedsDisplay();
}

// The page's picture, stretched to the page; without the picture a line
// says where the panel went.
QWidget *DetachedWindows::makePlaceKeeper(int panel, QWidget *content)
{
    const DetachedPanelRow &row = detachedPanelRows[panel];
    auto *keeper = new QLabel(content);
    keeper->setObjectName(QStringLiteral("place_keeper_%1").arg(panel));
    // Ignored makes the layout disregard the label's size hint. Without it a large picture would
    // force the page, and with it the main window, to at least its own size.
    keeper->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    const QString path = m_services.placeKeeperFolder + QLatin1Char('/') + QLatin1String(row.placeKeeperImage);
    const QPixmap picture(path);
    if (picture.isNull()) {
        debugLog(QStringLiteral("enterDetachedWindowMode:place-keeper picture missing or unreadable:[%1]").arg(path));
        keeper->setAlignment(Qt::AlignCenter);
        // The first word of the window title names the panel: "Maps (Detached)" gives "Maps is
        // shown in its own window."
        keeper->setText(QStringLiteral("%1 is shown in its own window.")
                            .arg(QString::fromLatin1(row.windowTitle).section(QLatin1Char(' '), 0, 0)));
    } else {
        keeper->setPixmap(picture);
        keeper->setScaledContents(true);
    }
    return keeper;
}

void DetachedWindows::exitDetachedWindowMode(int index)
{
    if (index < 0 || index >= PanelCount)
        return;
    MainTabs &tabs = *m_services.tabs;
    const int rememberedPage = tabs.getMainTabIndex();
    // The panel's own page is brought to the front while the panel is put back. The page the user
    // was on is remembered above and selected again as the last step.
    tabs.setMainTab(index);
    PanelParts &parts = (*m_parts)[index];
    if (parts.window)
        parts.window->hide();
    setPanelItems(index, false);
    if (parts.windowsItem) {
        if (m_services.windowsMenu)
            m_services.windowsMenu->removeAction(parts.windowsItem);
        // Removed from the menu at once but deleted later, from the event loop, so the action is
        // not destroyed inside a signal or event still being handled.
        parts.windowsItem->deleteLater();
        parts.windowsItem = nullptr;
    }
    MapsControl &maps = orNull<NullMapsControl>(m_services.controllers->maps);
    if (index == MapsPanel) {
        maps.setMapStatusFieldVisible(true);
        m_enterFullScreenMapItem->setEnabled(true);
        m_exitFullScreenMapItem->setEnabled(false);
    }
    QWidget *content = tabs.pageContentView(index);
    if (QWidget *panelView = tabs.panelView(index); panelView && content) {
        content->layout()->addWidget(panelView);
        panelView->show();
    }
    if (parts.placeKeeper) {
        parts.placeKeeper->hide();
        if (content)
            content->layout()->removeWidget(parts.placeKeeper);
    }
    // The widest possible width is below none of the limits, so every field that a narrow window
    // had hidden is visible again in the main window.
    if (index == LogPanel)
        showLogFields(INT_MAX);
    if (index == BandsPanel)
        orNull<NullBandsControl>(m_services.controllers->bands).setNeedsDisplay();
    tabs.setMainTab(rememberedPage);
}

// Attach is disabled whatever the argument, so this suits a state in which no panel is detached.
void DetachedWindows::enableAllDeatchedMenus(bool enabled)
{
    for (PanelParts &parts : *m_parts) {
        parts.detach->setEnabled(enabled);
        parts.attach->setEnabled(false);
    }
}

void DetachedWindows::adjustDetachedLogWindow()
{
    const PanelParts &parts = (*m_parts)[LogPanel];
    // Without a window the width counts as 0, which is under every limit and hides all the
    // optional fields.
    showLogFields(parts.window ? parts.window->width() : 0);
}

void DetachedWindows::showLogFields(int width)
{
    QWidget *log = m_services.tabs->panelView(LogPanel);
    if (!log)
        return;
    const NarrowLogFields hidden = narrowLogFieldsHidden(width);
    const auto setHidden = [log](const char *name, bool hide) {
        // The search goes through all descendants of the log panel by object name. A name that is
        // not found is passed over, so renaming a field silently ends its hiding.
        if (QWidget *field = log->findChild<QWidget *>(QLatin1String(name)))
            field->setHidden(hide);
    };
    for (const char *name : logAwardFieldNames())
        setHidden(name, hidden.awardsAndUnconfirmed);
    setHidden(unconfirmedSearchButtonName, hidden.awardsAndUnconfirmed);
    setHidden(countrySearchFieldName, hidden.countrySearch);
    setHidden(modeSearchFieldName, hidden.modeSearch);
    setHidden(bandSearchFieldName, hidden.bandSearch);
}

// ---- Window preferences ----

bool DetachedWindows::panelFloats(int panel) const
{
    const GeneralSettings &general = *m_services.general;
    switch (panel) {
    case LogPanel:
        return general.floatWhenLogDetached.value();
    case BandsPanel:
        return general.floatWhenBandsDetached.value();
    case MapsPanel:
        return general.floatWhenMapDetached.value()
               || (m_services.applicationActive && m_services.applicationActive()
                   && general.floatMapWithinApp.value());
    default:
        return false;
    }
}

void DetachedWindows::applyLevel(int panel)
{
    if (QWidget *window = (*m_parts)[panel].window)
        setWindowFloating(window, panelFloats(panel));
}

void DetachedWindows::setWindowFloating(QWidget *window, bool floating)
{
    if (!window)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, floating);
    // Unchanged flags end here, so the repeated calls on each activation change do not touch the
    // native window.
    if (flags == window->windowFlags())
        return;
    // Told to the window system directly: setWindowFlags would re-create a
    // shown window, moving the focus and the program's activation with it.
    window->overrideWindowFlags(flags);
    // A window not yet shown may have no handle. The flags stored on the widget then serve when
    // the native window is created.
    if (QWindow *handle = window->windowHandle())
        handle->setFlags(flags);
}

// Windows have no full-screen split view here: the switch is kept for the
// stored preferences only.
void DetachedWindows::allowSplitViewCheckBoxChanged(bool on)
{
    debugLog(QStringLiteral("allowSplitViewCheckBoxChanged:%1 (no split view on this desktop)")
                 .arg(on ? QStringLiteral("YES") : QStringLiteral("NO")));
}

// The argument is not needed, as applyLevel reads the setting again. If the window was never made,
// applyLevel does nothing and the level is set at the next detach.
void DetachedWindows::floatWhenLogDetachedChanged(bool) { applyLevel(LogPanel); }

void DetachedWindows::floatWhenBandsDetachedChanged(bool) { applyLevel(BandsPanel); }

// The two map preferences exclude each other, so switching this one on switches floating within
// the program off.
void DetachedWindows::floatWhenMapDetachedChanged(bool on)
{
    GeneralSettings &general = *m_services.general;
    if (on)
        general.floatMapWithinApp.set(false);
    setWindowFloating((*m_parts)[MapsPanel].window, on);
    general.floatMapWithinApp.set(general.floatMapWithinApp.value());
    general.floatWhenMapDetached.set(on);
}

// The level follows at the next change of the program's activation.
void DetachedWindows::floatWhithinAppChanged(bool on)
{
    GeneralSettings &general = *m_services.general;
    if (on)
        general.floatWhenMapDetached.set(false);
    general.floatWhenMapDetached.set(general.floatWhenMapDetached.value());
    general.floatMapWithinApp.set(on);
}

void DetachedWindows::applicationDidBecomeActive()
{
    const GeneralSettings &general = *m_services.general;
    // A map that always floats keeps its level whether the program is active or not, so activation
    // changes leave it alone here and in applicationWillResignActive.
    if (general.floatWhenMapDetached.value())
        return;
    setWindowFloating((*m_parts)[MapsPanel].window,
                      general.floatMapWithinApp.value() && m_services.panelActive(MapsPanel));
}

void DetachedWindows::applicationWillResignActive()
{
    const GeneralSettings &general = *m_services.general;
    if (general.floatWhenMapDetached.value())
        return;
    QWidget *window = (*m_parts)[MapsPanel].window;
    // The stay-on-top level would keep the map above other programs' windows, so it is dropped
    // when this program loses activation. applicationDidBecomeActive gives it back.
    setWindowFloating(window, false);
    if (window && general.floatMapWithinApp.value() && m_services.panelActive(MapsPanel))
        window->raise();
}
