#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_splitter(new QSplitter(Qt::Vertical, this))
    , m_tabs(new QTabWidget(m_splitter))
    , m_statusLine(new QLabel(this))
    , m_versionField(new QLabel(this))
    , m_myCallSignTextField(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Vellumar"));
    setObjectName(QStringLiteral("main_window"));
    m_tabs->setObjectName(QStringLiteral("main_tab_view"));
    m_splitter->setObjectName(QStringLiteral("main_split_view"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_tabs);
    setCentralWidget(m_splitter);
    buildMenus();

    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("main_toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->addAction(m_preferencesAction);

    m_prefsGearButton = new QToolButton(this);
    m_prefsGearButton->setObjectName(QStringLiteral("prefs_gear_button"));
    m_prefsGearButton->setText(QStringLiteral("\u2699"));
    m_prefsGearButton->setToolTip(QStringLiteral("Preferences"));
    m_prefsGearButton->setAutoRaise(true);
    connect(m_prefsGearButton, &QToolButton::clicked, m_preferencesAction, &QAction::trigger);
    statusBar()->addWidget(m_statusLine, 1);
    m_versionField->setObjectName(QStringLiteral("vlmr_version"));
    m_myCallSignTextField->setObjectName(QStringLiteral("my_call_sign"));
    statusBar()->addPermanentWidget(m_myCallSignTextField);
    statusBar()->addPermanentWidget(m_versionField);
    statusBar()->addPermanentWidget(m_prefsGearButton);
    resize(1100, 720);
}

void MainWindow::buildMenus()
{
    QMenu *application = menuBar()->addMenu(QStringLiteral("&Vellumar"));
    m_preferencesAction = application->addAction(QStringLiteral("Preferences..."));
    m_preferencesAction->setShortcut(QKeySequence::Preferences);
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    application->addSeparator();
    m_checkForUpdatesAction = application->addAction(QStringLiteral("Check for Updates..."));
    m_updateInternetFilesAction = application->addAction(QStringLiteral("Update Internet Files..."));
    m_downloadApplicationAction = application->addAction(QStringLiteral("Download Vellumar..."));
    m_deleteOldQSLImagesAction = application->addAction(QStringLiteral("Delete Old QSL Images..."));
    application->addSeparator();
    m_quitAction = application->addAction(QStringLiteral("Quit Vellumar"));
    m_quitAction->setShortcut(QKeySequence::Quit);
    m_quitAction->setMenuRole(QAction::QuitRole);

    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("file_menu"));
    QMenu *edit = m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("edit_menu"));
    m_undoAction = edit->addAction(QStringLiteral("Undo"));
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_undoAction->setEnabled(false);
    m_redoAction = edit->addAction(QStringLiteral("Redo"));
    m_redoAction->setShortcut(QKeySequence::Redo);
    m_redoAction->setEnabled(false);

    // The log's commands on the Logbook table's contacts (the online logbooks).
    m_logMenu = menuBar()->addMenu(QStringLiteral("&Log"));
    m_logMenu->setObjectName(QStringLiteral("logMenu"));

    QMenu *view = m_viewMenu = menuBar()->addMenu(QStringLiteral("V&iew"));
    m_toggleToolbarAction = view->addAction(QStringLiteral("Hide Toolbar"));
    m_stationLocationsAction = view->addAction(QStringLiteral("Station Locations..."));
    m_stationLocationsAction->setObjectName(QStringLiteral("stationLocationsAction"));

    m_mapMenu = menuBar()->addMenu(QStringLiteral("&Map"));
    m_mapMenu->setObjectName(QStringLiteral("mapMenu"));
    m_windowsMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    m_windowsMenu->setObjectName(QStringLiteral("windowsMenu"));
    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
}

void MainWindow::setEntryPanel(QWidget *panel)
{
    m_splitter->insertWidget(0, panel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
}

void MainWindow::setStatusText(const QString &text) { m_statusLine->setText(text); }

QString MainWindow::statusText() const { return m_statusLine->text(); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void MainWindow::setMyCallSign(const QString &callSign)
{
    m_myCallSignTextField->setText(callSign);
}

void MainWindow::setVersionText(const QString &text)
{
    m_versionField->setText(text);
}

void MainWindow::adjustForToolbar()
{
    const bool toolbarVisible = !m_toolbar->isHidden();
    m_toggleToolbarAction->setText(toolbarVisible ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"));
    m_prefsGearButton->setHidden(toolbarVisible);
}

void MainWindow::toggleToolbar()
{
    m_toolbar->setHidden(!m_toolbar->isHidden());
}
