/*
 * Adds the KML, address-book and IOTA commands to the menu and runs them on top of the ADIF
 * commands. That object serves as the jobs' host, supplies the contacts to export, and lends its
 * importer, exporter and record completion. Each command checks the log, asks a panel for a path
 * and stops on an empty one before its job is called.
 */
#include "log/commands/ExchangeFileCommands.h"

#include "log/commands/AdifFileCommands.h"
#include "log/commands/AdifFilePanels.h"
#include "log/exchange/AddressBookExport.h"
#include "log/exchange/AdifSettings.h"
#include "log/exchange/IotaConfirmation.h"
#include "log/exchange/KmlExport.h"
#include "log/store/QSODataSource.h"

#include <QAction>
#include <QMenu>

namespace {

// Passes on just the three lookups the IOTA confirmation takes; the KML icon address stays out.
IotaConfirmation::Services iotaServices(const ExchangeFileCommands::Services &services)
{
    IotaConfirmation::Services iota;
    iota.entityOfCall = services.entityOfCall;
    iota.stationCallSign = services.stationCallSign;
    iota.stationGridSquare = services.stationGridSquare;
    return iota;
}

} // namespace

// The jobs are built from m_services, as the parameter has been moved from, so m_services must be
// declared before them. They hold on to parts of the ADIF commands, which therefore have to
// outlive this object.
ExchangeFileCommands::ExchangeFileCommands(QSODataSource &dataSource, AdifFileCommands &adif, AdifFilePanels &panels,
                                           AdifSettings &settings, Services services, QObject *parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_adif(adif)
    , m_panels(panels)
    , m_settings(settings)
    , m_services(std::move(services))
    , m_kml(std::make_unique<KmlExport>(dataSource, adif, adif.adifImport(), adif.adifExport(),
                                        m_services.stationCallSign, m_services.kmlIconAddress))
    , m_addressBook(std::make_unique<AddressBookExport>(dataSource, adif, adif.adifImport(), adif.adifExport()))
    , m_iota(std::make_unique<IotaConfirmation>(dataSource, adif.recordCompletion(), adif, iotaServices(m_services)))
{
}

// The jobs still queued find their owners gone and do nothing.
ExchangeFileCommands::~ExchangeFileCommands() = default;

void ExchangeFileCommands::addMenuItems(QMenu *fileMenu)
{
    m_kmlExportAction = fileMenu->addAction(QStringLiteral("Export KML File..."), this, &ExchangeFileCommands::exportKML);
    m_addressBookExportAction = fileMenu->addAction(QStringLiteral("Export Selected QSOs to Address Book..."), this,
                                                    &ExchangeFileCommands::exportToAddressBook);
    m_iotaConfirmAction = fileMenu->addAction(QStringLiteral("Confirm QSOs with IOTA File..."), this,
                                              &ExchangeFileCommands::confirmWithIota);
}

void ExchangeFileCommands::exportKML()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // Falls back to all shown contacts when none is selected, and has already alerted the user if
    // the list is empty.
    const QSOList qsos = m_adif.contactsToExport();
    if (qsos.isEmpty())
        return;
    const QString message = qsos.size() == 1 ? QStringLiteral("Export %1 QSO to KML").arg(qsos.size())
                                             : QStringLiteral("Export %1 QSOs to KML").arg(qsos.size());
    const QString path = m_panels.chooseKmlExportFile(message);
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

void ExchangeFileCommands::confirmWithIota()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // The search ends before the panel opens, so cancelling the panel does not restore it.
    m_adif.cancelAnySearch();
    const AdifFilePanels::IotaChoice choice = m_panels.chooseIotaConfirmationFile(m_settings.iotaLogMissing.value());
    if (choice.path.isEmpty())
        return;
    // The tick is stored only once a file has been chosen; a change made before Cancel is
    // forgotten. The job gets the same value directly.
    m_settings.iotaLogMissing.set(choice.logMissing);
    m_iota->confirmWithIotaFile(choice.path, choice.logMissing);
}
