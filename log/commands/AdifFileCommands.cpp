/*
 * Runs the log's file exchange from the menu and answers what the exchange jobs ask of the running
 * window. The constructor builds one object per format and gives each a reference to this object
 * as its host; the ADX, tab-separated and SOTA ones also share the ADIF importer and exporter.
 * Exports gather their contacts through contactsToExport, while imports and the confirmation drop
 * a running search before their panel opens. An empty path from a panel ends the command before a
 * job is reached. The host methods forward to the table, the data source or a callback in the
 * services.
 */
#include "log/commands/AdifFileCommands.h"

#include "log/commands/AdifFilePanels.h"
#include "log/window/LogTablePanel.h"
#include "core/UserAlert.h"
#include "log/exchange/ADIF_ADX.h"
#include "log/exchange/AdifConfirmation.h"
#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/SotaCsv.h"
#include "log/exchange/TabSeparatedLog.h"
#include "log/store/QSODataSource.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

#include <algorithm>

// Members initialise in the header's declaration order, and the later ones depend on it:
// m_completion must be bound before the jobs receive it, and m_import and m_export must exist
// before they are dereferenced for m_adx, m_oldLog and m_sota. The summit lookup is read from
// m_services because the parameter has been moved from by then. The jobs receive *this while it is
// still being constructed, when the members after their own are not yet set.
AdifFileCommands::AdifFileCommands(QSODataSource &dataSource, LogTablePanel &table, AdifFilePanels &panels,
                                   AdifSettings &settings, RecordCompletionHost &completion, Services services,
                                   QObject *parent)
    : QObject(parent)
    , m_dataSource(dataSource)
    , m_table(table)
    , m_panels(panels)
    , m_services(std::move(services))
    , m_completion(completion)
    , m_import(std::make_unique<AdifImport>(dataSource, m_completion, *this, settings))
    , m_export(std::make_unique<AdifExport>(dataSource, m_completion, *this, settings))
    , m_confirmation(std::make_unique<AdifConfirmation>(dataSource, m_completion, *this))
    , m_adx(std::make_unique<ADIF_ADX>(dataSource, m_completion, *this, *m_import, *m_export))
    , m_oldLog(std::make_unique<TabSeparatedLog>(dataSource, m_completion, *this, *m_import, *m_export))
    , m_sota(std::make_unique<SotaCsv>(dataSource, m_completion, *this, *m_import, *m_export, m_services.getSummit))
{
}

// The jobs still queued find their owners gone and do nothing.
AdifFileCommands::~AdifFileCommands() = default;

RecordCompletionHost &AdifFileCommands::recordCompletion() const
{
    return m_completion;
}

// The menu owns the actions; the pointers kept here serve the accessors and are null until this
// has run. A second call would add a second set of entries and leave the accessors on the newer
// ones.
void AdifFileCommands::addMenuItems(QMenu *fileMenu)
{
    fileMenu->addSeparator();
    m_importAction = fileMenu->addAction(QStringLiteral("Import ADIF File..."), this, &AdifFileCommands::importAdif);
    m_exportAction = fileMenu->addAction(QStringLiteral("Export ADIF File..."), this, &AdifFileCommands::exportAdif);
    m_confirmAction = fileMenu->addAction(QStringLiteral("Confirm QSOs with ADIF File..."), this,
                                          &AdifFileCommands::confirmWithAdif);
    m_adxImportAction =
        fileMenu->addAction(QStringLiteral("Import ADX File..."), this, &AdifFileCommands::importAdifXML);
    m_adxExportAction =
        fileMenu->addAction(QStringLiteral("Export ADX File..."), this, &AdifFileCommands::exportAdifXML);
    m_oldLogImportAction =
        fileMenu->addAction(QStringLiteral("Import log.dat File..."), this, &AdifFileCommands::importOldLog);
    m_oldLogExportAction =
        fileMenu->addAction(QStringLiteral("Export to V4 log.dat..."), this, &AdifFileCommands::exportOldLog);
    m_sotaImportAction =
        fileMenu->addAction(QStringLiteral("Import SOTA CSV File..."), this, &AdifFileCommands::importSotaV2);
    m_sotaExportAction =
        fileMenu->addAction(QStringLiteral("Export SOTA CSV File..."), this, &AdifFileCommands::exportSOTA);
}

QSOList AdifFileCommands::contactsToExport()
{
    QSOList qsos = selectedQSOs();
    // A selection wins over the shown list: with 3 rows selected out of 200 shown the result holds
    // 3, and with none selected it holds all 200.
    if (qsos.isEmpty())
        qsos = shownQSOs();
    // Callers just return on an empty result, without an alert of their own, because the user has
    // been told here.
    if (qsos.isEmpty()) {
        beep();
        UserAlertPresenter::presentWarning(QStringLiteral("The Log is empty"),
                                           QStringLiteral("The Log is empty or there are no QSOs matching the search criteria."));
    }
    return qsos;
}

void AdifFileCommands::exportAdif()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // The running search is left alone, since its rows are what an export without a selection
    // writes. The count in the message and the contacts given to the job come from this one list.
    const QSOList qsos = contactsToExport();
    if (qsos.isEmpty())
        return;
    // One contact gives "Export 1 QSO to ADIF", twelve give "Export 12 QSOs to ADIF"; zero has
    // already returned above.
    const QString message = qsos.size() == 1 ? QStringLiteral("Export %1 QSO to ADIF").arg(qsos.size())
                                             : QStringLiteral("Export %1 QSOs to ADIF").arg(qsos.size());
    // The settings are reached through the importer, although the options are the exporter's. They
    // only set the panel's starting ticks; the job gets the options the panel returns.
    const AdifFilePanels::ExportChoice choice =
        m_panels.chooseAdifExportFile(message, AdifExport::Options::fromSettings(m_import->settings()));
    if (choice.path.isEmpty())
        return;
    m_export->exportAdifFile(choice.path, choice.options, qsos);
}

// The list handed to the job is a snapshot taken here, on the main thread:
// the job never reads the table or the shown list itself.
void AdifFileCommands::exportAdifXML()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    const QSOList qsos = contactsToExport();
    if (qsos.isEmpty())
        return;
    const QString message = qsos.size() == 1 ? QStringLiteral("Export %1 QSO to ADIF (XML)").arg(qsos.size())
                                             : QStringLiteral("Export %1 QSOs to ADIF (XML)").arg(qsos.size());
    // The same settings seed the ADIF export panel, so both formats open with the same ticks.
    const AdifFilePanels::ExportChoice choice =
        m_panels.chooseAdxExportFile(message, AdifExport::Options::fromSettings(m_import->settings()));
    if (choice.path.isEmpty())
        return;
    m_adx->exportAdxFile(choice.path, choice.options, qsos);
}

void AdifFileCommands::importAdifXML()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    // The search is dropped before the panel opens, so it stays dropped even when the user then
    // cancels the panel.
    cancelAnySearch();
    const AdifFilePanels::ImportChoice choice = m_panels.chooseAdxImportFile(AdifImport::Options::fromSettings(m_import->settings()));
    if (choice.path.isEmpty())
        return;
    m_adx->importAdxFile(choice.path, choice.options);
}

void AdifFileCommands::exportOldLog()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    const QSOList qsos = contactsToExport();
    if (qsos.isEmpty())
        return;
    // This panel has a fixed title and takes no message, so no count is built as in the other
    // exports.
    const QString path = m_panels.chooseOldLogExportFile();
    if (path.isEmpty())
        return;
    m_oldLog->exportOldLogFile(path, qsos);
}

void AdifFileCommands::importOldLog()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    cancelAnySearch();
    const QString path = m_panels.chooseOldLogImportFile();
    if (path.isEmpty())
        return;
    m_oldLog->importOldLogFile(path);
}

void AdifFileCommands::exportSOTA()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    const QSOList qsos = contactsToExport();
    if (qsos.isEmpty())
        return;
    const QString message = qsos.size() == 1 ? QStringLiteral("Export %1 QSO to SOTA CSV").arg(qsos.size())
                                             : QStringLiteral("Export %1 QSOs to SOTA CSV").arg(qsos.size());
    const QString path = m_panels.chooseSotaExportFile(message);
    if (path.isEmpty())
        return;
    m_sota->exportSotaFile(path, qsos);
}

void AdifFileCommands::importSotaV2()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    cancelAnySearch();
    const QString path = m_panels.chooseSotaImportFile();
    if (path.isEmpty())
        return;
    m_sota->importSotaFile(path);
}

void AdifFileCommands::importAdif()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    cancelAnySearch();
    const AdifFilePanels::ImportChoice choice = m_panels.chooseAdifImportFile(AdifImport::Options::fromSettings(m_import->settings()));
    if (choice.path.isEmpty())
        return;
    m_import->importAdifFile(choice.path, choice.options);
}

void AdifFileCommands::confirmWithAdif()
{
    if (!m_dataSource.dbAvailableWithAlert())
        return;
    cancelAnySearch();
    const QString path = m_panels.chooseAdifConfirmationFile();
    if (path.isEmpty())
        return;
    m_confirmation->confirmWithAdifFile(path);
}

QStringList AdifFileCommands::openDocuments(const QStringList &paths)
{
    QStringList taken;
    for (const QString &path : paths) {
        // Only the part after the last dot counts: "field.day.ADI" gives "adi" and is taken, while
        // "log.adi.bak" gives "bak" and is skipped.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix != QStringLiteral("adi") && suffix != QStringLiteral("adif"))
            continue;
        // A path counts as taken once it is handed to the importer, whatever becomes of the import
        // itself.
        taken.append(path);
        m_import->importADIFFromFinder(path);
    }
    return taken;
}

bool AdifFileCommands::checkForCancelAlert(const QString &message)
{
    // An unset callback answers false. The test has to come first, because calling an empty
    // std::function throws; the other services called in this class are guarded for the same
    // reason.
    return m_services.checkForCancelAlert && m_services.checkForCancelAlert(message);
}

void AdifFileCommands::forgetEarlierEscape()
{
    if (m_services.forgetEarlierEscape)
        m_services.forgetEarlierEscape();
}

QString AdifFileCommands::adifConfirmationsPath() const
{
    return m_services.adifConfirmationsPath ? m_services.adifConfirmationsPath() : QString();
}

void AdifFileCommands::beep()
{
    QApplication::beep();
}

void AdifFileCommands::playDingSound()
{
    if (m_services.playDingSound)
        m_services.playDingSound();
}

// The stand-in table has no search of its own: the store's result is dropped.
void AdifFileCommands::cancelAnySearch()
{
    // Without a search result there is nothing to drop, and the table is neither reset nor
    // reloaded.
    if (!m_dataSource.dataFromFindArray())
        return;
    // The window's fields, pop-up and date range are reset with the result.
    m_table.cancelAnySearch();
    // The reload comes last, so that the table is filled again after both the result and the
    // search fields are gone.
    m_table.reloadLogTable();
}

QSOList AdifFileCommands::shownQSOs() const
{
    return m_dataSource.getQualifiedLogArrayPointer();
}

QSOList AdifFileCommands::selectedQSOs() const
{
    return m_table.selectedQSOs();
}

void AdifFileCommands::selectQSOsInTable(const QSOList &qsos, bool extend)
{
    const QSOList shown = shownQSOs();
    // Rows are found by the address of the record, not by its content: two contacts with equal
    // fields keep separate rows, and a copy of a shown contact is not found. Building the map once
    // spares a scan of the whole shown list for each contact.
    QHash<const QSOObject *, qsizetype> rowOf;
    rowOf.reserve(shown.size());
    for (qsizetype row = 0; row < shown.size(); ++row)
        rowOf.insert(shown.at(row).get(), row);
    QSet<qsizetype> chosen;
    // With rows A, B, C, D shown, row 3 selected and C and A passed in, extending gives rows 0, 2
    // and 3; without extending the set starts empty and gives 0 and 2. Being a set, it holds a row
    // once even if it was already selected or its contact is passed twice.
    if (extend) {
        const QList<qsizetype> selected = m_table.selectedRows();
        chosen = QSet<qsizetype>(selected.cbegin(), selected.cend());
    }
    for (const QSORecord &qso : qsos) {
        const auto found = rowOf.constFind(qso.get());
        // Contacts the table does not show at the moment have no row and are passed over silently.
        if (found != rowOf.constEnd())
            chosen.insert(found.value());
    }
    QList<qsizetype> rows(chosen.cbegin(), chosen.cend());
    // A QSet has no defined order, so the rows are sorted to reach the table in ascending order.
    std::sort(rows.begin(), rows.end());
    m_table.selectRows(rows);
}

void AdifFileCommands::deselectAllQSOs()
{
    m_table.deselectAllRows();
}

void AdifFileCommands::openFileWithViewer(const QString &path)
{
    if (m_services.openFileWithViewer)
        m_services.openFileWithViewer(path);
}
