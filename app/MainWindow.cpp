#include "app/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// At most this part of the split view goes to the entry panel at first.
constexpr double maximumEntryShare = 0.5;
// The column beside the tabs: the pictures' width and a margin.
constexpr int sideColumnWidth = 220;
// What a window manager's title bar takes above the window.
constexpr int titleBarAllowance = 30;

} // namespace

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
    // Under the entry panel: the tabs, and beside them a column that shows
    // once a panel joins it.
    auto *lower = new QWidget(m_splitter);
    auto *lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_tabs, 1);
    m_sideColumn = new QWidget(lower);
    m_sideColumn->setObjectName(QStringLiteral("main_side_column"));
    m_sideLayout = new QVBoxLayout(m_sideColumn);
    m_sideLayout->setContentsMargins(0, 4, 4, 0);
    // Narrow: the tabs keep the width; its tables scroll within it.
    m_sideColumn->setMaximumWidth(sideColumnWidth);
    m_sideColumn->hide();
    lowerLayout->addWidget(m_sideColumn);
    m_splitter->addWidget(lower);
    setCentralWidget(m_splitter);
    buildMenus();

    // The toolbar stands at the menu bar's right end: on a laptop screen the
    // row it would take is the log table's.
    m_toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolbar->setObjectName(QStringLiteral("main_toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    menuBar()->setCornerWidget(m_toolbar, Qt::TopRightCorner);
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
    m_dataFileNotice = new QLabel(this);
    m_dataFileNotice->setObjectName(QStringLiteral("data_file_notice"));
    m_dataFileNotice->hide();
    statusBar()->addPermanentWidget(m_dataFileNotice);
    statusBar()->addPermanentWidget(m_myCallSignTextField);
    statusBar()->addPermanentWidget(m_versionField);
    statusBar()->addPermanentWidget(m_prefsGearButton);
    resize(openingSize());
}

// The built-in size, or the screen's room less a title bar where that is smaller.
QSize MainWindow::openingSize() const
{
    const QSize builtIn(1280, 900);
    const QScreen *shownOn = screen();
    if (!shownOn)
        return builtIn;
    const QSize room = shownOn->availableGeometry().size() - QSize(0, titleBarAllowance);
    return builtIn.boundedTo(room);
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
    m_entryPanel = panel;
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
}

void MainWindow::setStationPicturePanel(QWidget *panel)
{
    m_sideLayout->insertWidget(0, panel);
    m_sideColumn->show();
}

void MainWindow::setRadioRotorView(QWidget *view)
{
    if (m_sideLayout->indexOf(view) >= 0)
        return;
    // It takes the height the tabs leave; its first rows (the rotor's
    // switch) stay in view on a screen a panel makes shorter still.
    view->setSizePolicy(view->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    m_sideLayout->addWidget(view, 1);
    m_sideColumn->show();
}

QByteArray MainWindow::splitterState() const { return m_splitter->saveState(); }

bool MainWindow::restoreSplitterState(const QByteArray &state)
{
    if (!state.isEmpty() && m_splitter->restoreState(state))
        m_dividerPlaced = true;
    return m_dividerPlaced;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_dividerPlaced)
        placeDividerForTheLog();
}

// The operator types every contact into the panel and reads the log table
// below it: on a laptop screen the panel shows whole and the table keeps the
// rest.
void MainWindow::placeDividerForTheLog()
{
    m_dividerPlaced = true;
    if (!m_entryPanel)
        return;
    const int total = m_splitter->height();
    const int entry = std::min(m_entryPanel->sizeHint().height(), int(total * maximumEntryShare));
    m_splitter->setSizes({entry, total - entry});
}

void MainWindow::setStatusText(const QString &text) { m_statusLine->setText(text); }

void MainWindow::addDataFileNotice(const QString &text)
{
    QStringList notices = m_dataFileNotice->text().isEmpty() ? QStringList()
                                                              : m_dataFileNotice->text().split(QStringLiteral(" · "));
    if (notices.contains(text))
        return;
    notices.append(text);
    m_dataFileNotice->setText(notices.join(QStringLiteral(" · ")));
    m_dataFileNotice->show();
}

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
