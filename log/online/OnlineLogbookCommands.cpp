/*
 * Builds the online-logbook part of the Log menu and ties each item to a call on its service's
 * client. addMenuItems runs the helpers service by service; they create the items through addItem
 * and keep the pointers in members. A triggered item that acts on contacts asks for the selection
 * at that moment and passes it on. Before the menu opens, enableLogMenuItems sets the items from
 * the services in use and the selection, working on the stored pointers, so the items have to be
 * added first.
 */
#include "log/online/OnlineLogbookCommands.h"

#include "log/online/AllConfirmations.h"
#include "log/online/ClubLogClient.h"
#include "log/online/EqslClient.h"
#include "log/online/HrdLogClient.h"
#include "log/online/LotwClient.h"
#include "log/online/OnlineLogbooks.h"
#include "log/online/QrzLogbookClient.h"

#include <QAction>
#include <QMenu>

// Clients is a struct of references, so copying it copies no client. The selection function is
// kept and called anew at each use, not evaluated here.
OnlineLogbookCommands::OnlineLogbookCommands(Clients clients, std::function<QSOList()> selectedQSOs,
                                             QObject *parent)
    : QObject(parent)
    , m_clients(clients)
    , m_selectedQSOs(std::move(selectedQSOs))
{
}

OnlineLogbookCommands::~OnlineLogbookCommands() = default;

// The order of the calls is the order of the items in the menu. A null menu adds nothing and
// leaves the item pointers null, which enableLogMenuItems allows for.
void OnlineLogbookCommands::addMenuItems(QMenu *logMenu)
{
    if (!logMenu)
        return;
    addQrzItems(logMenu);
    addClubLogItems(logMenu);
    logMenu->addSeparator();
    addEqslItems(logMenu);
    logMenu->addSeparator();
    addHrdLogItems(logMenu);
    logMenu->addSeparator();
    addLotwItems(logMenu);
    m_allConfirmationsItem = addItem(logMenu, QStringLiteral("All Confirmations"), "allConfirmationsMenuItem",
                                     [this] { m_clients.allConfirmations.allConfirmations(); });
    // Connected after all items exist, because the enabling goes through every service's pointers.
    // aboutToShow comes before the menu is drawn, so the operator sees the fresh state.
    connect(logMenu, &QMenu::aboutToShow, this, &OnlineLogbookCommands::enableLogMenuItems);
    // Sets the state once now, so that it is right before the menu has been opened for the first
    // time.
    enableLogMenuItems();
}

// The menu owns the new action; the members only point to it. The object name lets the item be
// found by name, whatever its title says.
QAction *OnlineLogbookCommands::addItem(QMenu *logMenu, const QString &title, const char *name,
                                        std::function<void()> action)
{
    QAction *item = logMenu->addAction(title);
    item->setObjectName(QLatin1String(name));
    // With this object as the context, Qt drops the connection when it is destroyed, so an item
    // left in the menu cannot call into a dead object.
    connect(item, &QAction::triggered, this, std::move(action));
    return item;
}

void OnlineLogbookCommands::addQrzItems(QMenu *logMenu)
{
    // Capturing this reference by reference is sound after the function returns: the lambda refers
    // to the client itself, which has to outlive the commands, and not to a local. The other
    // helpers rely on the same rule.
    QrzLogbookClient &qrz = m_clients.qrz;
    // The selection is fetched inside the lambda, so the upload gets the contacts selected at the
    // click, not those present when the menu was built.
    m_uploadQRZ = addItem(logMenu, QStringLiteral("Upload Selected QSOs to QRZ Logbook"), "uploadeQRZMenuItem",
                          [this, &qrz] { qrz.uploadSelectedQSOToQRZ(m_selectedQSOs()); });
    m_updateQRZ = addItem(logMenu, QStringLiteral("Update Selected QSOs in QRZ Logbook"), "updateQRZMenuItem",
                          [this, &qrz] { qrz.updateSelectedQSOInQRZ(m_selectedQSOs()); });
    // Confirmations and resets do not work on selected contacts, so their lambdas need only the
    // client.
    m_qrzConfirmations = addItem(logMenu, QStringLiteral("QRZ Logbook Confirmations"), "QRZConfirmationsMenuItem",
                                 [&qrz] { qrz.qrzConfirmations(); });
    m_qrzReset = addItem(logMenu, QStringLiteral("Reset QRZ Logbook Last Report..."), "qrzResetLastReportMenuItem",
                         [&qrz] { qrz.qrzResetLastReport(); });
}

void OnlineLogbookCommands::addClubLogItems(QMenu *logMenu)
{
    ClubLogClient &clubLog = m_clients.clubLog;
    m_uploadClubLog = addItem(logMenu, QStringLiteral("Upload Selected QSOs to Club Log"), "uploadClubLogMenuItem",
                              [this, &clubLog] { clubLog.uploadSelectedQSOsToClubLog(m_selectedQSOs()); });
    m_updateClubLog = addItem(logMenu, QStringLiteral("Update Selected QSOs in Club Log"), "updateClubLogMenuItem",
                              [this, &clubLog] { clubLog.updateQSOOnClubLog(m_selectedQSOs()); });
    // All three Club Log items act on the selection, so enableLogMenuItems can give them one
    // common state.
    m_deleteClubLog = addItem(logMenu, QStringLiteral("Delete Selected QSOs from Club Log"), "deleteClubLogMenuItem",
                              [this, &clubLog] { clubLog.deleteQSOOnClubLog(m_selectedQSOs()); });
}

void OnlineLogbookCommands::addEqslItems(QMenu *logMenu)
{
    EqslClient &eqsl = m_clients.eqsl;
    m_uploadEqsl = addItem(logMenu, QStringLiteral("Upload Selected QSOs to eQSL"), "uploadeQSLMenuItem",
                           [this, &eqsl] { eqsl.uploadSelectedQSOToeQSL(m_selectedQSOs()); });
    m_eqslConfirmations = addItem(logMenu, QStringLiteral("eQSL Confirmations"), "confirmeQSLMenuItem",
                                  [&eqsl] { eqsl.eqslConfirmations(); });
    m_eqslReset = addItem(logMenu, QStringLiteral("Reset eQSL Last Report..."), "eqslResetLastReportMenuItem",
                          [&eqsl] { eqsl.eqslResetLastReport(); });
}

void OnlineLogbookCommands::addHrdLogItems(QMenu *logMenu)
{
    HrdLogClient &hrdLog = m_clients.hrdLog;
    m_uploadHrdLog = addItem(logMenu, QStringLiteral("Upload Selected QSOs to HRDLOG"), "uploadeHRDLOGMenuItem",
                             [this, &hrdLog] { hrdLog.uploadSelectedQSOToHRDLOG(m_selectedQSOs()); });
    m_updateHrdLog = addItem(logMenu, QStringLiteral("Update Selected QSOs in HRDLOG"), "updateHRDLOGMenuItem",
                             [this, &hrdLog] { hrdLog.updateSelectedQSOInHRDLOG(m_selectedQSOs()); });
    m_deleteHrdLog = addItem(logMenu, QStringLiteral("Delete Selected QSOs from HRDLOG"), "deleteHRDLOGMenuItem",
                             [this, &hrdLog] { hrdLog.deleteSelectedQSOInHRDLOG(m_selectedQSOs()); });
    // Reports the station rather than contacts and takes no selection, so it is enabled by the
    // service alone.
    m_hrdLogOnAir = addItem(logMenu, QStringLiteral("Report On Air to HRDLOG"), "reportOnAirHRDLOGMenuItem",
                            [&hrdLog] { hrdLog.reportOnAirHRDLOG(); });
}

void OnlineLogbookCommands::addLotwItems(QMenu *logMenu)
{
    LotwClient &lotw = m_clients.lotw;
    m_uploadLotw = addItem(logMenu, QStringLiteral("Upload Selected QSOs to LoTW"), "uploadLoTWMenuItem",
                           [this, &lotw] { lotw.uploadSelectedQSOToLoTW(m_selectedQSOs()); });
    // Starts the report download, which runs on in the background after this call returns.
    m_lotwConfirmations = addItem(logMenu, QStringLiteral("LoTW Confirmations"), "confirmLoTWMenuItem",
                                  [&lotw] { lotw.lotwConfirmations(); });
    m_lotwReset = addItem(logMenu, QStringLiteral("Reset LoTW Last Report..."), "lotwResetLastReportMenuItem",
                          [&lotw] { lotw.lotwResetLastReport(); });
}

// The resets and All Confirmations are always enabled: a reset needs no
// credentials, and All Confirmations passes over the services not set up.
void OnlineLogbookCommands::enableLogMenuItems()
{
    // The first item added stands for all of them: addMenuItems creates the whole set in one go,
    // so when this pointer is set the others are too.
    if (!m_uploadQRZ)
        return;
    const OnlineLogbooks &logbooks = m_clients.logbooks;
    // Asked once, so all items are judged by the same selection.
    const bool selection = !m_selectedQSOs().isEmpty();
    const bool qrz = logbooks.qrzLogInUse();
    m_uploadQRZ->setEnabled(qrz && selection);
    m_updateQRZ->setEnabled(qrz && selection);
    m_qrzConfirmations->setEnabled(qrz);
    const bool clubLog = logbooks.clubLogInUse() && selection;
    for (QAction *item : {m_uploadClubLog, m_updateClubLog, m_deleteClubLog})
        item->setEnabled(clubLog);
    const bool eqsl = logbooks.eqslInUse();
    m_uploadEqsl->setEnabled(eqsl && selection);
    m_eqslConfirmations->setEnabled(eqsl);
    // The service flag is kept apart from the selection because the on-air report needs only the
    // service. With HRDLOG in use and nothing selected, the three contact items are disabled and
    // the on-air item stays enabled.
    const bool hrdLog = logbooks.hrdLogInUse();
    for (QAction *item : {m_uploadHrdLog, m_updateHrdLog, m_deleteHrdLog})
        item->setEnabled(hrdLog && selection);
    m_hrdLogOnAir->setEnabled(hrdLog);
    // Here the client answers for itself, where the other services are asked through the logbooks
    // object. It requires the station call, web user name and web password.
    const bool lotw = m_clients.lotw.lotwInUse();
    m_uploadLotw->setEnabled(lotw && selection);
    m_lotwConfirmations->setEnabled(lotw);
}
