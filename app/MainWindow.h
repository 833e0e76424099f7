#pragma once

#include <QMainWindow>
#include <functional>

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;

// The main window: the tabs of the log, maps and spots, a tool bar, and a
// status line along the bottom that start-up and the heart beat write to.
// The delegate connects the menu actions; the window only shows them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    QTabWidget *mainTabView() const { return m_tabs; }
    QToolBar *toolbar() const { return m_toolbar; }
    // Opens the preferences where the tool bar is hidden.
    QToolButton *prefsGearButton() const { return m_prefsGearButton; }
    QAction *preferencesAction() const { return m_preferencesAction; }
    QAction *toggleToolbarAction() const { return m_toggleToolbarAction; }
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }
    QAction *quitAction() const { return m_quitAction; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdatesAction; }
    QAction *updateInternetFilesAction() const { return m_updateInternetFilesAction; }
    QAction *downloadApplicationAction() const { return m_downloadApplicationAction; }
    QAction *deleteOldQSLImagesAction() const { return m_deleteOldQSLImagesAction; }
    // Opens the station profiles' locations window.
    QAction *stationLocationsAction() const { return m_stationLocationsAction; }
    // The log commands and the other controllers add their items to these.
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *logMenu() const { return m_logMenu; }
    QMenu *mapMenu() const { return m_mapMenu; }
    QMenu *windowsMenu() const { return m_windowsMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // The entry panel stands above the tabs, whichever page they show, with
    // a divider between them the operator moves; it is shown whole.
    void setEntryPanel(QWidget *panel);
    // The column beside the tabs: the station pictures' panel at its top, the
    // radio and rotor tab view under it. Each is placed once.
    void setStationPicturePanel(QWidget *panel);
    void setRadioRotorView(QWidget *view);
    // Where the divider stands, for the next start; a state that does not
    // fit (none stored, another layout) leaves the built-in position.
    QByteArray splitterState() const;
    bool restoreSplitterState(const QByteArray &state);

    void setStatusText(const QString &text);
    // A notice that stays in the status bar for the rest of the run (a data
    // file refused); each file is named once.
    void addDataFileNotice(const QString &text);
    QLabel *dataFileNotice() const { return m_dataFileNotice; }
    QString statusText() const;
    QLabel *versionField() const { return m_versionField; }
    // The station's own call sign.
    QLabel *myCallSignTextField() const { return m_myCallSignTextField; }
    void setMyCallSign(const QString &callSign);
    void setVersionText(const QString &text);
    // The tool bar's menu item names what it would do; the gear button
    // stands in for the tool bar while it is hidden.
    void adjustForToolbar();
    void toggleToolbar();

    // Asked before the window closes: false keeps it open (the program
    // refuses or postpones its end).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

signals:
    // The operator closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenus();
    QSize openingSize() const;
    void placeDividerForTheLog();

    QSplitter *m_splitter;
    QWidget *m_entryPanel = nullptr;
    // Beside the tabs: the pictures and the radio and rotor tab view.
    QWidget *m_sideColumn = nullptr;
    QBoxLayout *m_sideLayout = nullptr;
    // The divider stands where the operator left it, or was placed at the
    // first show.
    bool m_dividerPlaced = false;
    QTabWidget *m_tabs;
    QLabel *m_statusLine;
    QLabel *m_versionField;
    QLabel *m_dataFileNotice;
    QLabel *m_myCallSignTextField;
    std::function<bool()> m_closeGuard;
    QToolBar *m_toolbar = nullptr;
    QToolButton *m_prefsGearButton = nullptr;
    QAction *m_preferencesAction = nullptr;
    QAction *m_toggleToolbarAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_checkForUpdatesAction = nullptr;
    QAction *m_updateInternetFilesAction = nullptr;
    QAction *m_downloadApplicationAction = nullptr;
    QAction *m_deleteOldQSLImagesAction = nullptr;
    QAction *m_stationLocationsAction = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_logMenu = nullptr;
    QMenu *m_mapMenu = nullptr;
    QMenu *m_windowsMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
};
