/*
 * Asks the user for the files of the exchange commands with Qt's own file dialog. Each public
 * method supplies names, titles and filters to a shared helper, or assembles the panel itself
 * where its button or check box differs. A panel is built on the stack, set up, given its check
 * boxes, run modally by adifChosenPath and read before it is destroyed. Nothing is stored here:
 * starting ticks come in as arguments, and the final ones go back beside the path.
 */
#include "log/commands/AdifFilePanels.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

namespace {

// Qt's own dialog has to be chosen first, because the labels and the check boxes added later
// belong to its widgets; a native dialog would offer no layout to put them in.
void setUpAdifPanel(QFileDialog &panel, const QString &objectName, const QString &title, const QString &accept)
{
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setObjectName(objectName);
    panel.setWindowTitle(title);
    panel.setLabelText(QFileDialog::Accept, accept);
}

// The panel is the parent and deletes the box, so the returned pointer is good only while the
// panel lives. Callers read the tick before they return.
QCheckBox *addAdifCheckBox(QFileDialog &panel, const QString &objectName, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, &panel);
    box->setObjectName(objectName);
    box->setChecked(checked);
    // The box goes into a new row below the existing ones, across all columns. In a grid of 4 rows
    // the first box lands in row 4, and since the grid then has 5 rows the next one lands in row
    // 5. If the layout is not a grid the box is not placed, but its tick can still be read.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

QString adifChosenPath(QFileDialog &panel)
{
    // exec blocks in its own event loop until the panel closes. The list is checked before
    // constFirst, which must not be called on an empty list; both Cancel and an empty choice thus
    // give an empty path.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

void setUpOpenPanel(QFileDialog &panel)
{
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
}

} // namespace

// Shared by the plain save panels and the export panels with check boxes. It is static because it
// works only on the panel it is given.
void DialogAdifFilePanels::setUpSavePanel(QFileDialog &panel, const FileKind &kind, const QString &message)
{
    setUpAdifPanel(panel, kind.panelName, message, QStringLiteral("OK"));
    panel.setLabelText(QFileDialog::FileName, QStringLiteral("Create File:"));
    // AnyFile lets the user name a file that does not exist yet; the open panels use ExistingFile
    // instead.
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(kind.filter);
    // Qt appends this suffix when the typed name has none, so "mylog" in the ADIF panel comes back
    // ending in "mylog.adi".
    panel.setDefaultSuffix(kind.suffix);
    // The suffix is stored without a dot, so the dot is added here: "log" and "dat" propose
    // "log.dat".
    panel.selectFile(kind.proposedName + QLatin1Char('.') + kind.suffix);
}

QString DialogAdifFilePanels::chooseSaveFile(const FileKind &kind, const QString &message)
{
    QFileDialog panel(m_parent);
    setUpSavePanel(panel, kind, message);
    return adifChosenPath(panel);
}

// The accept button always reads "Import" here, so the confirmation panels, whose button reads
// "Confirm", are put together separately.
QString DialogAdifFilePanels::chooseOpenFile(const QString &panelName, const QString &title)
{
    QFileDialog panel(m_parent);
    setUpAdifPanel(panel, panelName, title, QStringLiteral("Import"));
    setUpOpenPanel(panel);
    return adifChosenPath(panel);
}

// The options passed in only set the starting ticks; the choice carries what the boxes show once
// the panel has closed.
AdifFilePanels::ExportChoice DialogAdifFilePanels::chooseExportFile(const FileKind &kind, const QString &message,
                                                                    const AdifExport::Options &options)
{
    QFileDialog panel(m_parent);
    setUpSavePanel(panel, kind, message);
    QCheckBox *addresses = addAdifCheckBox(panel, QStringLiteral("add_button"), QStringLiteral("Export addresses"),
                                       options.addresses);
    QCheckBox *skipIgnore = addAdifCheckBox(panel, QStringLiteral("skip_ignore_button"),
                                        QStringLiteral("Skip QSOs marked ignore"), options.skipIgnore);
    ExportChoice choice;
    choice.path = adifChosenPath(panel);
    // The boxes are read after the panel has run, and on Cancel too. The options then mean nothing
    // by themselves, so callers test the path before using them.
    choice.options.addresses = addresses->isChecked();
    choice.options.skipIgnore = skipIgnore->isChecked();
    return choice;
}

// The import counterpart of chooseExportFile, with the same order: set up, add the boxes, run,
// then read the ticks.
AdifFilePanels::ImportChoice DialogAdifFilePanels::chooseImportFile(const QString &panelName, const QString &title,
                                                                   const AdifImport::Options &options)
{
    QFileDialog panel(m_parent);
    setUpAdifPanel(panel, panelName, title, QStringLiteral("Import"));
    setUpOpenPanel(panel);
    QCheckBox *addresses = addAdifCheckBox(panel, QStringLiteral("address_import_button"),
                                       QStringLiteral("Import addresses"), options.withAddress);
    QCheckBox *dupes = addAdifCheckBox(panel, QStringLiteral("reject_duplicates_button"),
                                   QStringLiteral("Reject duplicate QSOs"), options.rejectDupes);
    ImportChoice choice;
    choice.path = adifChosenPath(panel);
    choice.options.withAddress = addresses->isChecked();
    choice.options.rejectDupes = dupes->isChecked();
    return choice;
}

AdifFilePanels::ExportChoice DialogAdifFilePanels::chooseAdifExportFile(const QString &message,
                                                                        const AdifExport::Options &options)
{
    // The braces fill FileKind by position: panel name, filter, suffix, proposed name. All four
    // are strings, so a swapped pair would still compile.
    return chooseExportFile({QStringLiteral("adif_export_panel"), QStringLiteral("ADIF (*.adi)"), QStringLiteral("adi"),
                             QStringLiteral("Vellumar_Export")},
                            message, options);
}

AdifFilePanels::ImportChoice DialogAdifFilePanels::chooseAdifImportFile(const AdifImport::Options &options)
{
    return chooseImportFile(QStringLiteral("adif_import_panel"), QStringLiteral("Import ADIF File"), options);
}

AdifFilePanels::ExportChoice DialogAdifFilePanels::chooseAdxExportFile(const QString &message,
                                                                       const AdifExport::Options &options)
{
    // The proposed base name is the same as for ADIF; only the suffix keeps the two proposals
    // apart.
    return chooseExportFile({QStringLiteral("adx_export_panel"), QStringLiteral("ADIF (XML) (*.adx)"),
                             QStringLiteral("adx"), QStringLiteral("Vellumar_Export")},
                            message, options);
}

AdifFilePanels::ImportChoice DialogAdifFilePanels::chooseAdxImportFile(const AdifImport::Options &options)
{
    return chooseImportFile(QStringLiteral("adx_import_panel"), QStringLiteral("Import ADIF (XML) File"), options);
}

QString DialogAdifFilePanels::chooseAdifConfirmationFile()
{
    QFileDialog panel(m_parent);
    setUpAdifPanel(panel, QStringLiteral("adif_confirm_panel"), QStringLiteral("Confirm QSO's with ADIF File"),
                   QStringLiteral("Confirm"));
    setUpOpenPanel(panel);
    return adifChosenPath(panel);
}

// The proposed name and suffix join to "log.dat", the name the title also shows.
QString DialogAdifFilePanels::chooseOldLogExportFile()
{
    return chooseSaveFile({QStringLiteral("old_log_export_panel"), QStringLiteral("log.dat (*.dat)"),
                           QStringLiteral("dat"), QStringLiteral("log")},
                          QStringLiteral("Export to V4 log.dat"));
}

QString DialogAdifFilePanels::chooseOldLogImportFile()
{
    return chooseOpenFile(QStringLiteral("old_log_import_panel"), QStringLiteral("Import log.dat File"));
}

QString DialogAdifFilePanels::chooseSotaExportFile(const QString &message)
{
    return chooseSaveFile({QStringLiteral("sota_export_panel"), QStringLiteral("SOTA CSV (*.csv)"),
                           QStringLiteral("csv"), QStringLiteral("vlmr_sota")},
                          message);
}

QString DialogAdifFilePanels::chooseSotaImportFile()
{
    return chooseOpenFile(QStringLiteral("sota_import_panel"), QStringLiteral("Import SOTA CSV File"));
}

// The three defaults in the base class are not pure, so a panel class without these files needs no
// override and behaves as if the user had cancelled.
QString AdifFilePanels::chooseKmlExportFile(const QString &)
{
    return {};
}

QString AdifFilePanels::chooseAddressBookFile(const QString &)
{
    return {};
}

// The path is empty, which means Cancel, and the tick comes back as it was passed in.
AdifFilePanels::IotaChoice AdifFilePanels::chooseIotaConfirmationFile(bool logMissing)
{
    return {QString(), logMissing};
}

QString DialogAdifFilePanels::chooseKmlExportFile(const QString &message)
{
    return chooseSaveFile({QStringLiteral("kml_export_panel"), QStringLiteral("KML (*.kml)"), QStringLiteral("kml"),
                           QStringLiteral("Vellumar_KML_Export")},
                          message);
}

QString DialogAdifFilePanels::chooseAddressBookFile(const QString &message)
{
    return chooseSaveFile({QStringLiteral("address_book_export_panel"), QStringLiteral("vCard (*.vcf)"),
                           QStringLiteral("vcf"), QStringLiteral("Vellumar Log")},
                          message);
}

// The only confirmation panel with a check box. The box starts at logMissing, and the caller
// decides whether the new tick is kept.
AdifFilePanels::IotaChoice DialogAdifFilePanels::chooseIotaConfirmationFile(bool logMissing)
{
    QFileDialog panel(m_parent);
    setUpAdifPanel(panel, QStringLiteral("iota_confirm_panel"), QStringLiteral("Confirm QSO's with IOTA myqsos.csv File"),
                   QStringLiteral("Confirm"));
    setUpOpenPanel(panel);
    QCheckBox *missing = addAdifCheckBox(panel, QStringLiteral("iota_log_missing_button"),
                                         QStringLiteral("Add QSOs missing from the log"), logMissing);
    IotaChoice choice;
    choice.path = adifChosenPath(panel);
    choice.logMissing = missing->isChecked();
    return choice;
}
