/*
 * Puts "spot this station" into the Log menu and the entry panel. The menu items and the button
 * all end in SpotComposer::composeSpot, and the composer asks this object for the cluster, the
 * split and the selected contact.
 */
#include "app/AppSpotPosting.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "log/window/LogTablePanel.h"
#include "app/MainWindow.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/entry/SpotComposer.h"
#include "log/entry/SpotWindow.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

// The entry panel and its lookup controller must exist first; otherwise nothing is made and the
// accessors return null. A missing menu or view only leaves out its own controls.
AppSpotPosting::AppSpotPosting(AppController &app) : m_app(app)
{
    AppEntryPanel *entryPanel = app.entryPanel();
    if (!entryPanel || !entryPanel->lookupController())
        return;
    m_composer = std::make_unique<SpotComposer>(*entryPanel->lookupController(), *this);
    m_window = new SpotWindow(m_composer.get());
    SpotComposer *composer = m_composer.get();
    if (QMenu *logMenu = app.mainWindow() ? app.mainWindow()->logMenu() : nullptr) {
        logMenu->addSeparator();
        m_spotStation = logMenu->addAction(QStringLiteral("Spot Station to DX Cluster..."));
        m_spotStation->setObjectName(QStringLiteral("spotStationMenuItem"));
        // With the composer as context, Qt drops the connection when the composer is destroyed, so
        // a remaining menu item cannot call a dead pointer. The tag 0 stands for the panel's
        // station, and selectedQSOTag below for the log's selected contact.
        QObject::connect(m_spotStation, &QAction::triggered, composer, [composer] { composer->composeSpot(0); });
        m_spotSelected = logMenu->addAction(QStringLiteral("Spot Selected QSO to DX Cluster..."));
        m_spotSelected->setObjectName(QStringLiteral("spotSelectedQSOMenuItem"));
        QObject::connect(m_spotSelected, &QAction::triggered, composer,
                         [composer] { composer->composeSpot(SpotComposer::selectedQSOTag); });
    }
    if (EntryPanelView *view = entryPanel->view()) {
        m_spotButton = new QPushButton(QStringLiteral("Spot"));
        m_spotButton->setObjectName(QStringLiteral("spotButton"));
        m_spotButton->setToolTip(QStringLiteral("Spot the station to the DX cluster"));
        EntryPanelView::applyCommandButtonLook(m_spotButton, false);
        view->addCommandWidget(m_spotButton);
        QObject::connect(m_spotButton, &QPushButton::clicked, composer, [composer] { composer->composeSpot(0); });
    }
}

// The window holds a pointer to the composer, so it goes here, before the composer member does.
// The QPointers are null for controls their menu or view has already deleted, which makes those
// deletes harmless.
AppSpotPosting::~AppSpotPosting()
{
    delete m_window;
    delete m_spotButton.data();
    delete m_spotStation.data();
    delete m_spotSelected.data();
}

bool AppSpotPosting::loggedInToCluster() const { return m_app.loggedInToCluster(); }
double AppSpotPosting::getSplitKhz() const { return m_app.getSplitKhz(); }
void AppSpotPosting::sendClusterSpot(const QString &line) { m_app.sendClusterSpot(line); }

QSORecord AppSpotPosting::returnFirstSelectedQSO()
{
    // The log commands and their table may each be missing; the composer then gets an empty
    // QSORecord.
    AppLogCommands *commands = m_app.logCommands();
    LogTablePanel *table = commands ? commands->table() : nullptr;
    return table ? table->returnFirstSelectedQSO() : QSORecord();
}
