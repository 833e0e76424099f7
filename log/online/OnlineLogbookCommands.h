#pragma once

#include "records/QSOList.h"

#include <QObject>
#include <functional>

class AllConfirmations;
class ClubLogClient;
class EqslClient;
class HrdLogClient;
class LotwClient;
class OnlineLogbooks;
class QAction;
class QMenu;
class QrzLogbookClient;

// The Log menu's online-logbook commands: the uploads, updates and deletes of
// the Logbook table's selection, the confirmation downloads, the last-report
// resets, the HRDLOG on-air report and All Confirmations. Each item hands its
// work to its service's client, which tells the user when the selection does
// not suit. An item is enabled while its service is in use and, when it acts
// on contacts, while some are selected; the enabling is redone each time the
// menu opens, as credentials change on the preferences page.
class OnlineLogbookCommands : public QObject
{
    Q_OBJECT

public:
    // The clients the items reach; they must outlive the commands.
    struct Clients
    {
        OnlineLogbooks &logbooks;
        QrzLogbookClient &qrz;
        ClubLogClient &clubLog;
        EqslClient &eqsl;
        HrdLogClient &hrdLog;
        LotwClient &lotw;
        AllConfirmations &allConfirmations;
    };

    // selectedQSOs answers the Logbook table's selection as it stands: the
    // table may go and come while the menu stays.
    OnlineLogbookCommands(Clients clients, std::function<QSOList()> selectedQSOs, QObject *parent = nullptr);
    ~OnlineLogbookCommands() override;

    void addMenuItems(QMenu *logMenu);
    // Enables the items by the services in use and the selection; nothing
    // before the items are added.
    void enableLogMenuItems();

    QAction *uploadQRZAction() const { return m_uploadQRZ; }
    QAction *updateQRZAction() const { return m_updateQRZ; }
    QAction *qrzConfirmationsAction() const { return m_qrzConfirmations; }
    QAction *qrzResetAction() const { return m_qrzReset; }

private:
    void addQrzItems(QMenu *logMenu);
    void addClubLogItems(QMenu *logMenu);
    void addEqslItems(QMenu *logMenu);
    void addHrdLogItems(QMenu *logMenu);
    void addLotwItems(QMenu *logMenu);
    QAction *addItem(QMenu *logMenu, const QString &title, const char *name, std::function<void()> action);

    Clients m_clients;
    std::function<QSOList()> m_selectedQSOs;
    QAction *m_uploadQRZ = nullptr;
    QAction *m_updateQRZ = nullptr;
    QAction *m_qrzConfirmations = nullptr;
    QAction *m_qrzReset = nullptr;
    QAction *m_uploadClubLog = nullptr;
    QAction *m_updateClubLog = nullptr;
    QAction *m_deleteClubLog = nullptr;
    QAction *m_uploadEqsl = nullptr;
    QAction *m_eqslConfirmations = nullptr;
    QAction *m_eqslReset = nullptr;
    QAction *m_uploadHrdLog = nullptr;
    QAction *m_updateHrdLog = nullptr;
    QAction *m_deleteHrdLog = nullptr;
    QAction *m_hrdLogOnAir = nullptr;
    QAction *m_uploadLotw = nullptr;
    QAction *m_lotwConfirmations = nullptr;
    QAction *m_lotwReset = nullptr;
    QAction *m_allConfirmationsItem = nullptr;
};
