#pragma once

#include "app/DetachedWindowsControl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

struct ControllerSet;
class DXSpotObject;
class GeneralSettings;
class MainTabs;
class QAction;
class QLabel;
class QMenu;
class QWidget;
class ViewSettings;

// The log, the maps and the band map taken out of the main window into
// windows of their own, with a picture keeping each one's place; which of
// them floats; the fields a narrow detached log hides; the main window's
// full screen and the menu commands of the maps' own full-screen mode.
// Main thread.
//
// One thing, table-driven: the three windows share every step (detach, keep
// the place, restore, save the frame), so the source stays one file of some
// 620 lines rather than three copies of the same steps.
class DetachedWindows : public QObject, public DetachedWindowsControl
{
    Q_OBJECT

public:
    enum Panel { LogPanel, MapsPanel, BandsPanel, PanelCount };

    struct Services
    {
        MainTabs *tabs = nullptr;
        GeneralSettings *general = nullptr;
        ViewSettings *views = nullptr;
        ControllerSet *controllers = nullptr;
        QWidget *mainWindow = nullptr;
        // The menus the items join: Log, Map, View (bands and full screen), Windows.
        QMenu *logMenu = nullptr;
        QMenu *mapMenu = nullptr;
        QMenu *viewMenu = nullptr;
        QMenu *windowsMenu = nullptr;
        // The folder of the place-keeper pictures ("log.png", "maps.png", "bands.png").
        QString placeKeeperFolder;
        std::function<bool()> applicationActive;
        // The delegate's active flag of each panel.
        std::function<bool(int panel)> panelActive;
        std::function<void(int panel, bool active)> setPanelActive;
        std::function<std::shared_ptr<const DXSpotObject>()> lastSpot;
        std::function<std::shared_ptr<const DXSpotObject>()> stationSpot;
        // The entry panel follows the main window's size.
        std::function<void()> mainWindowResized;
    };

    // The log window's fields hidden below each width of the detached log.
    struct NarrowLogFields
    {
        bool awardsAndUnconfirmed = false;
        bool countrySearch = false;
        bool modeSearch = false;
        bool bandSearch = false;
    };
    static NarrowLogFields narrowLogFieldsHidden(int width);
    // The object names of those fields in the log window.
    static const std::array<const char *, 5> &logAwardFieldNames();
    static const char *const unconfirmedSearchButtonName;
    static const char *const countrySearchFieldName;
    static const char *const modeSearchFieldName;
    static const char *const bandSearchFieldName;

    explicit DetachedWindows(Services services, QObject *parent = nullptr);
    ~DetachedWindows() override;

    // ---- DetachedWindowsControl ----
    void saveDetachedWindowFrames() override;
    void handleDetachedPanel(int panel, bool detached) override;

    // ---- Detach and attach ----
    void enterDetachedLogMode() { enterDetachedMode(LogPanel); }
    void enterDetachedMapMode() { enterDetachedMode(MapsPanel); }
    void enterDetachedBandsMode() { enterDetachedMode(BandsPanel); }
    // fromMenu: the attach command (stores NO); else the close box or the
    // program (the key stays).
    void exitDetachedLogMode(bool fromMenu) { exitDetachedMode(LogPanel, fromMenu); }
    void exitDetachedMapMode(bool fromMenu) { exitDetachedMode(MapsPanel, fromMenu); }
    void exitDetachedBandsMode(bool fromMenu) { exitDetachedMode(BandsPanel, fromMenu); }
    void enterDetachedMode(int panel);
    void exitDetachedMode(int panel, bool fromMenu);
    void enterDetachedWindowMode(int index);
    void exitDetachedWindowMode(int index);
    void enableAllDeatchedMenus(bool enabled);
    void adjustDetachedLogWindow();

    // ---- Window preferences ----
    void allowSplitViewCheckBoxChanged(bool on);
    void floatWhenLogDetachedChanged(bool on);
    void floatWhenBandsDetachedChanged(bool on);
    void floatWhenMapDetachedChanged(bool on);
    void floatWhithinAppChanged(bool on);
    void applicationDidBecomeActive();
    void applicationWillResignActive();

    // ---- Resizing and full screen ----
    void windowDidResize(QWidget *window);
    void toggleFullScreen();
    void windowDidEnterFullScreen();
    void windowDidExitFullScreen();
    void enterFullScreenMapMode();
    void exitFullScreenMapMode();
    void fullScreenMenu(bool enterEnabled);
    void toggleFullScreenMapMode();
    void enableMapMouseEvents();
    void disableMapMouseEvents();

    // ---- What the menus and tests see ----
    QWidget *detachedWindow(int panel) const;
    QAction *detachItem(int panel) const;
    QAction *attachItem(int panel) const;
    QAction *windowsMenuItem(int panel) const;
    QAction *enterFullScreenMapItem() const { return m_enterFullScreenMapItem; }
    QAction *exitFullScreenMapItem() const { return m_exitFullScreenMapItem; }
    QAction *lionFullScreenMenuItem() const { return m_lionFullScreenMenuItem; }
    QWidget *placeKeeper(int panel) const;
    bool inFullScreenMode() const { return m_inFullScreenMode; }
    // The window takes the stay-on-top hint, without re-creating a shown window.
    static void setWindowFloating(QWidget *window, bool floating);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Window;
    struct PanelParts;
    void createMenuItems();
    Window *windowFor(int panel);
    void applyLevel(int panel);
    bool panelFloats(int panel) const;
    QWidget *makePlaceKeeper(int panel, QWidget *content);
    void setPanelItems(int panel, bool detached);
    void detachedMapResized(int width);
    void showLogFields(int width);

    Services m_services;
    std::unique_ptr<std::array<PanelParts, PanelCount>> m_parts;
    QAction *m_enterFullScreenMapItem = nullptr;
    QAction *m_exitFullScreenMapItem = nullptr;
    QAction *m_lionFullScreenMenuItem = nullptr;
    bool m_inFullScreenMode = false;
};
