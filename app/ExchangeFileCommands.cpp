/*
 * Adds two File menu commands that write contacts out, one to a KML file and one to an address
 * book file. Both follow the same path: the log must be available, the ADIF commands supply the
 * contacts, the panels ask for a file, and an exporter owned here does the writing. They differ in
 * the contacts they take: the KML export uses contactsToExport(), the address book export
 * selectedQSOs().
 */
#include "app/ExchangeFileCommands.h"

#include "app/AdifFileCommands.h"
#include "app/AdifFilePanels.h"
#include "log/exchange/AddressBookExport.h"
#include "log/exchange/KmlExport.h"
#include "log/store/QSODataSource.h"

#include <QAction>
#include <QMenu>

// The KML exporter is built from m_services and not from the parameter, which has been moved from
// by then. This relies on m_services being declared before m_kml.
ExchangeFileCommands::ExchangeFileCommands(QSODataSource &dataSource, AdifFileCommands &adif, AdifFilePanels &panels,
                                           Services services, QObject *parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_adif(adif)
    , m_panels(panels)
    , m_services(std::move(services))
    , m_kml(std::make_unique<KmlExport>(dataSource, adif, adif.adifImport(), adif.adifExport(),
                                        m_services.stationCallSign, m_services.kmlIconAddress))
    , m_addressBook(std::make_unique<AddressBookExport>(dataSource, adif, adif.adifImport(), adif.adifExport()))
{
}

// The jobs still queued find their owners gone and do nothing.
ExchangeFileCommands::~ExchangeFileCommands() = default;

void ExchangeFileCommands::addMenuItems(QMenu *fileMenu)
{
    m_kmlExportAction = fileMenu->addAction(QStringLiteral("Export KML File..."), this, &ExchangeFileCommands::exportKML);
    m_addressBookExportAction = fileMenu->addAction(QStringLiteral("Export Selected QSOs to Address Book..."), this,
                                                    &ExchangeFileCommands::exportToAddressBook);
}

void ExchangeFileCommands::exportKML()
{
    // Asked first, so that no contacts are gathered and no file panel opens while the log cannot
    // be used.
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    const QSOList qsos = m_adif.contactsToExport();
    if (qsos.isEmpty())
        return;
    const QString message = qsos.size() == 1 ? QStringLiteral("Export %1 QSO to KML").arg(qsos.size())
                                             : QStringLiteral("Export %1 QSOs to KML").arg(qsos.size());
    const QString path = m_panels.chooseKmlExportFile(message);
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    m_kml->exportKmlFile(path, qsos);
}

// Only an explicit selection is exported: a beep and nothing more without one.
void ExchangeFileCommands::exportToAddressBook()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    const QSOList qsos = m_adif.selectedQSOs();
    if (qsos.isEmpty()) {
        m_adif.beep();
        return;
    }
    const QString message = qsos.size() == 1 ? QStringLiteral("Export %1 QSO to Address Book").arg(qsos.size())
                                             : QStringLiteral("Export %1 QSOs to Address Book").arg(qsos.size());
    const QString path = m_panels.chooseAddressBookFile(message);
    if (path.isEmpty())
        return;
    m_addressBook->exportToAddressBookFile(path, qsos);
}
