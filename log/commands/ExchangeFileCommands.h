#pragma once

#include "reference/dxcc.h"

#include <QObject>
#include <functional>
#include <memory>

class AddressBookExport;
class AdifFileCommands;
class AdifFilePanels;
class AdifSettings;
class IotaConfirmation;
class KmlExport;
class QAction;
class QMenu;
class QSODataSource;

// The File menu's commands of the other exchange formats that are not ADIF
// files: the KML and address-book exports and the IOTA confirmations. They take the steps of the ADIF commands (the log
// must be open and idle; an export takes the selected contacts, or all the
// table shows, and keeps an active search) and use the ADIF commands as
// their jobs' host. The address-book export writes the selected contacts
// as vCard cards to a file the operator chooses; without a selection it
// beeps and does nothing. The IOTA confirmation validates the chosen credit
// list first and keeps the panel's box that adds unmatched lines to the log.
class ExchangeFileCommands : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // The own call of the active location and the KML icon's address,
        // asked at each export.
        std::function<QString()> stationCallSign;
        std::function<QString()> kmlIconAddress;
        // What the IOTA pass needs for the contacts it adds.
        std::function<DxccPtr(const QString &call)> entityOfCall;
        std::function<QString()> stationGridSquare;
    };

    // The ADIF commands and the panels are borrowed and must outlive these.
    // The settings keep the IOTA panel's box; they must outlive the commands.
    ExchangeFileCommands(QSODataSource &dataSource, AdifFileCommands &adif, AdifFilePanels &panels,
                         AdifSettings &settings, Services services, QObject *parent = nullptr);
    ~ExchangeFileCommands() override;

    void addMenuItems(QMenu *fileMenu);

    // The menu commands.
    void exportKML();
    void exportToAddressBook();
    void confirmWithIota();

    KmlExport &kmlExport() const { return *m_kml; }
    QAction *kmlExportAction() const { return m_kmlExportAction; }
    AddressBookExport &addressBookExport() const { return *m_addressBook; }
    QAction *addressBookExportAction() const { return m_addressBookExportAction; }
    IotaConfirmation &iotaConfirmation() const { return *m_iota; }
    QAction *iotaConfirmAction() const { return m_iotaConfirmAction; }

private:
    QSODataSource &m_dataSource;
    AdifFileCommands &m_adif;
    AdifFilePanels &m_panels;
    AdifSettings &m_settings;
    Services m_services;
    std::unique_ptr<KmlExport> m_kml;
    QAction *m_kmlExportAction = nullptr;
    std::unique_ptr<AddressBookExport> m_addressBook;
    QAction *m_addressBookExportAction = nullptr;
    std::unique_ptr<IotaConfirmation> m_iota;
    QAction *m_iotaConfirmAction = nullptr;
};
