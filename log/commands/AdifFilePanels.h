#pragma once

#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"

#include <QString>

class QFileDialog;
class QWidget;

// The panels of the ADIF commands: the export file with its two check boxes
// (addresses, leave out QSOs marked ignore), the import file with its two
// (addresses, reject duplicates), the confirmation file; the same for ADX;
// the plain files of the tab-separated log, SOTA CSV, KML and address-book
// cards; the IOTA credit list with its check box. The program shows
// Qt's own file panels (the native ones carry no check boxes); tests answer
// them without a screen. Main thread; an empty path is Cancel.
class AdifFilePanels
{
public:
    struct ExportChoice
    {
        QString path;
        AdifExport::Options options;
    };
    struct ImportChoice
    {
        QString path;
        AdifImport::Options options;
    };
    struct IotaChoice
    {
        QString path;
        bool logMissing = false;
    };

    virtual ~AdifFilePanels() = default;

    virtual ExportChoice chooseAdifExportFile(const QString &message, const AdifExport::Options &options) = 0;
    virtual ImportChoice chooseAdifImportFile(const AdifImport::Options &options) = 0;
    virtual QString chooseAdifConfirmationFile() = 0;
    // The ADX (ADIF as XML) files, with the same check boxes and options.
    virtual ExportChoice chooseAdxExportFile(const QString &message, const AdifExport::Options &options) = 0;
    virtual ImportChoice chooseAdxImportFile(const AdifImport::Options &options) = 0;
    // The tab-separated log file and SOTA CSV, without check boxes.
    virtual QString chooseOldLogExportFile() = 0;
    virtual QString chooseOldLogImportFile() = 0;
    virtual QString chooseSotaExportFile(const QString &message) = 0;
    virtual QString chooseSotaImportFile() = 0;
    // The KML export and the address-book cards, without check boxes; the
    // IOTA credit list with its box that adds unmatched lines to the log.
    // Panels that do not offer them answer Cancel.
    virtual QString chooseKmlExportFile(const QString &message);
    virtual QString chooseAddressBookFile(const QString &message);
    virtual IotaChoice chooseIotaConfirmationFile(bool logMissing);
};

class DialogAdifFilePanels : public AdifFilePanels
{
public:
    explicit DialogAdifFilePanels(QWidget *parent)
        : m_parent(parent)
    {
    }

    ExportChoice chooseAdifExportFile(const QString &message, const AdifExport::Options &options) override;
    ImportChoice chooseAdifImportFile(const AdifImport::Options &options) override;
    QString chooseAdifConfirmationFile() override;
    ExportChoice chooseAdxExportFile(const QString &message, const AdifExport::Options &options) override;
    ImportChoice chooseAdxImportFile(const AdifImport::Options &options) override;
    QString chooseOldLogExportFile() override;
    QString chooseOldLogImportFile() override;
    QString chooseSotaExportFile(const QString &message) override;
    QString chooseSotaImportFile() override;
    QString chooseKmlExportFile(const QString &message) override;
    QString chooseAddressBookFile(const QString &message) override;
    IotaChoice chooseIotaConfirmationFile(bool logMissing) override;

private:
    struct FileKind
    {
        QString panelName;
        QString filter;
        QString suffix;
        QString proposedName;
    };
    static void setUpSavePanel(QFileDialog &panel, const FileKind &kind, const QString &message);
    QString chooseSaveFile(const FileKind &kind, const QString &message);
    QString chooseOpenFile(const QString &panelName, const QString &title);
    ExportChoice chooseExportFile(const FileKind &kind, const QString &message, const AdifExport::Options &options);
    ImportChoice chooseImportFile(const QString &panelName, const QString &title, const AdifImport::Options &options);

    QWidget *m_parent;
};
